#pragma once

#include "JournalRecords.h"

#include <QString>

#include <memory>
#include <mutex>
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
// All operations but the constructor, defaultStore() and fileURL() throw JournalError on failure;
// a journal that cannot be read is never overwritten (except by clear()).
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

    // The file's exact bytes for a list of entries (pretty-printed, keys sorted); exposed for tests.
    static QByteArray encode(const std::vector<JournalEntry> &entries);
    // Throws JournalError when the bytes are not a valid journal.
    static std::vector<JournalEntry> decode(const QByteArray &bytes);

private:
    std::vector<JournalEntry> readUnlocked() const;
    void saveUnlocked(const std::vector<JournalEntry> &entries);

    const QString m_filePath;
    mutable std::mutex m_lock;
};

} // namespace CleanCore
