#include "JournalStore.h"

#include "JournalCodec.h"
#include "PathNames.h"
#include "Platform/ErrorText.h"
#include "Platform/PathBytes.h"
#include "Platform/PosixFolders.h"
#include "RegularFile.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <chrono>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace CleanCore {

namespace {

[[noreturn]] void failSystem(int error)
{
    throw JournalError(ErrorText::description(error), error);
}

// What is written is handed to the file in chunks of about this size.
constexpr qsizetype kWriteChunk = qsizetype(1) << 20;

// The advisory lock of one read-modify-write: flock on "journal.json.lock" beside the journal, so that
// writers in other processes take turns with ours. Released when the object goes.
class WriterLock {
public:
    // Nothing is created when the folder is missing; fails() then says ENOENT.
    explicit WriterLock(const QByteArray &path)
    {
        m_fd.reset(::open(
            path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644));
        if (!m_fd.valid()) {
            m_error = errno;
            return;
        }
        struct stat info { };
        if (::fstat(m_fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
            m_error = ESPIPE;
            return;
        }
        // Waits a bounded time, so that a stuck process cannot keep this store's lock held for ever.
        const auto deadline
            = std::chrono::steady_clock::now() + std::chrono::milliseconds(JournalStore::lockTimeoutMs);
        while (::flock(m_fd.get(), LOCK_EX | LOCK_NB) != 0) {
            if (errno == EINTR)
                continue;
            if (errno != EWOULDBLOCK) {
                m_error = errno;
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                m_error = ETIMEDOUT;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    int error() const { return m_error; }

private:
    UniqueFd m_fd;
    int m_error = 0;
};

QByteArray folderOf(const QString &journalPath)
{
    return PathBytes::encoded(QFileInfo(journalPath).absolutePath());
}

QByteArray lockPath(const QString &journalPath)
{
    return PathBytes::encoded(journalPath + QStringLiteral(".lock"));
}

void makeFolder(const QString &journalPath)
{
    if (const int code
        = PosixFolders::makeFolders(PathBytes::encoded(QFileInfo(journalPath).absolutePath()), 0777))
        failSystem(code);
}

} // namespace

// The new journal file: written to a temporary file beside the journal and renamed over it by
// commit(), so that a reader sees the old file or the new one whole. Removed unless committed.
class JournalStore::Output {
public:
    explicit Output(const QString &journalPath)
        : m_target(PathBytes::encoded(journalPath))
        , m_folder(PathBytes::encoded(QFileInfo(journalPath).absolutePath()))
        , m_temporary(m_folder + "/.journal.json.XXXXXX")
    {
        m_fd.reset(::mkostemp(m_temporary.data(), O_CLOEXEC));
        if (!m_fd.valid())
            failSystem(errno);
        ::fchmod(m_fd.get(), 0644);
    }
    ~Output()
    {
        m_fd.reset();
        if (!m_committed)
            ::unlink(m_temporary.constData());
    }
    Output(const Output &) = delete;
    Output &operator=(const Output &) = delete;

    void write(const QByteArray &bytes)
    {
        if (!writeAll(m_fd.get(), bytes))
            failSystem(errno);
    }
    void commit()
    {
        if (::fsync(m_fd.get()) != 0)
            failSystem(errno);
        if (!m_fd.close())
            failSystem(errno);
        if (::rename(m_temporary.constData(), m_target.constData()) != 0)
            failSystem(errno);
        m_committed = true;
        const UniqueFd dir(::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (dir.valid())
            ::fsync(dir.get());
    }

private:
    const QByteArray m_target;
    const QByteArray m_folder;
    QByteArray m_temporary;
    UniqueFd m_fd;
    bool m_committed = false;
};

JournalError::JournalError(QString description, int errorCode)
    : std::runtime_error(description.toStdString())
    , m_description(std::move(description))
    , m_errorCode(errorCode)
{ }

JournalStore::JournalStore(QString filePath)
    : m_filePath(std::move(filePath))
{ }

std::shared_ptr<JournalStore> JournalStore::defaultStore(const QString &homeDirectory)
{
    return std::make_shared<JournalStore>(
        QDir(homeDirectory).filePath(QStringLiteral("Library/Application Support/Tavio/journal.json")));
}

QByteArray JournalStore::encode(const std::vector<JournalEntry> &entries)
{
    JournalCodec::Writer writer;
    for (const JournalEntry &entry : entries)
        writer.add(entry);
    writer.finish();
    return writer.takeBytes();
}

std::vector<JournalEntry> JournalStore::decode(const QByteArray &bytes)
{
    JournalCodec::Reader reader(bytes);
    std::vector<JournalEntry> entries;
    while (std::optional<JournalEntry> entry = reader.next())
        entries.push_back(std::move(*entry));
    return entries;
}

// The records beside the journal, each opened without following a link and taken by its flock when
// its writer is gone (the record is cut off). Holding that flock, this scan alone may fold and remove it.
class JournalStore::RecordScan {
public:
    // With removeTemporaries (the caller holds the writer lock), the temporary files of cut-off writes
    // are removed: only regular files of our own temporary name, never through a link. `own` is the
    // caller's own record, left out.
    RecordScan(const QByteArray &folder, bool removeTemporaries, const std::optional<FileIdentity> &own)
    {
        m_folder.reset(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!m_folder.valid())
            return;
        DIR *listing = ::fdopendir(::dup(m_folder.get()));
        if (!listing)
            return;
        while (const dirent *entry = ::readdir(listing)) {
            const char *name = entry->d_name;
            if (removeTemporaries && JournalRecording::isTemporaryName(name)) {
                struct stat info { };
                if (::fstatat(m_folder.get(), name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode))
                    ::unlinkat(m_folder.get(), name, 0);
                continue;
            }
            if (!JournalRecording::isRecordName(name))
                continue;
            UniqueFd fd(
                ::openat(m_folder.get(), name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
            struct stat info { };
            if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
                continue;
            if (own && own->sameFile(FileIdentity::fromStat(info)))
                continue;
            const bool cutOff = ::flock(fd.get(), LOCK_EX | LOCK_NB) == 0;
            m_found.push_back({ QByteArray(name), std::move(fd), cutOff });
        }
        ::closedir(listing);
    }

    bool hasCutOff() const
    {
        for (const Found &found : m_found) {
            if (found.cutOff)
                return true;
        }
        return false;
    }

    // What the records say: those cut off, with their items in flight checked on disk, or every one.
    JournalRecording::Contents contents(bool cutOffOnly) const
    {
        JournalRecording::Contents contents;
        for (const Found &found : m_found) {
            if (cutOffOnly && !found.cutOff)
                continue;
            FileResult<QByteArray> bytes
                = RegularFile::readDescriptor(found.fd.get(), QString::fromUtf8(found.name), maxFileBytes);
            if (bytes)
                contents.add(bytes.value(), cutOffOnly);
        }
        return contents;
    }

    // After their contents are in the journal.
    void removeCutOff()
    {
        for (const Found &found : m_found) {
            if (found.cutOff)
                ::unlinkat(m_folder.get(), found.name.constData(), 0);
        }
    }

private:
    struct Found {
        QByteArray name;
        UniqueFd fd;
        bool cutOff = false;
    };
    UniqueFd m_folder;
    std::vector<Found> m_found;
};

std::vector<JournalEntry> JournalStore::load() const
{
    std::lock_guard guard(m_lock);
    const QByteArray folder = folderOf(m_filePath);
    bool cutOff = false;
    {
        const RecordScan probe(folder, false, std::nullopt);
        cutOff = probe.hasCutOff();
    }
    // What a batch or undo that was cut off left is folded in first, so that it stays once shown.
    if (cutOff) {
        const WriterLock lock(lockPath(m_filePath));
        if (!lock.error()) {
            try {
                foldCutOffUnlocked(std::nullopt, {}, std::nullopt);
            } catch (const JournalError &) {
                // Shown from the records below; an unreadable journal fails the read below as well.
            }
        }
    }
    const std::optional<QByteArray> bytes = readUnlocked();
    std::vector<JournalEntry> stored = bytes ? decode(*bytes) : std::vector<JournalEntry>();
    // A batch or undo that is running (or whose record could not be folded) shows what it has done so far.
    JournalRecording::Contents running = RecordScan(folder, false, std::nullopt).contents(false);
    if (running.isEmpty())
        return stored;
    running.sortBatches();
    std::vector<JournalEntry> entries = running.batches;
    for (JournalEntry &entry : stored) {
        bool shown = false;
        for (const JournalEntry &batch : running.batches)
            shown = shown || batch.id() == entry.id();
        if (shown)
            continue;
        running.stamp(entry);
        entries.push_back(std::move(entry));
    }
    return entries;
}

void JournalStore::append(const JournalEntry &entry)
{
    std::lock_guard guard(m_lock);
    // Formed first: an entry that cannot be written touches nothing.
    encode({ entry });
    makeFolder(m_filePath);
    const WriterLock lock(lockPath(m_filePath));
    if (lock.error())
        failSystem(lock.error());
    RecordScan scan(folderOf(m_filePath), true, std::nullopt);
    JournalRecording::Contents cutOff = scan.contents(true);
    cutOff.sortBatches();
    // Reads first: a journal that cannot be read is left as it is, never replaced by this entry.
    rewriteUnlocked(cutOff, &entry, std::nullopt, std::nullopt, true);
    scan.removeCutOff();
}

void JournalStore::update(const JournalEntry &entry)
{
    std::lock_guard guard(m_lock);
    // No journal: nothing to update, and nothing is created, not even the lock file.
    struct stat info { };
    if (::stat(PathBytes::encoded(m_filePath).constData(), &info) != 0
        && (errno == ENOENT || errno == ENOTDIR))
        return;
    const WriterLock lock(lockPath(m_filePath));
    if (lock.error() == ENOENT || lock.error() == ENOTDIR)
        return;
    if (lock.error())
        failSystem(lock.error());
    RecordScan scan(folderOf(m_filePath), true, std::nullopt);
    JournalRecording::Contents cutOff = scan.contents(true);
    cutOff.sortBatches();
    // Without that entry (and nothing cut off to fold) the file is left as it was.
    rewriteUnlocked(cutOff, nullptr, entry, std::nullopt, false);
    scan.removeCutOff();
}

void JournalStore::clear()
{
    std::lock_guard guard(m_lock);
    makeFolder(m_filePath);
    const WriterLock lock(lockPath(m_filePath));
    if (lock.error())
        failSystem(lock.error());
    RecordScan scan(folderOf(m_filePath), true, std::nullopt);
    JournalCodec::Writer writer;
    writer.finish();
    Output output(m_filePath);
    output.write(writer.takeBytes());
    output.commit();
    // Whatever the records of cut-off batches held goes with the rest of the journal.
    scan.removeCutOff();
}

std::unique_ptr<JournalRecording> JournalStore::startRecording()
{
    makeFolder(m_filePath);
    const QByteArray folderPath = folderOf(m_filePath);
    UniqueFd folder(::open(folderPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        failSystem(errno);
    // A scan may have taken a new record for a cut-off one between its creation and its flock, and
    // removed it: then the file is unlinked, and another is made.
    for (int attempt = 0; attempt < 16; ++attempt) {
        QByteArray path = folderPath + "/.journal.json.run-XXXXXX";
        UniqueFd file(::mkostemp(path.data(), O_CLOEXEC));
        if (!file.valid())
            failSystem(errno);
        while (::flock(file.get(), LOCK_EX) != 0) {
            if (errno != EINTR)
                failSystem(errno);
        }
        struct stat info { };
        if (::fstat(file.get(), &info) != 0)
            failSystem(errno);
        if (info.st_nlink == 0)
            continue;
        // The record's name lasts through a power loss as well as what is synced into it.
        ::fsync(folder.get());
        QByteArray name = PathNames::lastComponent(path);
        return std::unique_ptr<JournalRecording>(
            new JournalRecording(std::move(folder), std::move(file), std::move(name)));
    }
    failSystem(EAGAIN);
}

void JournalStore::commit(const JournalEntry &entry, Commit kind, JournalRecording *recording)
{
    std::lock_guard guard(m_lock);
    encode({ entry });
    makeFolder(m_filePath);
    const WriterLock lock(lockPath(m_filePath));
    if (lock.error())
        failSystem(lock.error());
    std::optional<FileIdentity> own;
    struct stat info { };
    if (recording && ::fstat(recording->m_file.get(), &info) == 0)
        own = FileIdentity::fromStat(info);
    JournalRecording::Contents changes;
    std::optional<JournalEntry> missing;
    if (kind == Commit::batch) {
        changes.batches.push_back(entry);
    } else {
        for (const JournalItem &item : entry.items()) {
            if (item.restoredAt())
                changes.stamps[entry.id()].insert(item.id(), *item.restoredAt());
        }
        missing = entry;
    }
    foldCutOffUnlocked(own, std::move(changes), missing);
    if (recording)
        recording->discard();
}

void JournalStore::foldCutOffUnlocked(const std::optional<FileIdentity> &own,
    JournalRecording::Contents changes, const std::optional<JournalEntry> &missing) const
{
    RecordScan scan(folderOf(m_filePath), true, own);
    const JournalRecording::Contents cutOff = scan.contents(true);
    for (const JournalEntry &batch : cutOff.batches)
        changes.batches.push_back(batch);
    for (auto entry = cutOff.stamps.constBegin(); entry != cutOff.stamps.constEnd(); ++entry) {
        for (auto item = entry->constBegin(); item != entry->constEnd(); ++item) {
            if (!changes.stamps.value(entry.key()).contains(item.key()))
                changes.stamps[entry.key()].insert(item.key(), *item);
        }
    }
    changes.sortBatches();
    rewriteUnlocked(changes, nullptr, std::nullopt, missing, true);
    scan.removeCutOff();
}

bool JournalStore::rewriteUnlocked(const JournalRecording::Contents &changes, const JournalEntry *prepend,
    const std::optional<JournalEntry> &replace, const std::optional<JournalEntry> &missing,
    bool createWhenMissing) const
{
    const std::optional<QByteArray> old = readUnlocked();
    if (!old && !createWhenMissing)
        return false;
    JournalCodec::Writer writer;
    Output output(m_filePath);
    bool changed = prepend || !changes.batches.empty();
    if (prepend)
        writer.add(*prepend);
    QSet<QUuid> batchIDs;
    for (const JournalEntry &batch : changes.batches) {
        JournalEntry stamped = batch;
        changes.stamp(stamped);
        writer.add(stamped);
        batchIDs.insert(batch.id());
    }
    bool replaced = false;
    bool found = false;
    if (old) {
        JournalCodec::Reader reader(*old);
        while (std::optional<JournalEntry> existing = reader.next()) {
            // A copy that a commit cut off left of a batch in front: the record's version stands.
            if (batchIDs.contains(existing->id())) {
                changed = true;
                continue;
            }
            if (replace && !replaced && existing->id() == replace->id()) {
                *existing = *replace;
                replaced = true;
                changed = true;
            }
            found = found || (missing && existing->id() == missing->id());
            changed = changes.stamp(*existing) || changed;
            writer.add(*existing);
            if (writer.pendingBytes() >= kWriteChunk)
                output.write(writer.takeBytes());
        }
    }
    if (missing && !found) {
        JournalEntry entry = *missing;
        changes.stamp(entry);
        writer.add(entry);
        changed = true;
    }
    // Nothing to change: the file is left as it was; the temporary goes with the output.
    if (!changed)
        return false;
    writer.finish();
    output.write(writer.takeBytes());
    output.commit();
    return true;
}

std::optional<QByteArray> JournalStore::readUnlocked() const
{
    // Opened without waiting and only as a regular file: a FIFO or a device in its place is a read error.
    FileResult<QByteArray> bytes = RegularFile::read(m_filePath, maxFileBytes);
    if (!bytes) {
        const int code = bytes.error().errorCode();
        if (code == ENOENT || code == ENOTDIR)
            return std::nullopt;
        failSystem(code);
    }
    return std::move(bytes).value();
}

} // namespace CleanCore
