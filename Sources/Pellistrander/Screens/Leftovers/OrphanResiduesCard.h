#pragma once

#include "Model/PathSet.h"
#include "Screens/Leftovers/ResidueRowList.h"

#include <AppRecords.h>

#include <QWidget>

#include <functional>
#include <vector>

namespace Pellistrander {

class ThemedLabel;

// The card of the possible leftovers of removed applications: a badge, a fixed heading and note, the
// count and size line and one ResidueRow per leftover, of which only the rows in view exist. Its
// leftovers are ticked one by one, so it has no check button of its own. Keeps no state: setValues()
// rebinds it, and a row's click goes out through onToggleItem.
class OrphanResiduesCard : public QWidget {
    Q_OBJECT
public:
    using ToggleItem = std::function<void(const CleanCore::ResidueItem &)>;

    OrphanResiduesCard(const std::vector<CleanCore::ResidueItem> &items, const PathSet &selectedPaths,
        bool isBusy, ToggleItem onToggleItem, QWidget *parent = nullptr);

    void setValues(const std::vector<CleanCore::ResidueItem> &items, const PathSet &selectedPaths,
        bool isBusy, ToggleItem onToggleItem);

    const std::vector<CleanCore::ResidueItem> &items() const { return m_items; }
    ThemedLabel *countLabel() const { return m_count; }
    ResidueRowList *rowList() const { return m_rows; }

private:
    std::vector<CleanCore::ResidueItem> m_items;
    ThemedLabel *m_count;
    ResidueRowList *m_rows;
};

} // namespace Pellistrander
