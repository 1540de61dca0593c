#pragma once

#include "Model/PathSet.h"
#include "Screens/Kit/VirtualList.h"

#include <AppRecords.h>

#include <functional>
#include <vector>

class QLayout;

namespace Pellistrander {

// The leftover rows of a card of the leftovers screen, of which only those in view exist: one ResidueRow
// per item, ticked when its path is selected, disabled while busy, divided by lines; a row's click goes
// out through onToggleItem.
class ResidueRowList : public VirtualList {
    Q_OBJECT
public:
    using ToggleItem = std::function<void(const CleanCore::ResidueItem &)>;

    explicit ResidueRowList(QWidget *parent = nullptr);

    // Rebinds the list. `items` is read, not copied: the card that shows them keeps them as long as the
    // list shows them.
    void setValues(const std::vector<CleanCore::ResidueItem> &items, const PathSet &selectedPaths,
        bool isBusy, ToggleItem onToggleItem);

    // Fills `card` edge to edge with a ListCard holding the card's head, a divider and the rows.
    static void layOutCard(QWidget *card, QLayout *head, ResidueRowList *rows);

private:
    void bindRow(QWidget *row, int index) const;

    const std::vector<CleanCore::ResidueItem> *m_items = nullptr;
    PathSet m_selectedPaths;
    bool m_isBusy = false;
    ToggleItem m_onToggleItem;
};

} // namespace Pellistrander
