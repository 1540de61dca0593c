#pragma once

#include <JournalRecords.h>

#include <QWidget>

namespace Pellistrander {

class SymbolView;
class ThemedLabel;

// One moved item of a journal entry: its state symbol, name and original path (both on one line, shortened
// in the middle), its size and whether it is still in the Trash or when it was put back. No action, no
// state: the card rebinds a row to another item with setItem() while scrolling.
class JournalItemRow : public QWidget {
    Q_OBJECT
public:
    explicit JournalItemRow(const CleanCore::JournalItem &item, QWidget *parent = nullptr);

    const CleanCore::JournalItem &item() const { return m_item; }
    void setItem(const CleanCore::JournalItem &item);

    // Every row has this height: each of its texts takes exactly one line.
    static int rowHeight();

private:
    CleanCore::JournalItem m_item;
    SymbolView *m_status;
    ThemedLabel *m_name;
    ThemedLabel *m_path;
    ThemedLabel *m_size;
    ThemedLabel *m_statusText;
};

} // namespace Pellistrander
