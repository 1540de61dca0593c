#pragma once

#include "Components/SelectionState.h"
#include "Model/OwnerResidueGroup.h"
#include "Model/PathSet.h"
#include "Screens/Leftovers/ResidueRowList.h"

#include <QPixmap>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace Pellistrander {

class CheckButton;
class SymbolView;
class TagView;
class ThemedLabel;

// The card of one owner application's leftovers: a check button for the whole group, the owner's icon,
// name and bundle identifier, the count and size line, and one ResidueRow per leftover. Only the rows in
// view exist, so a card of thousands of leftovers stays cheap. Keeps no state: setValues() rebinds it
// (a list reuses one card for many groups), and clicks go out through the callbacks: onToggleGroup(true)
// ticks every item of the group, onToggleGroup(false) unticks every one, onToggleItem toggles one.
class ResidueGroupCard : public QWidget {
    Q_OBJECT
public:
    using ToggleItem = std::function<void(const CleanCore::ResidueItem &)>;

    explicit ResidueGroupCard(QWidget *parent = nullptr);
    ResidueGroupCard(const OwnerResidueGroup &group, const std::optional<QPixmap> &appIcon,
        const PathSet &selectedPaths, bool isBusy, std::function<void(bool)> onToggleGroup,
        ToggleItem onToggleItem, QWidget *parent = nullptr);

    void setValues(const OwnerResidueGroup &group, const std::optional<QPixmap> &appIcon,
        const PathSet &selectedPaths, bool isBusy, std::function<void(bool)> onToggleGroup,
        ToggleItem onToggleItem);
    // Empty space kept below the card, for the gap to the next card of a list.
    void setBottomSpacing(int spacing);

    const OwnerResidueGroup &group() const { return m_group; }
    // How many of the group's items are ticked, and the group check button's state from it.
    qsizetype selectedCount() const { return m_selectedCount; }
    SelectionState selectionState() const;

    CheckButton *groupCheckButton() const { return m_check; }
    QLabel *iconImage() const { return m_image; }
    SymbolView *iconPlaceholder() const { return m_placeholder; }
    ThemedLabel *ownerNameLabel() const { return m_ownerName; }
    TagView *nameMatchTag() const { return m_tag; }
    ThemedLabel *bundleIDLabel() const { return m_bundleID; }
    ThemedLabel *countLabel() const { return m_count; }
    ResidueRowList *rowList() const { return m_rows; }

    // The card's height for a group (without the bottom spacing): it depends only on which lines show.
    static int heightFor(const OwnerResidueGroup &group);

private:
    static int headHeight(bool hasNameMatch, bool hasBundleID);

    OwnerResidueGroup m_group;
    qsizetype m_selectedCount = 0;
    std::function<void(bool)> m_onToggleGroup;
    CheckButton *m_check;
    QLabel *m_image;
    SymbolView *m_placeholder;
    ThemedLabel *m_ownerName;
    TagView *m_tag;
    ThemedLabel *m_bundleID;
    ThemedLabel *m_count;
    ResidueRowList *m_rows;
};

} // namespace Pellistrander
