#pragma once

#include <JournalRecords.h>

#include <QWidget>

#include <functional>
#include <vector>

namespace Pellistrander {

class JournalItemRow;
class StyledButton;
class SymbolTile;
class TagView;
class ThemedLabel;
class DividerLine;

// One journal entry as a card of its own: the kind tile, the title (with "Возвращено" once every item is
// back), the date, count and size, the toggle that opens the item list and "Вернуть". It keeps no state:
// the screen passes the open and busy flags and the two actions, and rebinds the card with bind().
//
// An open entry may hold tens of thousands of items, so item rows exist only for the part of the item
// area inside the card's clipping ancestors (the list's viewport). The card follows its own moves and
// resizes; a screen that scrolls the card's parent instead calls updateVisibleRows().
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

    // Creates, rebinds or hides item rows so that the visible part of the item area is covered.
    void updateVisibleRows();
    // The item rows that exist now, shown or kept for reuse.
    const std::vector<JournalItemRow *> &itemRows() const { return m_rows; }

    StyledButton *toggleButton() const { return m_toggle; }
    StyledButton *undoButton() const { return m_undo; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void showEvent(QShowEvent *event) override;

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
    // The part of the card not cut off by its ancestors, in the card's coordinates.
    QRect visibleBand() const;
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

    std::vector<JournalItemRow *> m_rows;
    // The items the shown rows stand for: [m_firstRow, m_firstRow + m_shownRows).
    qsizetype m_firstRow = 0;
    qsizetype m_shownRows = 0;
    bool m_rowsStale = true;
};

} // namespace Pellistrander
