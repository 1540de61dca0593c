#include "JournalStore.h"

#include "JournalCodec.h"
#include "Platform/ErrorText.h"
#include "Platform/PathBytes.h"
#include "Platform/PosixFolders.h"
#include "RegularFile.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <chrono>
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

std::vector<JournalEntry> JournalStore::load() const
{
    std::lock_guard guard(m_lock);
    const std::optional<QByteArray> bytes = readUnlocked();
    return bytes ? decode(*bytes) : std::vector<JournalEntry>();
}

void JournalStore::append(const JournalEntry &entry)
{
    std::lock_guard guard(m_lock);
    JournalCodec::Writer writer;
    // Formed first: an entry that cannot be written touches nothing.
    writer.add(entry);
    makeFolder(m_filePath);
    const WriterLock lock(lockPath(m_filePath));
    if (lock.error())
        failSystem(lock.error());
    // Read first: a journal that cannot be read is left as it is, never replaced by this entry.
    const std::optional<QByteArray> old = readUnlocked();
    Output output(m_filePath);
    if (old) {
        JournalCodec::Reader reader(*old);
        while (const std::optional<JournalEntry> existing = reader.next()) {
            writer.add(*existing);
            if (writer.pendingBytes() >= kWriteChunk)
                output.write(writer.takeBytes());
        }
    }
    writer.finish();
    output.write(writer.takeBytes());
    output.commit();
}

void JournalStore::update(const JournalEntry &entry)
{
    std::lock_guard guard(m_lock);
    JournalCodec::Writer writer;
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
    const std::optional<QByteArray> old = readUnlocked();
    if (!old)
        return;
    Output output(m_filePath);
    JournalCodec::Reader reader(*old);
    bool replaced = false;
    while (const std::optional<JournalEntry> existing = reader.next()) {
        if (!replaced && existing->id() == entry.id()) {
            writer.add(entry);
            replaced = true;
        } else {
            writer.add(*existing);
        }
        if (writer.pendingBytes() >= kWriteChunk)
            output.write(writer.takeBytes());
    }
    // Without that entry the file is left as it was; the temporary goes with the output.
    if (!replaced)
        return;
    writer.finish();
    output.write(writer.takeBytes());
    output.commit();
}

void JournalStore::clear()
{
    std::lock_guard guard(m_lock);
    makeFolder(m_filePath);
    const WriterLock lock(lockPath(m_filePath));
    if (lock.error())
        failSystem(lock.error());
    JournalCodec::Writer writer;
    writer.finish();
    Output output(m_filePath);
    output.write(writer.takeBytes());
    output.commit();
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
