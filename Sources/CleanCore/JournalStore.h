#pragma once

#include "JournalRecording.h"
#include "JournalRecords.h"

#include <QString>

#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

namespace CleanCore {

// Why a journal operation failed; description() is the Russian text shown to the user after a prefix
// of the caller's. errorCode() is the system error (errno), 0 when the file's content could not be decoded.
class JournalError : public std::runtime_error {
public:
    JournalError(QString description, int errorCode);
    const QString &description() const { return m_description; }
    int errorCode() const { return m_errorCode; }

private:
    QString m_description;
    int m_errorCode;
};

// The only reader and writer of the journal file. Keeps nothing in memory: the file is the state.
// Every operation holds one non-recursive lock for its whole body and may be called from any thread.
// Every read-modify-write also holds an advisory flock on a lock file beside the journal, so that
// another process writing the same journal loses none of our entries, nor we its.
// All operations but the constructor, defaultStore() and fileURL() throw JournalError on failure;
// a journal that cannot be read is never overwritten (except by clear()).
// An append or an update passes the entries from the old file to the new one one at a time: it costs
// one read and one write of the file, and holds the old file's bytes but never the whole journal decoded.
//
// A running batch or undo writes to its own record beside the journal (JournalRecording), which costs
// the same whatever the journal's size, and folds it into the journal once, at its end (commit()).
// Records left by a writer that was cut off are folded in by the next write of any store, and by the
// next load(); load() shows what running records hold as well. Every write also removes the temporary
// files of writes that were cut off. journal.json keeps its format and is the one file other readers see.
class JournalStore {
public:
    explicit JournalStore(QString filePath);

    // ~/Library/Application Support/Tavio/journal.json under the given home folder; touches nothing on disk.
    static std::shared_ptr<JournalStore> defaultStore(const QString &homeDirectory);

    const QString &fileURL() const { return m_filePath; }

    // Newest first; a missing file is an empty journal.
    std::vector<JournalEntry> load() const;
    void append(const JournalEntry &entry);
    // Replaces the first entry with the same id; writes nothing when there is none.
    void update(const JournalEntry &entry);
    void clear();

    // The record of a batch or an undo that is about to start (the journal's folder is made if missing).
    std::unique_ptr<JournalRecording> startRecording();
    enum class Commit { batch, undo };
    // The end of a batch or an undo. A batch: its entry goes in front of the journal (in place of a copy
    // that a commit cut off left there). An undo: the journal's entry of that id gets the entry's stamps,
    // and when the journal no longer holds the entry (the file was renamed away or replaced), the entry
    // is written again, at the end. Then the recording (when given) is removed. A journal that cannot
    // be read is left as it is; the recording then stays for the caller to discard.
    void commit(const JournalEntry &entry, Commit kind, JournalRecording *recording);

    // The file's exact bytes for a list of entries (pretty-printed, keys sorted); exposed for tests.
    // Throws JournalError for a date that the file could not give back (one a day or more beyond the
    // years 1–9999 in UTC).
    static QByteArray encode(const std::vector<JournalEntry> &entries);
    // Throws JournalError when the bytes are not a valid journal.
    static std::vector<JournalEntry> decode(const QByteArray &bytes);

    // The largest journal file that is read (EFBIG beyond).
    static constexpr qint64 maxFileBytes = qint64(4) << 30;
    // How long a writer waits for another process's lock before it gives up (ETIMEDOUT).
    static constexpr int lockTimeoutMs = 10000;

private:
    class Output;

    class RecordScan;

    // The file's bytes; nothing when there is no file.
    std::optional<QByteArray> readUnlocked() const;
    // Writes the journal with the records' contents folded in, `prepend` in front, the first entry of
    // replace's id replaced and `missing` added at the end when no entry has its id. Nothing is written
    // when that changes nothing, nor without a file unless createWhenMissing. True when it wrote.
    bool rewriteUnlocked(const JournalRecording::Contents &changes, const JournalEntry *prepend,
        const std::optional<JournalEntry> &replace, const std::optional<JournalEntry> &missing,
        bool createWhenMissing) const;
    // Folds the records whose writers were cut off into the journal (the caller holds both locks).
    void foldCutOffUnlocked(const std::optional<FileIdentity> &own, JournalRecording::Contents changes,
        const std::optional<JournalEntry> &missing) const;

    const QString m_filePath;
    mutable std::mutex m_lock;
};

} // namespace CleanCore
