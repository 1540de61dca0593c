#include "Screens/Kit/VirtualList.h"

#include "Components/DividerLine.h"
#include "Components/FocusSuccession.h"
#include "Screens/Kit/AccessibleVirtualList.h"
#include "Theme/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace Pellistrander {

namespace {

// Rows this far beyond the viewport are made ahead, so a scroll step rarely shows an unbound row.
constexpr int kOverscan = 120;
// Widths whose total height is remembered for layout queries (window resizing asks for many).
constexpr std::size_t kRememberedWidths = 8;

bool takesTabFocus(const QWidget *widget, const QWidget *within)
{
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && !widget->focusProxy()
        && (widget == within || widget->isVisibleTo(within));
}

} // namespace

VirtualList::VirtualList(RowFactory factory, RowBinder binder, RowHeight height, QWidget *parent)
    : QWidget(parent)
    , m_factory(std::move(factory))
    , m_binder(std::move(binder))
    , m_height(std::move(height))
    , m_tail(new QWidget(this))
{
    setObjectName(QStringLiteral("VirtualList"));
    AccessibleVirtualList::install();
    // Preferred, not Fixed: box layouts bound a fixed item by its size hint, which is stale for a
    // moment after the width changes.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // The list itself is the focus stop before its rows (Tab from above enters at the first row in
    // view); the empty tail widget is the stop after them (Backtab from below enters at the last).
    setFocusPolicy(Qt::TabFocus);
    m_tail->setObjectName(QLatin1String(kTailObjectName));
    m_tail->setFocusPolicy(Qt::TabFocus);
    m_tail->setGeometry(0, 0, 0, 0);
    m_tail->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_tail->installEventFilter(this);
    // Both stops only pass the focus on, so a lost focus never settles on them.
    FocusSuccession::setPassThrough(this);
    FocusSuccession::setPassThrough(m_tail);
    m_focusChanged = connect(qApp, &QApplication::focusChanged, this, &VirtualList::onFocusChanged);
}

VirtualList::~VirtualList()
{
    // Before the base class deletes the rows: a focused row's going moves the focus, and the
    // application would otherwise call a list that is no longer one.
    disconnect(m_focusChanged);
    m_tail->removeEventFilter(this);
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    m_watched.clear();
}

void VirtualList::setCount(int count)
{
    count = std::max(0, count);
    // A focused row whose index goes away hands the focus to the list before it is recycled,
    // rather than letting Qt pass it on to whatever widget follows.
    if (QWidget *focused = QApplication::focusWidget(); indexOfRowContaining(focused) >= count)
        parkFocus(focused);
    m_count = count;
    invalidateHeights();
    rebindActiveRows();
    layoutRows();
    update();
}

void VirtualList::refresh()
{
    rebindActiveRows();
    if (m_layoutAgain && !m_inLayout)
        layoutRows();
}

void VirtualList::rebindActiveRows()
{
    // A binder that disables the focused check box makes Qt ask the list for the next stop, and
    // walking there would scroll and recycle the rows being bound. Marked as a layout, the list
    // keeps that focus itself and defers any layout asked for meanwhile.
    QScopedValueRollback guard(m_inLayout, true);
    const std::vector<std::pair<int, QWidget *>> rows(m_active.begin(), m_active.end());
    for (const auto &[index, row] : rows)
        if (index < m_count)
            m_binder(row, index);
}

void VirtualList::setDividers(bool shown, int leadingInset)
{
    if (m_dividers == shown && m_leadingInset == leadingInset)
        return;
    m_dividers = shown;
    m_leadingInset = leadingInset;
    invalidateHeights();
    layoutRows();
    update();
}

void VirtualList::invalidateHeights()
{
    m_offsetsWidth = -1;
    m_offsets.clear();
    m_totalByWidth.clear();
    m_shift = 0;
    updateGeometry();
}

void VirtualList::ensureOffsets() const
{
    const int w = width();
    if (m_offsetsWidth == w && int(m_offsets.size()) == m_count + 1)
        return;
    const int divider = m_dividers ? 1 : 0;
    m_offsets.assign(std::size_t(m_count) + 1, 0);
    int y = 0;
    for (int i = 0; i < m_count; ++i) {
        m_offsets[std::size_t(i)] = y;
        y += std::max(0, m_height(i, w)) + divider;
    }
    m_offsets[std::size_t(m_count)] = y;
    m_offsetsWidth = w;
}

int VirtualList::totalHeight() const
{
    ensureOffsets();
    return m_count == 0 ? 0 : m_offsets.back() - (m_dividers ? 1 : 0);
}

int VirtualList::heightForWidth(int width) const
{
    if (width == m_offsetsWidth && int(m_offsets.size()) == m_count + 1)
        return shownHeight(totalHeight());
    if (const auto it = m_totalByWidth.find(width); it != m_totalByWidth.end())
        return shownHeight(it->second);
    int total = 0;
    for (int i = 0; i < m_count; ++i)
        total += std::max(0, m_height(i, width));
    if (m_dividers && m_count > 1)
        total += m_count - 1;
    if (m_totalByWidth.size() >= kRememberedWidths)
        m_totalByWidth.clear();
    m_totalByWidth[width] = total;
    return shownHeight(total);
}

QSize VirtualList::sizeHint() const
{
    const int w = width() > 0 ? width() : 400;
    return QSize(w, heightForWidth(w));
}

QSize VirtualList::minimumSizeHint() const
{
    return QSize(0, 0);
}

int VirtualList::indexAtY(int y) const
{
    // The last row whose top is at or above y.
    const auto end = m_offsets.begin() + m_count;
    const auto it = std::upper_bound(m_offsets.begin(), end, y);
    return std::clamp(int(it - m_offsets.begin()) - 1, 0, std::max(0, m_count - 1));
}

QRect VirtualList::rowRect(int index) const
{
    if (index < 0 || index >= m_count)
        return QRect();
    ensureOffsets();
    const int top = m_offsets[std::size_t(index)];
    const int bottom = m_offsets[std::size_t(index) + 1] - (m_dividers ? 1 : 0);
    return QRect(0, top - m_shift, width(), bottom - top);
}

void VirtualList::updateShift(const QRect &area)
{
    const int total = totalHeight();
    const int shown = shownHeight(total);
    const int before = m_shift;
    if (total <= shown) {
        m_shift = 0;
    } else if (!area.isEmpty()) {
        // The visible top runs over [0, span] while the rows' own top at it runs over
        // [0, total - view]: the first row starts at the list's top, the last ends at its bottom.
        const int view = m_scrollArea ? m_scrollArea->viewport()->height() : area.height();
        const int span = shown - view;
        const int top = area.top();
        if (span <= 0 || top >= span)
            m_shift = total - shown;
        else
            m_shift = int(qint64(top) * (total - view) / span) - top;
    }
    // The rows move within the list as it scrolls; so do the dividers it paints itself.
    if (m_shift != before)
        update();
}

QWidget *VirtualList::rowWidget(int index) const
{
    const auto it = m_active.find(index);
    return it == m_active.end() ? nullptr : it->second;
}

QRect VirtualList::visibleArea() const
{
    // Our rectangle clipped by every ancestor up to the window, in our own coordinates.
    QRect area = rect();
    QPoint origin(0, 0);
    const QWidget *w = this;
    while (!w->isWindow() && w->parentWidget()) {
        origin -= w->pos();
        w = w->parentWidget();
        area &= QRect(origin, w->size());
        if (area.isEmpty())
            break;
    }
    return area;
}

void VirtualList::watchAncestors()
{
    // Moves and resizes of any ancestor (a banner appearing above the card, the page scrolling)
    // change which rows are in view without telling the list itself.
    QList<QPointer<QWidget>> chain;
    QAbstractScrollArea *area = nullptr;
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        chain.append(w);
        if (!area)
            area = qobject_cast<QAbstractScrollArea *>(w);
        if (w->isWindow())
            break;
    }
    if (chain == m_watched && area == m_scrollArea)
        return;
    for (const QPointer<QWidget> &w : std::as_const(m_watched))
        if (w)
            w->removeEventFilter(this);
    for (const QPointer<QWidget> &w : std::as_const(chain))
        w->installEventFilter(this);
    m_watched = chain;

    if (area != m_scrollArea) {
        if (m_scrollArea) {
            disconnect(m_scrollArea->verticalScrollBar(), nullptr, this, nullptr);
            disconnect(m_scrollArea->horizontalScrollBar(), nullptr, this, nullptr);
        }
        m_scrollArea = area;
        if (area) {
            connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &VirtualList::layoutRows);
            connect(area->horizontalScrollBar(), &QScrollBar::valueChanged, this, &VirtualList::layoutRows);
        }
    }
}

bool VirtualList::event(QEvent *event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        watchAncestors();
        layoutRows();
        break;
    case QEvent::Resize:
    case QEvent::Move:
        layoutRows();
        break;
    default:
        break;
    }
    return result;
}

bool VirtualList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tail) {
        // Backtab from below enters at the last row in view; Tab onto the tail goes on downwards.
        if (event->type() == QEvent::FocusIn && !s_handingOff) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason == Qt::BacktabFocusReason)
                handOff(entryStop(false, 0), false);
            else if (reason == Qt::TabFocusReason)
                handOff(stopOutside(true, 0), true);
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
        layoutRows();
        break;
    case QEvent::ParentChange:
        watchAncestors();
        layoutRows();
        break;
    default:
        break;
    }
    return false;
}

void VirtualList::scheduleLayout()
{
    if (m_layoutScheduled)
        return;
    m_layoutScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutScheduled = false;
            layoutRows();
        },
        Qt::QueuedConnection);
}

void VirtualList::layoutRows()
{
    // Binding or showing a row can resize or scroll something and bring us back here.
    if (m_inLayout) {
        m_layoutAgain = true;
        return;
    }
    QScopedValueRollback guard(m_inLayout, true);
    for (int pass = 0; pass < 4; ++pass) {
        m_layoutAgain = false;
        layoutRowsOnce();
        if (!m_layoutAgain)
            break;
    }
}

QWidget *VirtualList::takeRow(std::vector<QWidget *> &released)
{
    if (!released.empty()) {
        QWidget *row = released.back();
        released.pop_back();
        return row;
    }
    if (!m_free.empty()) {
        QWidget *row = m_free.back();
        m_free.pop_back();
        return row;
    }
    QWidget *row = m_factory(this);
    if (row->parentWidget() != this)
        row->setParent(this);
    m_pool.push_back(row);
    placeInTabChain(row);
    return row;
}

void VirtualList::layoutRowsOnce()
{
    ensureOffsets();
    int first = 0;
    int last = -1;
    const QRect area = visibleArea();
    updateShift(area);
    if (m_count > 0 && !area.isEmpty()) {
        const int top = std::max(0, area.top() + m_shift - kOverscan);
        const int bottom = std::min(totalHeight() - 1, area.bottom() + m_shift + kOverscan);
        if (top <= bottom) {
            first = indexAtY(top);
            last = indexAtY(bottom);
        }
    }
    const int pinned = indexOfRowContaining(QApplication::focusWidget());

    std::vector<QWidget *> released;
    for (auto it = m_active.begin(); it != m_active.end();) {
        const int index = it->first;
        const bool keep = index < m_count && ((index >= first && index <= last) || index == pinned);
        if (keep) {
            ++it;
            continue;
        }
        released.push_back(it->second);
        it = m_active.erase(it);
    }
    for (int i = first; i <= last; ++i) {
        if (m_active.count(i))
            continue;
        QWidget *row = takeRow(released);
        m_binder(row, i);
        m_active.emplace(i, row);
    }
    for (QWidget *row : released) {
        // Hiding a focused widget makes Qt move the focus along the chain (and a scroll area
        // scroll after it); keep it on the list instead.
        if (QWidget *focused = QApplication::focusWidget(); row->isAncestorOf(focused) || row == focused)
            parkFocus(focused);
        row->hide();
        m_free.push_back(row);
    }
    for (auto &[index, row] : m_active) {
        row->setGeometry(rowRect(index));
        if (row->isHidden())
            row->show();
    }
}

int VirtualList::indexOfRowContaining(const QWidget *widget) const
{
    if (!widget || widget == this || !isAncestorOf(widget))
        return -1;
    while (widget && widget->parentWidget() != this)
        widget = widget->parentWidget();
    for (const auto &[index, row] : m_active)
        if (row == widget)
            return index;
    return -1;
}

void VirtualList::paintEvent(QPaintEvent *event)
{
    if (!m_dividers || m_count < 2)
        return;
    ensureOffsets();
    const QRect dirty = event->rect().translated(0, m_shift);
    const int first = indexAtY(dirty.top());
    const int last = std::min(indexAtY(dirty.bottom()), m_count - 2);
    const int lineWidth = width() - m_leadingInset - kDividerTrailingInset;
    if (lineWidth <= 0)
        return;
    const int x = isRightToLeft() ? kDividerTrailingInset : m_leadingInset;
    QPainter painter(this);
    const bool dark = Theme::isDark(this);
    for (int i = first; i <= last; ++i) {
        const int y = m_offsets[std::size_t(i) + 1] - 1 - m_shift;
        DividerLine::paint(&painter, QRectF(x, y, lineWidth, 1), dark);
    }
}

void VirtualList::ensureIndexVisible(int index)
{
    if (index < 0 || index >= m_count)
        return;
    watchAncestors();
    auto *area = qobject_cast<QScrollArea *>(m_scrollArea.data());
    if (area && area->widget() && area->widget()->isAncestorOf(this)) {
        if (totalHeight() > shownHeight(totalHeight()))
            scrollToTallRow(area, index);
        else {
            const QRect row = rowRect(index);
            const QPoint topLeft = mapTo(area->widget(), row.topLeft());
            const int halfHeight = std::min(row.height(), area->viewport()->height()) / 2;
            area->ensureVisible(
                topLeft.x() + row.width() / 2, topLeft.y() + halfHeight, row.width() / 2, halfHeight);
        }
    }
    layoutRows();
}

void VirtualList::scrollToTallRow(QScrollArea *area, int index)
{
    layoutRows(); // the shift for the current scroll position
    const QRect row = rowRect(index);
    const QRect visible = visibleArea();
    if (row.top() >= visible.top() && row.bottom() <= visible.bottom())
        return;
    // The inverse of updateShift(). A scroll step moves the rows by about total / shown points,
    // so the row is centred rather than put at an edge, where rounding could cut it.
    const int total = totalHeight();
    const int view = area->viewport()->height();
    const int span = shownHeight(total) - view;
    if (span <= 0)
        return;
    const qint64 range = qint64(total) - view;
    const qint64 wanted = std::clamp<qint64>(qint64(row.center().y()) + m_shift - view / 2, 0, range);
    const int top = int((wanted * span + range / 2) / range);
    const int current = -mapTo(area->viewport(), QPoint(0, 0)).y();
    QScrollBar *bar = area->verticalScrollBar();
    bar->setValue(bar->value() + top - current);
}

void VirtualList::collectTabStops(QWidget *parent, const QWidget *row, QList<QWidget *> &stops)
{
    for (QObject *object : parent->children()) {
        auto *child = qobject_cast<QWidget *>(object);
        if (!child || child->isWindow())
            continue;
        if (takesTabFocus(child, row))
            stops.append(child);
        // A list inside a row is two stops of the row, its own head and tail; its rows are its own.
        if (auto *inner = qobject_cast<VirtualList *>(child)) {
            if (takesTabFocus(inner->m_tail, row))
                stops.append(inner->m_tail);
            continue;
        }
        collectTabStops(child, row, stops);
    }
}

QList<QWidget *> VirtualList::tabStops(QWidget *row) const
{
    QList<QWidget *> stops;
    if (!row)
        return stops;
    if (takesTabFocus(row, row))
        stops.append(row);
    collectTabStops(row, row, stops);
    return stops;
}

void VirtualList::placeInTabChain(QWidget *row)
{
    // New rows join the window's focus chain at its end; move their stops between the list and its
    // tail so that Tab from the widgets around the list meets the list's own stops first.
    QWidget *previous = this;
    for (QWidget *stop : tabStops(row)) {
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

void VirtualList::focusWidget(QWidget *widget, bool next)
{
    widget->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    if (auto *area = qobject_cast<QScrollArea *>(m_scrollArea.data());
        area && area->widget() && area->widget()->isAncestorOf(widget))
        area->ensureWidgetVisible(widget, 0, 0);
}

void VirtualList::handOff(QWidget *target, bool next)
{
    // The target is a real stop, never a list's head or tail, so giving it the focus hands
    // nothing on again; the flag keeps it that way even if a focus event arrives meanwhile.
    if (!target || target == QApplication::focusWidget())
        return;
    QScopedValueRollback guard(s_handingOff, true);
    focusWidget(target, next);
}

QWidget *VirtualList::resolveStop(QWidget *stop, bool next, int depth)
{
    // Stops of lists stand for what lies within or beyond them: a list's head met forwards is its
    // first row, met backwards the way out above it; its tail the other way round.
    if (!stop || depth > kMaximumHandOffDepth)
        return nullptr;
    if (auto *list = qobject_cast<VirtualList *>(stop))
        return next ? list->entryStop(true, depth + 1) : list->stopOutside(false, depth + 1);
    if (stop->objectName() == QLatin1String(kTailObjectName))
        if (auto *list = qobject_cast<VirtualList *>(stop->parentWidget()); list && list->m_tail == stop)
            return next ? list->stopOutside(true, depth + 1) : list->entryStop(false, depth + 1);
    return stop;
}

QWidget *VirtualList::rowStopAfter(int fromIndex, bool next, int depth)
{
    // Rows without stops are skipped, but only a few: a list whose rows take no focus is left.
    constexpr int kRowsToTry = 8;
    int index = fromIndex;
    for (int tried = 0; tried < kRowsToTry; ++tried) {
        index += next ? 1 : -1;
        if (index < 0 || index >= m_count)
            break;
        ensureIndexVisible(index);
        const QList<QWidget *> stops = tabStops(rowWidget(index));
        if (!stops.isEmpty())
            return resolveStop(next ? stops.first() : stops.last(), next, depth + 1);
    }
    return stopOutside(next, depth + 1);
}

QWidget *VirtualList::stopAfter(QWidget *from, bool next, int depth)
{
    const int index = indexOfRowContaining(from);
    if (index < 0)
        return stopOutside(next, depth + 1);
    const QList<QWidget *> stops = tabStops(rowWidget(index));
    qsizetype position = stops.indexOf(from);
    if (position < 0) {
        for (qsizetype i = 0; i < stops.size(); ++i)
            if (stops[i]->isAncestorOf(from))
                position = i;
    }
    if (position >= 0) {
        const qsizetype target = position + (next ? 1 : -1);
        if (target >= 0 && target < stops.size())
            return resolveStop(stops[target], next, depth + 1);
    }
    return rowStopAfter(index, next, depth + 1);
}

QWidget *VirtualList::stopOutside(bool next, int depth)
{
    if (depth > kMaximumHandOffDepth)
        return nullptr;
    // A list inside another list's row is left for the next stop of that row, whatever order the
    // window's focus chain has come to.
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        if (auto *outer = qobject_cast<VirtualList *>(w))
            return outer->stopAfter(next ? m_tail : this, next, depth + 1);
    // The widgets around the list, in the chain from the list (backwards) or its tail (forwards),
    // skipping the rows' stops, which sit between the two.
    QWidget *start = next ? m_tail : this;
    QWidget *w = start;
    for (;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == start)
            return nullptr;
        if (w == this || isAncestorOf(w))
            continue;
        if (w->window() == window() && takesTabFocus(w, window()) && w->isVisible())
            return resolveStop(w, next, depth + 1);
    }
}

QWidget *VirtualList::entryStop(bool fromTop, int depth)
{
    if (depth > kMaximumHandOffDepth)
        return nullptr;
    const QRect area = visibleArea();
    const std::vector<std::pair<int, QWidget *>> rows(m_active.begin(), m_active.end());
    auto tryRow = [&](int index, QWidget *row) -> QWidget * {
        if (!rowRect(index).intersects(area))
            return nullptr;
        const QList<QWidget *> stops = tabStops(row);
        if (stops.isEmpty())
            return nullptr;
        return fromTop ? stops.first() : stops.last();
    };
    if (fromTop) {
        for (const auto &[index, row] : rows)
            if (QWidget *stop = tryRow(index, row))
                return resolveStop(stop, true, depth + 1);
    } else {
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            if (QWidget *stop = tryRow(it->first, it->second))
                return resolveStop(stop, false, depth + 1);
    }
    return stopOutside(fromTop, depth + 1);
}

bool VirtualList::focusNextPrevChild(bool next)
{
    // A row's widget lost the focus while rows are being bound or placed (disabled or hidden):
    // the list holds it, so the row widgets are not scrolled and recycled under the binding.
    if (m_inLayout) {
        // The window's own focus: the list's window may be behind a sheet.
        if (QWidget *current = window()->focusWidget(); current && isAncestorOf(current))
            parkFocus(current);
        return true;
    }
    QWidget *current = QApplication::focusWidget();
    // A row's control that went (disabled or hidden) is no place to step from: the page places
    // the focus again.
    if (current && current != this && current != m_tail && isAncestorOf(current)
        && (!current->isEnabled() || !current->isVisible()))
        return QWidget::focusNextPrevChild(next);
    if (current == this)
        handOff(next ? entryStop(true, 0) : stopOutside(false, 0), next);
    else if (current == m_tail)
        handOff(next ? stopOutside(true, 0) : entryStop(false, 0), next);
    else if (indexOfRowContaining(current) >= 0)
        handOff(stopAfter(current, next, 0), next);
    else
        return QWidget::focusNextPrevChild(next);
    return true;
}

void VirtualList::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (s_handingOff)
        return;
    // Tab from above enters at the first row in view; Backtab onto the list (from a row outside
    // our own handling) goes on upwards.
    if (event->reason() == Qt::TabFocusReason)
        handOff(entryStop(true, 0), true);
    else if (event->reason() == Qt::BacktabFocusReason)
        handOff(stopOutside(false, 0), false);
}

void VirtualList::parkFocus(QWidget *from)
{
    // Held by the list for a moment, then given to the control nearest to where it was once the
    // binding or layout under way is over.
    if (from && from != this)
        m_parkedRect = QRect(from->mapTo(this, QPoint(0, 0)), from->size());
    setFocus(Qt::OtherFocusReason);
    if (m_unparkScheduled)
        return;
    m_unparkScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_unparkScheduled = false;
            if (window()->focusWidget() == this)
                FocusSuccession::moveToNearest(this, m_parkedRect);
        },
        Qt::QueuedConnection);
}

void VirtualList::onFocusChanged(QWidget *old, QWidget *)
{
    // A row kept only because it held the focus can go back to the pool now.
    if (old && old != this && isAncestorOf(old))
        scheduleLayout();
}

} // namespace Pellistrander
