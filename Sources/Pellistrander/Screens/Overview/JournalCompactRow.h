#pragma once

#include <JournalRecords.h>

#include <QWidget>

namespace Pellistrander {

class SymbolTile;
class ThemedLabel;

// One line of the overview's recent operations: the kind's symbol on a tile, the entry's title and
// moment, and at the right the number of its items and their total size (restored items included).
class JournalCompactRow : public QWidget {
    Q_OBJECT
public:
    explicit JournalCompactRow(const CleanCore::JournalEntry &entry, QWidget *parent = nullptr);

    SymbolTile *tile() const { return m_tile; }
    ThemedLabel *titleLabel() const { return m_title; }
    ThemedLabel *dateLabel() const { return m_date; }
    ThemedLabel *summaryLabel() const { return m_summary; }

    // "2 · 512 Б": the count carries no noun.
    static QString summary(const CleanCore::JournalEntry &entry);

private:
    SymbolTile *m_tile;
    ThemedLabel *m_title;
    ThemedLabel *m_date;
    ThemedLabel *m_summary;
};

} // namespace Pellistrander
