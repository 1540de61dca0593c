#pragma once

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <vector>

class QAbstractScrollArea;
class QScrollArea;

namespace Pellistrander {

// A column of rows of which only those in view exist. Placed inside a scroll area (a SectionPage's
// column, a ListCard, any QScrollArea), it is as tall as all its rows together and, whenever the
// scroll area scrolls or anything resizes, creates, positions and binds row widgets only for the
// rows that meet the viewport plus a small margin. Row widgets come from a pool: a row leaving
// the view is rebound to a row entering it, never deleted while the list lives.
//
// The factory makes an empty row (parented to the list); the binder fills a row for an index and
// must fully overwrite what a previous index left in it; the height callback gives a row's height
// at a width (the list's width) and is called for every row when the count or the width changes.
//
// Keep the height callback cheap (it runs 20,000 times per new width; no text layout per call if
// it can be helped).
//
// A list whose rows add up to more than kMaximumHeight is only kMaximumHeight tall: Qt clamps every
// widget at QWIDGETSIZE_MAX (16,777,215), and the page around the list must fit under that too.
// Such a list maps the scroll position within its height linearly onto its rows, so the first and
// last rows line up with its top and bottom edges, and places the rows in view relative to the
// visible top, moving them on every scroll. rowRect() and the row widgets' geometry then give where
// a row lies for the current scroll position (rows far away lie outside the list).
//
// Keyboard focus: Tab and Backtab walk the rows' focusable widgets in index order, scrolling each
// row into view; a row holding the focus is kept (not recycled) while it is out of view. Tab from
// the widget above enters at the first row in view, Backtab from below at the last; a list inside a
// row is entered and left the same way. The list and its tail are stops only on the way to a row's
// control: a focus lost by a row (its control disabled, its index gone) stays on the list for the
// moment of the binding and then goes to the nearest control (FocusSuccession).
class VirtualList : public QWidget {
    Q_OBJECT
public:
    using RowFactory = std::function<QWidget *(QWidget *parent)>;
    using RowBinder = std::function<void(QWidget *row, int index)>;
    using RowHeight = std::function<int(int index, int width)>;

    static constexpr int kDividerTrailingInset = 16;
    static constexpr int kMaximumHeight = 4'000'000;
    // The name of the empty focus stop after the rows, which is no row.
    static constexpr const char *kTailObjectName = "VirtualListTail";

    VirtualList(RowFactory factory, RowBinder binder, RowHeight height, QWidget *parent = nullptr);
    ~VirtualList() override;

    // Sets the number of rows, re-reads every row's height (also when the count is unchanged, so a
    // new set of items of the same length is picked up) and rebinds the rows in view.
    void setCount(int count);
    int count() const { return m_count; }
    // Rebinds the rows in view (their contents changed, their heights did not).
    void refresh();

    // A 1-point line in the border colour between rows (never after the last), indented by
    // `leadingInset` from the leading edge and 16 points from the trailing edge. The line adds one
    // point between rows to the list's height.
    void setDividers(bool shown, int leadingInset = 0);
    bool hasDividers() const { return m_dividers; }

    // Scrolls the enclosing scroll area so that the row is in view, and lays out the rows at once.
    void ensureIndexVisible(int index);

    // How many row widgets exist (bound or waiting in the pool).
    int rowWidgetCount() const { return int(m_pool.size()); }
    // The row widget currently bound to `index`, or nullptr when that row is not in view.
    QWidget *rowWidget(int index) const;
    // Where the row lies in the list's coordinates (without the divider below it).
    QRect rowRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    void rebindActiveRows();
    void invalidateHeights();
    void ensureOffsets() const;
    int totalHeight() const;
    int shownHeight(int total) const { return std::min(total, kMaximumHeight); }
    void updateShift(const QRect &area);
    void scrollToTallRow(QScrollArea *area, int index);
    int indexAtY(int y) const;
    QRect visibleArea() const;
    void watchAncestors();
    void layoutRows();
    void layoutRowsOnce();
    void scheduleLayout();
    QWidget *takeRow(std::vector<QWidget *> &released);
    int indexOfRowContaining(const QWidget *widget) const;
    static void collectTabStops(QWidget *parent, const QWidget *row, QList<QWidget *> &stops);
    QList<QWidget *> tabStops(QWidget *row) const;
    void placeInTabChain(QWidget *row);

    // The focus hand-off works out the stop the focus goes to first, then moves it there once.
    // Each returns a real stop (never a list's head or tail) or nullptr when there is none; `depth`
    // bounds the walk through lists inside lists.
    static constexpr int kMaximumHandOffDepth = 64;
    static QWidget *resolveStop(QWidget *stop, bool next, int depth);
    QWidget *entryStop(bool fromTop, int depth);
    QWidget *stopOutside(bool next, int depth);
    QWidget *stopAfter(QWidget *from, bool next, int depth);
    QWidget *rowStopAfter(int fromIndex, bool next, int depth);
    void handOff(QWidget *target, bool next);
    void parkFocus(QWidget *from);
    void focusWidget(QWidget *widget, bool next);
    void onFocusChanged(QWidget *old, QWidget *now);

    RowFactory m_factory;
    RowBinder m_binder;
    RowHeight m_height;
    int m_count = 0;
    bool m_dividers = false;
    int m_leadingInset = 0;

    // offsets[i] is the top of row i; offsets[count] the end of the last row plus one divider.
    mutable int m_offsetsWidth = -1;
    mutable std::vector<int> m_offsets;
    mutable std::map<int, int> m_totalByWidth;
    // How far the rows' own offsets lie below where they are shown; 0 unless the rows are taller
    // than the list.
    int m_shift = 0;

    std::vector<QWidget *> m_pool; // every row widget ever made
    std::vector<QWidget *> m_free; // made, hidden, bound to nothing
    std::map<int, QWidget *> m_active; // index -> bound row

    QPointer<QAbstractScrollArea> m_scrollArea;
    QList<QPointer<QWidget>> m_watched;
    QWidget *m_tail; // a focus stop after the rows, so Backtab from below enters at the last row
    bool m_inLayout = false;
    bool m_layoutAgain = false;
    bool m_layoutScheduled = false;
    QMetaObject::Connection m_focusChanged;
    QRect m_parkedRect; // where the control that lost the focus was
    bool m_unparkScheduled = false;
    // Set while a list moves the focus, so the stops it passes hand nothing on.
    static inline bool s_handingOff = false;
};

} // namespace Pellistrander
