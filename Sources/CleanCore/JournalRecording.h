#pragma once

#include "JournalRecords.h"
#include "Platform/FileIdentity.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QUuid>

#include <optional>
#include <vector>

namespace CleanCore {

// The record of one running batch or undo: an append-only file ".journal.json.run-XXXXXX" beside the
// journal, flock'ed for as long as its writer lives, so that a record that nobody holds is one whose
// writer was cut off. Each add is in the file when it returns, so a killed process loses none of it;
// sync() makes the adds so far last through a power loss as well. Made by JournalStore::startRecording()
// and folded into the journal by JournalStore::commit(), or, after a crash, by the next store operation.
// All members throw JournalError on failure; after one, the record should be discarded.
class JournalRecording {
public:
    ~JournalRecording();
    JournalRecording(const JournalRecording &) = delete;
    JournalRecording &operator=(const JournalRecording &) = delete;

    // A batch: its entry with the items moved since the last add.
    void addMoved(const JournalEntry &fragment);
    // An undo: its entry with the one item about to be put back, already carrying the stamp it will get,
    // and the identity of what lies in the Trash. Should the undo be cut off after the move, the item
    // is known to be back by that identity at its original path.
    void addRestoring(const JournalEntry &fragment, const std::optional<FileIdentity> &identity);
    // An undo: its entry with the one item that was put back, stamped.
    void addRestored(const JournalEntry &fragment);
    void sync();
    // Removes the file: what it held is in the journal, or its loss has been reported.
    void discard();

    // What records say, gathered for folding into the journal: the batches (newest first) and the
    // stamps of undos (entry id, then item id).
    struct Contents {
        std::vector<JournalEntry> batches;
        QHash<QUuid, QHash<QUuid, QDateTime>> stamps;

        bool isEmpty() const { return batches.empty() && stamps.isEmpty(); }
        // Adds what a record's bytes say; a torn or damaged frame ends the record there. With cutOff,
        // an item that the undo was putting back counts as stamped when its Trash copy is gone and what
        // lies at its original path is the file that was moved.
        void add(const QByteArray &bytes, bool cutOff);
        // The batches in date order, newest first.
        void sortBatches();
        // Sets the stamps that the entry lacks; true when one was set.
        bool stamp(JournalEntry &entry) const;
    };

    static bool isRecordName(const char *name);
    // A temporary file of the journal's atomic write (".journal.json.XXXXXX").
    static bool isTemporaryName(const char *name);

private:
    friend class JournalStore;
    JournalRecording(UniqueFd folder, UniqueFd file, QByteArray name);
    void add(char tag, const JournalEntry &fragment, const std::optional<FileIdentity> &identity);

    UniqueFd m_folder;
    UniqueFd m_file;
    QByteArray m_name;
    bool m_removed = false;
};

} // namespace CleanCore
