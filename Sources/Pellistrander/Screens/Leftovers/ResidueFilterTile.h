#pragma once

#include "Components/PressableButton.h"
#include "Theme/AdaptiveColor.h"

#include <functional>

namespace Pellistrander {

// One filter of the leftovers screen as a tile: its symbol, its name, how many leftovers it holds and
// their size, and whether it is the current filter. A click anywhere on the tile calls `action`; the tile
// is never disabled and keeps no state (the screen passes `isSelected` back in).
class ResidueFilterTile : public PressableButton {
    Q_OBJECT
public:
    ResidueFilterTile(const QString &title, qsizetype count, qint64 size, const QString &icon,
        const AdaptiveColor &color, bool isSelected, std::function<void()> action, QWidget *parent = nullptr);

    QString title() const { return m_title; }
    qsizetype count() const { return m_count; }
    qint64 size() const { return m_size; }
    bool isSelected() const { return m_isSelected; }
    void setValues(qsizetype count, qint64 size, bool isSelected);

    // The texts as drawn: the count in plain digits and the size.
    QString countText() const;
    QString sizeText() const;

    // The title's size in points for a width: 11.5, shrunk as far as 80 % of that when the title is
    // wider; below that it is cut.
    static qreal titlePoints(const QString &title, qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    qreal focusRingRadius() const override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void nextCheckState() override;
    void checkStateSet() override;

private:
    void describe();

    QString m_title;
    qsizetype m_count;
    qint64 m_size;
    QString m_icon;
    AdaptiveColor m_color;
    bool m_isSelected;
};

} // namespace Pellistrander
