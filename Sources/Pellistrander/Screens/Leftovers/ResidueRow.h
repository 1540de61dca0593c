#pragma once

#include <AppRecords.h>

#include <QWidget>

#include <functional>
#include <optional>

namespace Pellistrander {

class CheckButton;
class SymbolTile;
class TagView;
class ThemedLabel;

// One leftover in a card of the leftovers screen: its check button, category badge, name (with a
// warning tag for a match by name), category and folder, and size. Only the check button reacts to
// clicks. A list reuses one row for many leftovers: setValues() rebinds it.
class ResidueRow : public QWidget {
    Q_OBJECT
public:
    // An empty row, for a list to bind.
    explicit ResidueRow(QWidget *parent = nullptr);
    ResidueRow(const CleanCore::ResidueItem &item, bool isSelected, bool isBusy,
        std::function<void()> onToggle, QWidget *parent = nullptr);

    void setValues(
        const CleanCore::ResidueItem &item, bool isSelected, bool isBusy, std::function<void()> onToggle);

    const CleanCore::ResidueItem &item() const { return *m_item; }
    bool isSelected() const { return m_isSelected; }
    bool isBusy() const { return m_isBusy; }

    CheckButton *checkButton() const { return m_check; }
    SymbolTile *badge() const { return m_badge; }
    ThemedLabel *nameLabel() const { return m_name; }
    // Shown only for a match by name.
    TagView *nameMatchTag() const { return m_tag; }
    ThemedLabel *locationLabel() const { return m_location; }
    ThemedLabel *sizeLabel() const { return m_size; }

    // The height of a row with and without the name-match tag (the tag is taller than the name).
    static int rowHeight(bool withTag);

private:
    std::optional<CleanCore::ResidueItem> m_item;
    bool m_isSelected = false;
    bool m_isBusy = false;
    std::function<void()> m_onToggle;
    CheckButton *m_check;
    SymbolTile *m_badge;
    ThemedLabel *m_name;
    TagView *m_tag;
    ThemedLabel *m_location;
    ThemedLabel *m_size;
};

} // namespace Pellistrander
