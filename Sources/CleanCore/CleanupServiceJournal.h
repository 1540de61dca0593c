#pragma once

#include "CleanupService.h"
#include "JournalStore.h"

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace CleanCore {

// The journal entry of a running batch or undo. Each change goes at once into the run's own record
// beside the journal (a kill loses only the item in flight), which is synced to the disk when the
// service's interval has passed or 200 changes wait; the journal file itself is written once, at
// finish(), whatever its size. A record that cannot be written is dropped, and finish() still writes
// the whole entry to the journal.
class CleanupService::JournalProgress {
public:
    // A batch: the entry is made, with a new id and the clock's date, at its first moved item.
    JournalProgress(CleanupService &service, QString title, CleanupKind kind);
    // An undo of an entry that the journal holds.
    JournalProgress(CleanupService &service, const JournalEntry &entry);
    ~JournalProgress();

    // A batch: the report's moved items so far; those not seen before join the entry.
    void moved(const std::vector<MovedItem> &moved);
    // An undo: the item at this position is about to be put back, to be stamped restoredAt; identity is
    // the item in the Trash. Should the undo be cut off, this tells the next one that the item is back.
    void restoring(size_t index, const std::optional<FileIdentity> &identity, const QDateTime &restoredAt);
    // An undo: the item at this position was put back at that moment.
    void stamped(size_t index, const QDateTime &restoredAt);

    // Writes the entry into the journal: a batch that moved nothing writes nothing; a batch's entry
    // missing from the journal is written again, and so is an undo's. Nothing when that succeeded,
    // otherwise the journal's error.
    std::optional<JournalError> finish();

private:
    enum class Change { moved, restoring, restored };
    void record(Change change, std::vector<JournalItem> items, const std::optional<FileIdentity> &identity);
    JournalEntry entry() const;

    CleanupService &m_service;
    const bool m_isUndo;
    QUuid m_id;
    QDateTime m_date;
    const QString m_title;
    const CleanupKind m_kind;
    std::vector<JournalItem> m_items;
    bool m_started = false;
    size_t m_seenMoved = 0;
    std::unique_ptr<JournalRecording> m_recording;
    bool m_recordingFailed = false;
    int m_unsynced = 0;
    std::chrono::steady_clock::time_point m_lastSync;
};

} // namespace CleanCore
