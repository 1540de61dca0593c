/*
 * Binds row widgets to a vector that the caller owns. The constructor hands the base list three
 * callbacks: one makes a row, one fills it and one gives the height for an index. setValues stores
 * the pointer, the ticked paths, the busy flag and the click handler, and the callbacks read those
 * fields by index.
 */
#include "Screens/Leftovers/ResidueRowList.h"

#include "Components/DividerLine.h"
#include "Screens/Kit/ListCard.h"
#include "Screens/Leftovers/ResidueRow.h"

#include <QVBoxLayout>

namespace Pellistrander {

using namespace CleanCore;

ResidueRowList::ResidueRowList(QWidget *parent)
    : VirtualList([](QWidget *host) { return new ResidueRow(host); },
        [this](QWidget *row, int index) { bindRow(row, index); },
        [this](int index, int) {
            return ResidueRow::rowHeight(
                (*m_items)[std::size_t(index)].confidence() == ResidueConfidence::nameMatch);
        },
        parent)
{
    setDividers(true, 62);
}

void ResidueRowList::setValues(
    const std::vector<ResidueItem> &items, const PathSet &selectedPaths, bool isBusy, ToggleItem onToggleItem)
{
    m_items = &items;
    m_selectedPaths = selectedPaths;
    m_isBusy = isBusy;
    m_onToggleItem = std::move(onToggleItem);
    // Last, so that a row bound or measured because of the new count already reads the new fields.
    setCount(int(items.size()));
}

void ResidueRowList::bindRow(QWidget *row, int index) const
{
    const ResidueItem &item = (*m_items)[std::size_t(index)];
    // The click handler holds its own copies of the callback and the item, so it depends neither
    // on this list's fields nor on the vector.
    static_cast<ResidueRow *>(row)->setValues(
        item, m_selectedPaths.contains(item.id()), m_isBusy, [onToggleItem = m_onToggleItem, item] {
            if (onToggleItem)
                onToggleItem(item);
        });
}

void ResidueRowList::layOutCard(QWidget *card, QLayout *head, ResidueRowList *rows)
{
    auto *content = new QWidget;
    auto *stack = new QVBoxLayout(content);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addLayout(head);
    stack->addWidget(new DividerLine);
    stack->addWidget(rows);

    auto *outer = new QVBoxLayout(card);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(new ListCard(content));
}

} // namespace Pellistrander
