#pragma once

#include "CleanupService.h"
#include "JournalStore.h"

#include <chrono>
#include <optional>
#include <vector>

namespace CleanCore {

// The journal entry of a running batch or undo, written as it grows: at the first change, then when
// the service's interval has passed since the last write, and at finish(). Each write is one append
// (until the entry is in the journal) or one update, atomic as every write of the store.
class CleanupService::JournalProgress {
public:
    // A batch: the entry is made, with a new id and the clock's date, at its first moved item.
    JournalProgress(CleanupService &service, QString title, CleanupKind kind);
    // An undo: the entry is in the journal already, and every write updates it.
    JournalProgress(CleanupService &service, const JournalEntry &entry);

    // A batch: the report's moved items so far; those not seen before join the entry.
    void moved(const std::vector<MovedItem> &moved);
    // An undo: the item at this position was put back at that moment.
    void stamped(size_t index, const QDateTime &restoredAt);

    // The last write. A batch that moved nothing writes nothing; an undo always writes. Nothing when it
    // succeeded, otherwise the journal's error.
    std::optional<JournalError> finish();

private:
    void changed();
    std::optional<JournalError> write();

    CleanupService &m_service;
    QUuid m_id;
    QDateTime m_date;
    const QString m_title;
    const CleanupKind m_kind;
    std::vector<JournalItem> m_items;
    bool m_started = false;
    bool m_inJournal = false;
    size_t m_seenMoved = 0;
    std::chrono::steady_clock::time_point m_lastWrite;
};

} // namespace CleanCore
