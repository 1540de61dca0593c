#include "Hashing.h"

#include "FileError.h"
#include "Platform/PathBytes.h"
#include "Platform/PosixFolders.h"
#include "UniqueFd.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <sys/uio.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace CleanCore {

namespace {

// Read-ahead asked for a file that is not cached: enough for its first few chunks without flooding the
// cache. Below the kernel's own read-ahead window advice changes nothing, so small files are not probed.
constexpr off_t kReadAheadBytes = 8 * FileHasher::chunkSize;
constexpr qint64 kAdviceThreshold = 256 * 1024;
// A chunk is read 64 KiB at a time, each read digested while it is still in the core's own cache: as
// fast as whole-chunk reads (and as 128 KiB reads), and each pool worker holds a sixteenth of the memory.
constexpr size_t kReadSize = 64 * 1024;

// O_NONBLOCK so that a FIFO put in a file's place cannot stall the open; it changes nothing for
// regular files. O_NOATIME where allowed: the access time of an application's executable is its
// last-used date, and hashing it must not make it look recently opened.
// Without links, no symbolic link anywhere on the path is followed (ELOOP), so the file read is the one
// at that very place.
int openOnce(const QByteArray &nativePath, int flags, bool withoutLinks)
{
    return withoutLinks ? PosixFolders::openWithoutLinks(nativePath, flags)
                        : ::open(nativePath.constData(), flags);
}

int openForReading(const QByteArray &nativePath, bool withoutLinks = false)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    int fd = -1;
    do {
        fd = openOnce(nativePath, flags | O_NOATIME, withoutLinks);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EPERM) {
        do {
            fd = openOnce(nativePath, flags, withoutLinks);
        } while (fd < 0 && errno == EINTR);
    }
    return fd;
}

// The entry of an open folder itself: a link there is not followed (ELOOP).
int openEntryForReading(int folder, const QByteArray &name)
{
    const int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
    int fd = -1;
    do {
        fd = ::openat(folder, name.constData(), flags | O_NOATIME);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0 && errno == EPERM) {
        do {
            fd = ::openat(folder, name.constData(), flags);
        } while (fd < 0 && errno == EINTR);
    }
    return fd;
}

QString hexDigest(const Sha256Digest &digest)
{
    static const char kDigits[] = "0123456789abcdef";
    QString text(static_cast<qsizetype>(digest.size()) * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (const unsigned char byte : digest) {
        *out++ = QLatin1Char(kDigits[byte >> 4]);
        *out++ = QLatin1Char(kDigits[byte & 0x0f]);
    }
    return text;
}

[[noreturn]] void throwDigestFailure()
{
    throw std::runtime_error("SHA-256 computation failed");
}

} // namespace

struct FileHasher::State {
    State()
        : buffer(static_cast<unsigned char *>(std::aligned_alloc(4096, kReadSize)))
        , context(EVP_MD_CTX_new())
        , digest(EVP_MD_fetch(nullptr, "SHA256", nullptr))
    {
        if (!buffer || !context || !digest) {
            release();
            throw std::bad_alloc();
        }
    }
    ~State() { release(); }
    void release()
    {
        std::free(buffer);
        for (unsigned char *&chunk : chunks) {
            std::free(chunk);
            chunk = nullptr;
        }
        EVP_MD_CTX_free(context);
        EVP_MD_free(digest);
        buffer = nullptr;
        context = nullptr;
        digest = nullptr;
    }
    // The two whole-chunk buffers of overlapped reads, made at the first large file only.
    bool haveChunks()
    {
        for (unsigned char *&chunk : chunks) {
            if (!chunk)
                chunk = static_cast<unsigned char *>(std::aligned_alloc(4096, size_t(FileHasher::chunkSize)));
            if (!chunk)
                return false;
        }
        return true;
    }

    unsigned char *buffer;
    unsigned char *chunks[2] = { nullptr, nullptr };
    EVP_MD_CTX *context;
    EVP_MD *digest;
};

namespace {

// Reads up to one chunk in reads of at most `step` bytes, each into destination(bytes so far) and handed
// to take(data, size); returns the bytes read, 0 at the end of the file, -1 on a read error (errno set).
// With atEnd, a read shorter than asked that reaches expectedRest bytes ends the file: a regular file
// reads short only at its end, so the read that would return 0 is spared (most files of a search are
// small, and each system call counts). A file that reads short before its size (sysfs) is read on.
template <typename Destination, typename Take>
ssize_t readOneChunk(
    int fd, size_t step, Destination destination, Take take, qint64 expectedRest = 0, bool *atEnd = nullptr)
{
    size_t filled = 0;
    while (filled < size_t(FileHasher::chunkSize)) {
        unsigned char *to = destination(filled);
        const size_t asked = std::min(step, size_t(FileHasher::chunkSize) - filled);
        const ssize_t n = ::read(fd, to, asked);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        take(to, static_cast<size_t>(n));
        filled += static_cast<size_t>(n);
        if (atEnd && size_t(n) < asked && qint64(filled) >= expectedRest) {
            *atEnd = true;
            break;
        }
    }
    return static_cast<ssize_t>(filled);
}

// Adds up to one chunk of the file to the digest, each read as it arrives in one small buffer.
ssize_t hashChunk(int fd, unsigned char *buffer, EVP_MD_CTX *context, qint64 expectedRest, bool *atEnd)
{
    return readOneChunk(
        fd, kReadSize, [buffer](size_t) { return buffer; },
        [context](const unsigned char *data, size_t size) {
            if (EVP_DigestUpdate(context, data, size) != 1)
                throwDigestFailure();
        },
        expectedRest, atEnd);
}

// Fills a buffer with up to one chunk.
ssize_t readChunk(int fd, unsigned char *buffer)
{
    return readOneChunk(
        fd, size_t(FileHasher::chunkSize), [buffer](size_t filled) { return buffer + filled; },
        [](const unsigned char *, size_t) {});
}

// Reads a file in chunks on a thread of its own into two buffers in turn, the second chunk first: the
// first is in buffer 0 already. The destructor stops the reader and waits for it, so the descriptor may be
// closed right after.
class ChunkReadAhead {
public:
    struct Chunk {
        const unsigned char *data;
        ssize_t size; // as readChunk
        int error;
    };

    // Throws std::system_error when no thread can be started.
    ChunkReadAhead(int fd, unsigned char *const buffers[2], ssize_t firstSize)
        : m_fd(fd)
        , m_buffers { buffers[0], buffers[1] }
        , m_size { firstSize, 0 }
        , m_thread([this] { run(); })
    { }
    ~ChunkReadAhead()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_emptied.notify_one();
        m_thread.join();
    }
    ChunkReadAhead(const ChunkReadAhead &) = delete;
    ChunkReadAhead &operator=(const ChunkReadAhead &) = delete;

    // The next chunk in file order; it stays untouched until release().
    Chunk next()
    {
        std::unique_lock lock(m_mutex);
        m_filled.wait(lock, [this] { return m_full[m_taken]; });
        return Chunk { m_buffers[m_taken], m_size[m_taken], m_error[m_taken] };
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            m_full[m_taken] = false;
        }
        m_taken ^= 1;
        m_emptied.notify_one();
    }

private:
    void run()
    {
        for (unsigned slot = 1;; slot ^= 1) {
            {
                std::unique_lock lock(m_mutex);
                m_emptied.wait(lock, [&] { return m_stopping || !m_full[slot]; });
                if (m_stopping)
                    return;
            }
            const ssize_t n = readChunk(m_fd, m_buffers[slot]);
            const int error = n < 0 ? errno : 0;
            {
                std::lock_guard lock(m_mutex);
                m_size[slot] = n;
                m_error[slot] = error;
                m_full[slot] = true;
            }
            m_filled.notify_one();
            if (n <= 0)
                return;
        }
    }

    const int m_fd;
    unsigned char *const m_buffers[2];
    std::mutex m_mutex;
    std::condition_variable m_filled;
    std::condition_variable m_emptied;
    bool m_full[2] = { true, false };
    ssize_t m_size[2];
    int m_error[2] = { 0, 0 };
    bool m_stopping = false;
    unsigned m_taken = 0; // only the taking thread touches it
    std::thread m_thread; // last: started once everything it uses is set
};

} // namespace

FileHasher::FileHasher()
    : m_state(std::make_unique<State>())
{ }
FileHasher::~FileHasher() = default;
FileHasher::FileHasher(FileHasher &&) noexcept = default;
FileHasher &FileHasher::operator=(FileHasher &&) noexcept = default;

void FileHasher::setChunkObserver(std::function<void(qint64)> observer)
{
    m_chunkObserver = std::move(observer);
}

QString FileHasher::sha256Hex(const QString &path, const StopToken &token)
{
    return sha256Hex(path, nullptr, token);
}

QString FileHasher::sha256Hex(const QString &path, FileIdentity *identity, const StopToken &token)
{
    HashSource source(path, identity ? HashSource::Links::refuse : HashSource::Links::follow);
    if (identity)
        *identity = source.identity();
    source.adviseReadAheadIfWaiting();
    return sha256Hex(source, token);
}

void FileHasher::setOverlapMinimumSize(std::optional<qint64> bytes)
{
    m_overlapMinimumSize = bytes;
}

void FileHasher::chunkAdded(qint64 hashed, const StopToken &token)
{
    if (m_chunkObserver)
        m_chunkObserver(hashed);
    token.checkCancellation();
}

int FileHasher::hashInOrder(HashSource &source, const StopToken &token, qint64 hashed)
{
    State &state = *m_state;
    // Only a file with a size can end early: /proc gives 0 for files that hold plenty.
    const bool sized = source.size() > 0;
    for (;;) {
        bool atEnd = false;
        const ssize_t n = hashChunk(source.descriptor(), state.buffer, state.context, source.size() - hashed,
            sized ? &atEnd : nullptr);
        if (n < 0)
            return errno;
        if (n == 0)
            return 0;
        hashed += n;
        chunkAdded(hashed, token);
        if (atEnd)
            return 0;
    }
}

int FileHasher::hashOverlapped(HashSource &source, const StopToken &token)
{
    State &state = *m_state;
    if (!state.haveChunks())
        return hashInOrder(source, token, 0);
    // The first chunk is read here, so that the reader thread starts up while it is digested, not
    // before: a thread that has yet to start, or a core that has yet to wake, would keep the hasher waiting.
    const ssize_t first = readChunk(source.descriptor(), state.chunks[0]);
    if (first < 0)
        return errno;
    if (first == 0)
        return 0;
    std::optional<ChunkReadAhead> reader;
    try {
        reader.emplace(source.descriptor(), state.chunks, first);
    } catch (const std::system_error &) {
        // No thread to be had: the rest is read in order.
        if (EVP_DigestUpdate(state.context, state.chunks[0], static_cast<size_t>(first)) != 1)
            throwDigestFailure();
        chunkAdded(first, token);
        return hashInOrder(source, token, first);
    }
    qint64 hashed = 0;
    for (;;) {
        const ChunkReadAhead::Chunk chunk = reader->next();
        if (chunk.size < 0)
            return chunk.error;
        if (chunk.size == 0)
            return 0;
        if (EVP_DigestUpdate(state.context, chunk.data, static_cast<size_t>(chunk.size)) != 1)
            throwDigestFailure();
        reader->release();
        hashed += chunk.size;
        chunkAdded(hashed, token);
    }
}

QString FileHasher::sha256Hex(HashSource &source, const StopToken &token)
{
    return hexDigest(sha256(source, token));
}

Sha256Digest FileHasher::sha256(HashSource &source, const StopToken &token)
{
    State &state = *m_state;
    if (EVP_DigestInit_ex2(state.context, state.digest, nullptr) != 1)
        throwDigestFailure();

    token.checkCancellation();
    const bool overlapped = m_overlapMinimumSize && source.size() >= *m_overlapMinimumSize;
    // The read-ahead thread is joined by now, so the descriptor is closed before an error is raised.
    const int readError = overlapped ? hashOverlapped(source, token) : hashInOrder(source, token, 0);
    source.close();
    if (readError != 0)
        throw FileError(readError, source.path());

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state.context, digest, &length) != 1 || length != Sha256Digest().size())
        throwDigestFailure();
    Sha256Digest result;
    std::copy(digest, digest + length, result.begin());
    return result;
}

HashSource::HashSource(const QString &path, Links links)
    : m_fd(openForReading(PathBytes::encoded(path), links == Links::refuse))
    , m_path(path)
{
    if (!m_fd.valid())
        throw FileError(errno, path);
    checkOpened();
}

HashSource::HashSource(int folder, const QByteArray &name, const QString &path)
    : m_fd(openEntryForReading(folder, name))
    , m_path(path)
{
    if (!m_fd.valid())
        throw FileError(errno, path);
    checkOpened();
}

void HashSource::checkOpened()
{
    const QString &path = m_path;
    struct stat info { };
    if (::fstat(m_fd.get(), &info) != 0) {
        const int code = errno;
        close();
        throw FileError(code, path);
    }
    // A device or pipe has no fixed content to compare.
    if (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
        close();
        throw FileError(EINVAL, path);
    }
    m_size = info.st_size;
    m_identity = FileIdentity::fromStat(info);
}

void HashSource::close()
{
    // An error of close itself is ignored: the content has been read or the read already failed.
    m_fd.reset();
}

bool HashSource::firstReadWouldWait() const
{
    if (!m_fd.valid() || m_size <= 0)
        return false;
    char byte;
    struct iovec vector {
        &byte, 1
    };
    ssize_t n;
    do {
        n = ::preadv2(m_fd.get(), &vector, 1, 0, RWF_NOWAIT);
    } while (n < 0 && errno == EINTR);
    return n < 0 && errno == EAGAIN;
}

void HashSource::adviseReadAheadIfWaiting() const
{
    // Only a file the kernel would have to fetch is advised; on a warm cache advice is a wasted call.
    if (m_size > kAdviceThreshold && firstReadWouldWait())
        adviseReadAhead();
}

void HashSource::adviseReadAhead() const
{
    if (!m_fd.valid())
        return;
    // SEQUENTIAL widens the kernel's read-ahead for the rest; WILLNEED starts on the head now.
    ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(m_fd.get(), 0, std::min<off_t>(m_size, kReadAheadBytes), POSIX_FADV_WILLNEED);
}

HashSource HashSourceOpener::open(const QString &path)
{
    const QByteArray native = PathBytes::encoded(path);
    const qsizetype slash = native.lastIndexOf('/');
    if (slash < 0 || slash + 1 >= native.size())
        throw FileError(ENOENT, path);
    const QByteArrayView folder
        = slash == 0 ? QByteArrayView("/") : QByteArrayView(native.constData(), slash);
    if (!m_folder.valid() || folder != QByteArrayView(m_folderPath)) {
        m_folder.reset();
        m_folderPath = folder.toByteArray();
        int fd = -1;
        do {
            fd = ::open(m_folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0)
            throw FileError(errno, path);
        m_folder.reset(fd);
    }
    // The name is the end of the path's bytes, so it ends with their terminating zero.
    return HashSource(m_folder.get(),
        QByteArray::fromRawData(native.constData() + slash + 1, native.size() - slash - 1), path);
}

namespace FileHashing {

QString sha256Hex(const QString &path, const StopToken &token)
{
    FileHasher hasher;
    return hasher.sha256Hex(path, token);
}

QString sha256Hex(const QString &path, FileIdentity *identity, const StopToken &token)
{
    FileHasher hasher;
    return hasher.sha256Hex(path, identity, token);
}

} // namespace FileHashing

} // namespace CleanCore
