#pragma once

#include <JournalRecords.h>

#include <QWidget>

#include <functional>

namespace Pellistrander {

class StyledButton;
class SymbolTile;
class TagView;
class ThemedLabel;
class DividerLine;
class VirtualList;

// One journal entry as a card of its own: the kind tile, the title (with "Возвращено" once every item is
// back), the date, count and size, the toggle that opens the item list and "Вернуть". It keeps no state:
// the screen passes the open and busy flags and the two actions, and rebinds the card with bind().
// An open entry may hold tens of thousands of items, so its item list makes rows only for the items
// in view.
class JournalEntryCard : public QWidget {
    Q_OBJECT
public:
    JournalEntryCard(const CleanCore::JournalEntry &entry, bool isExpanded, bool isBusy,
        std::function<void()> onToggleExpanded, std::function<void()> onUndo, QWidget *parent = nullptr);

    void bind(const CleanCore::JournalEntry &entry, bool isExpanded, bool isBusy,
        std::function<void()> onToggleExpanded, std::function<void()> onUndo);
    // Only the busy flag changed (a scan, a move or an undo started or ended).
    void setBusy(bool isBusy);

    const CleanCore::JournalEntry &entry() const { return m_entry; }
    bool isExpanded() const { return m_isExpanded; }
    bool isBusy() const { return m_isBusy; }

    // The card's height for an entry of this many items, open or closed; it does not depend on the width.
    static int heightFor(qsizetype itemCount, bool isExpanded);

    // The open item list (empty while the card is closed); its rows are JournalItemRows.
    VirtualList *itemList() const { return m_itemList; }

    StyledButton *toggleButton() const { return m_toggle; }
    StyledButton *undoButton() const { return m_undo; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct HeaderParts {
        QWidget *header = nullptr;
        SymbolTile *kindTile = nullptr;
        ThemedLabel *title = nullptr;
        TagView *restoredTag = nullptr;
        ThemedLabel *detail = nullptr;
        StyledButton *toggle = nullptr;
        StyledButton *undo = nullptr;
    };
    // The header row and its parts, owned by `parent` (none: the caller owns the header).
    static HeaderParts makeHeader(QWidget *parent);
    static int headerHeight();
    int itemTop() const;
    void applyEntry();
    void applyBusy();
    void layoutChildren();

    CleanCore::JournalEntry m_entry;
    bool m_isExpanded;
    bool m_isBusy;
    std::function<void()> m_onToggleExpanded;
    std::function<void()> m_onUndo;

    QWidget *m_header;
    SymbolTile *m_kindTile;
    ThemedLabel *m_title;
    TagView *m_restoredTag;
    ThemedLabel *m_detail;
    StyledButton *m_toggle;
    StyledButton *m_undo;
    DividerLine *m_divider;
    VirtualList *m_itemList;
};

} // namespace Pellistrander
