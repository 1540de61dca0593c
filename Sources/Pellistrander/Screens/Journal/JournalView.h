#pragma once

#include <JournalRecords.h>

#include <QSet>
#include <QUuid>
#include <QWidget>

#include <vector>

namespace Pellistrander {

class AppModel;
class Card;
class MiniMetric;
class NoticeBanner;
class RefreshScheduler;
class SectionPage;
class VirtualList;

// The journal section: every batch moved to the Trash, newest first, summed up in four metrics, each
// with its items and "Вернуть". Built afresh by the root view each time its section comes on screen, so
// every entry starts closed; reads and changes state only through the model.
class JournalView : public QWidget {
    Q_OBJECT
public:
    explicit JournalView(AppModel &model, QWidget *parent = nullptr);

    // The entries whose item list is open. Identifiers of entries no longer in the journal may stay.
    const QSet<QUuid> &expandedEntries() const { return m_expandedEntries; }

    SectionPage *page() const { return m_page; }
    // One row per entry, each row a JournalEntryCard with the space to the next card below it.
    VirtualList *entryList() const { return m_entryList; }

private:
    QWidget *makeSummaryCard();
    bool isBusy() const;
    void toggleExpanded(const QUuid &id);
    void undo(const QUuid &id);

    void refresh();
    void showEntries();
    void updateSummary();

    AppModel &m_model;
    QSet<QUuid> m_expandedEntries;
    // The entries as the list shows them, taken from the model at the last refresh.
    std::vector<CleanCore::JournalEntry> m_entries;

    SectionPage *m_page;
    Card *m_summaryCard;
    MiniMetric *m_operations;
    MiniMetric *m_movedItems;
    MiniMetric *m_movedSize;
    MiniMetric *m_restoredItems;
    NoticeBanner *m_notice;
    VirtualList *m_entryList;
    Card *m_emptyCard;
    Card *m_loadingCard;

    RefreshScheduler *m_scheduler;
    bool m_entriesChanged = true;
    bool m_heightsChanged = false;
    bool m_busyChanged = false;
};

} // namespace Pellistrander
