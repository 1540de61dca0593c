#pragma once

#include "Components/Card.h"
#include "Theme/AdaptiveColor.h"
#include "Theme/Theme.h"

#include <functional>

namespace Pellistrander {

class ActivityIndicator;
class OverviewCardButton;
class OverviewHeadline;
class SymbolTile;
class ThemedLabel;

// One counter of the overview: a symbol tile and a title, the headline figure (or a loading line while
// `isLoading`), a detail of up to two lines, a footnote and a link button at the bottom right. It
// shows only the values it is given; the button is never disabled and runs the action it was given.
class OverviewStatCard : public Card {
    Q_OBJECT
public:
    struct Values {
        QString icon;
        AdaptiveColor color = Theme::accent();
        QString title;
        bool isLoading = false;
        QString headline;
        // May be empty: the line keeps its height.
        QString detail;
        QString footnote;
        QString buttonTitle;
    };

    OverviewStatCard(const Values &values, std::function<void()> action, QWidget *parent = nullptr);

    void setValues(const Values &values);
    const Values &values() const { return m_values; }
    void setAction(std::function<void()> action);

    SymbolTile *tile() const { return m_tile; }
    ThemedLabel *titleLabel() const { return m_title; }
    QWidget *loadingRow() const { return m_loadingRow; }
    ActivityIndicator *activityIndicator() const { return m_indicator; }
    OverviewHeadline *headline() const { return m_headline; }
    ThemedLabel *detailLabel() const { return m_detail; }
    ThemedLabel *footnoteLabel() const { return m_footnote; }
    OverviewCardButton *button() const { return m_button; }

private:
    Values m_values;
    SymbolTile *m_tile;
    ThemedLabel *m_title;
    QWidget *m_loadingRow;
    ActivityIndicator *m_indicator;
    QWidget *m_headlineBox;
    OverviewHeadline *m_headline;
    ThemedLabel *m_detail;
    ThemedLabel *m_footnote;
    OverviewCardButton *m_button;
};

} // namespace Pellistrander
