/*
 * Places a set of chips in equal columns, row after row. setChips() swaps the set and lays it out
 * at once, and resizeEvent() repeats the layout for a new width. heightForWidth() and place() both
 * go through columnCount() and chipHeight(), so the height told to the parent layout matches the
 * rows that are really placed; change the two together.
 */
#include "Screens/Duplicates/DuplicateFolderGrid.h"

#include <algorithm>

namespace Pellistrander {

DuplicateFolderGrid::DuplicateFolderGrid(QWidget *parent)
    : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DuplicateFolderGrid::setChips(const std::vector<QWidget *> &chips)
{
    for (QWidget *chip : m_chips)
        delete chip;
    m_chips = chips;
    for (QWidget *chip : m_chips) {
        chip->setParent(this);
        chip->show();
    }
    place();
    updateGeometry();
}

int DuplicateFolderGrid::columnCount(int width)
{
    // n columns take n * 235 + (n - 1) * 8 points, so one spacing is added to both sides of the
    // division: 478 gives 486 / 243 = 2, while 477 gives 1. The lower bound keeps one column when
    // the width is below 235.
    return std::max(1, (width + kSpacing) / (kMinimumColumnWidth + kSpacing));
}

int DuplicateFolderGrid::chipHeight() const
{
    int height = 0;
    for (const QWidget *chip : m_chips)
        height = std::max(height, chip->sizeHint().height());
    return height;
}

int DuplicateFolderGrid::heightForWidth(int width) const
{
    if (m_chips.empty())
        return 0;
    const int columns = columnCount(width);
    // Rounds up, so 5 chips in 2 columns give (5 + 1) / 2 = 3 rows and two gaps between them.
    const int rows = (int(m_chips.size()) + columns - 1) / columns;
    return rows * chipHeight() + (rows - 1) * kSpacing;
}

QSize DuplicateFolderGrid::sizeHint() const
{
    const int width = kMinimumColumnWidth;
    return QSize(width, heightForWidth(width));
}

QSize DuplicateFolderGrid::minimumSizeHint() const
{
    return QSize(0, 0);
}

void DuplicateFolderGrid::resizeEvent(QResizeEvent *)
{
    place();
}

void DuplicateFolderGrid::place()
{
    if (m_chips.empty())
        return;
    const int columns = columnCount(width());
    const qreal columnWidth = qreal(width() - (columns - 1) * kSpacing) / columns;
    const int height = chipHeight();
    for (std::size_t i = 0; i < m_chips.size(); ++i) {
        const int column = int(i) % columns;
        const int row = int(i) / columns;
        // Both edges are cut from the fractional position, so rounding does not add up along the
        // row: at width 722 the columns start at 0, 243 and 486.
        const int left = int(column * (columnWidth + kSpacing));
        const int right = int((column + 1) * (columnWidth + kSpacing) - kSpacing);
        m_chips[i]->setGeometry(left, row * (height + kSpacing), right - left, height);
    }
}

} // namespace Pellistrander
