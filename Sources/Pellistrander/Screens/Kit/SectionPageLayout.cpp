/*
 * Sizes and places a single item as a column of capped width whose height follows from that width.
 * The size hint, heightForWidth() and setGeometry() share one height calculation, so the height
 * asked for is the height given at the same width. The layout owns the item until takeAt() hands
 * it over.
 */
#include "Screens/Kit/SectionPageLayout.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace Pellistrander {

SectionPageLayout::SectionPageLayout(int maximumWidth, QWidget *parent)
    : QLayout(parent)
    , m_maximumWidth(maximumWidth)
{ }

SectionPageLayout::~SectionPageLayout()
{
    delete m_item;
}

void SectionPageLayout::addItem(QLayoutItem *item)
{
    // Only one item is held: a second one replaces the first, whose layout item is deleted here.
    delete m_item;
    m_item = item;
    invalidate();
}

QLayoutItem *SectionPageLayout::takeAt(int index)
{
    if (index != 0 || !m_item)
        return nullptr;
    // Ownership passes to the caller; clearing the member keeps the destructor from deleting the
    // item again.
    QLayoutItem *item = m_item;
    m_item = nullptr;
    invalidate();
    return item;
}

int SectionPageLayout::columnWidth(int width) const
{
    const QMargins m = contentsMargins();
    // With side margins of 30 and a cap of 1240, a width of 1400 leaves 1340 and gives 1240, 800
    // gives 740, and 50 gives 0 rather than a negative width.
    return std::clamp(width - m.left() - m.right(), 0, m_maximumWidth);
}

int SectionPageLayout::columnHeight(int columnWidth) const
{
    if (!m_item)
        return 0;
    return m_item->hasHeightForWidth() ? m_item->heightForWidth(columnWidth) : m_item->sizeHint().height();
}

QSize SectionPageLayout::sizeHint() const
{
    const QMargins m = contentsMargins();
    const int width = m_item ? std::min(m_item->sizeHint().width(), m_maximumWidth) : 0;
    return QSize(width + m.left() + m.right(), columnHeight(width) + m.top() + m.bottom());
}

QSize SectionPageLayout::minimumSize() const
{
    const QMargins m = contentsMargins();
    const int width = m_item ? std::min(m_item->minimumSize().width(), m_maximumWidth) : 0;
    // The column's height is left out, so the minimum height is that of the margins alone.
    return QSize(width + m.left() + m.right(), m.top() + m.bottom());
}

QSize SectionPageLayout::maximumSize() const
{
    return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

int SectionPageLayout::heightForWidth(int width) const
{
    const QMargins m = contentsMargins();
    return columnHeight(columnWidth(width)) + m.top() + m.bottom();
}

void SectionPageLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    if (!m_item)
        return;
    const QMargins m = contentsMargins();
    const int width = columnWidth(rect.width());
    // The height comes from the column, not from the rectangle, so the column may end above or
    // below the rectangle's bottom edge.
    const QRect column(rect.left() + m.left(), rect.top() + m.top(), width, columnHeight(width));
    // Mirrors the column for right-to-left: in a rectangle 1400 wide, a column of 1240 at x 30
    // moves to x 130.
    const QRect placed = QStyle::visualRect(
        parentWidget() ? parentWidget()->layoutDirection() : Qt::LeftToRight, rect, column);
    // Straight to the widget: a layout item would bound the height by the box layouts' cap.
    if (QWidget *widget = m_item->widget())
        widget->setGeometry(placed);
    else
        m_item->setGeometry(placed);
}

} // namespace Pellistrander
