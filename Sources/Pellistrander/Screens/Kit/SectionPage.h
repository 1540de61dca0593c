#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace Pellistrander {

// Declared outside the page so that `SectionPage::Metrics{}` can be a default argument.
struct SectionPageMetrics {
    int bottomSpacing = 30; // space below the last item
    int itemSpacing = 18; // space between items
};

// The scroll view of one section: a single column of items, at most 1240 points wide, aligned to
// the leading edge, 30 points from the sides and 26 from the top. It fills the viewport's width up
// to that cap and scrolls vertically only. The column keeps its natural height at the top of the
// page, as items in a scroll view do; the canvas colour is painted behind it.
class SectionPage : public QScrollArea {
    Q_OBJECT
public:
    using Metrics = SectionPageMetrics;

    static constexpr int kMaximumContentWidth = 1240;
    static constexpr int kSideMargin = 30;
    static constexpr int kTopMargin = 26;

    explicit SectionPage(Metrics metrics = {}, QWidget *parent = nullptr);

    const Metrics &metrics() const { return m_metrics; }

    // The items' layout (the page keeps ownership). Items may be added here directly or with addItem().
    QVBoxLayout *column() const { return m_column; }
    // The widget holding column(), e.g. as a parent for items created before they are added.
    QWidget *columnWidget() const { return m_columnWidget; }

    void addItem(QWidget *item);
    void addStretch();

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The screen the page belongs to, within which a lost focus is placed again.
    QWidget *screenRoot() const;

    Metrics m_metrics;
    QWidget *m_columnWidget;
    QVBoxLayout *m_column;
};

} // namespace Pellistrander
