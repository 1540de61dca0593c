#include "Hashing.h"

#include "FileError.h"
#include "Platform/PathBytes.h"
#include "UniqueFd.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace CleanCore {

namespace {

// Read-ahead asked for a file that is not cached: enough for its first few chunks without flooding the
// cache. Below the kernel's own read-ahead window advice changes nothing, so small files are not probed.
constexpr off_t kReadAheadBytes = 8 * FileHasher::chunkSize;
constexpr qint64 kAdviceThreshold = 256 * 1024;
// A chunk is read 256 KiB at a time, each read digested while it is still in the core's own cache: as
// fast as whole-chunk reads, and each pool worker holds a quarter of the memory.
constexpr size_t kReadSize = 256 * 1024;

// O_NONBLOCK so that a FIFO put in a file's place cannot stall the open; it changes nothing for
// regular files. O_NOATIME where allowed: the access time of an application's executable is its
// last-used date, and hashing it must not make it look recently opened.
// Without links, no symbolic link anywhere on the path is followed (ELOOP), so the file read is the one
// at that very place; kernels without openat2 check the last component only.
int openOnce(const QByteArray &nativePath, int flags, bool withoutLinks)
{
    if (withoutLinks) {
        struct open_how how { };
        how.flags = quint64(flags | O_NOFOLLOW);
        how.resolve = RESOLVE_NO_SYMLINKS;
        const long fd = ::syscall(SYS_openat2, AT_FDCWD, nativePath.constData(), &how, sizeof how);
        if (fd >= 0 || errno != ENOSYS)
            return int(fd);
        flags |= O_NOFOLLOW;
    }
    return ::open(nativePath.constData(), flags);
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

QString hexDigest(const unsigned char *digest, unsigned int length)
{
    static const char kDigits[] = "0123456789abcdef";
    QString text(static_cast<qsizetype>(length) * 2, Qt::Uninitialized);
    QChar *out = text.data();
    for (unsigned int i = 0; i < length; ++i) {
        *out++ = QLatin1Char(kDigits[digest[i] >> 4]);
        *out++ = QLatin1Char(kDigits[digest[i] & 0x0f]);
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
        EVP_MD_CTX_free(context);
        EVP_MD_free(digest);
        buffer = nullptr;
        context = nullptr;
        digest = nullptr;
    }

    unsigned char *buffer;
    EVP_MD_CTX *context;
    EVP_MD *digest;
};

namespace {

// Adds up to one chunk of the file to the digest; returns the bytes added, 0 at the end of the file, -1
// on a read error (errno set).
ssize_t hashChunk(int fd, unsigned char *buffer, EVP_MD_CTX *context)
{
    size_t added = 0;
    while (added < size_t(FileHasher::chunkSize)) {
        const ssize_t n = ::read(fd, buffer, std::min(kReadSize, size_t(FileHasher::chunkSize) - added));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        if (EVP_DigestUpdate(context, buffer, static_cast<size_t>(n)) != 1)
            throwDigestFailure();
        added += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(added);
}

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
    // Only a file the kernel would have to fetch is advised; on a warm cache advice is a wasted call.
    if (source.size() > kAdviceThreshold && source.firstReadWouldWait())
        source.adviseReadAhead();
    return sha256Hex(source, token);
}

QString FileHasher::sha256Hex(HashSource &source, const StopToken &token)
{
    State &state = *m_state;
    if (EVP_DigestInit_ex2(state.context, state.digest, nullptr) != 1)
        throwDigestFailure();

    token.checkCancellation();
    qint64 hashed = 0;
    for (;;) {
        const ssize_t n = hashChunk(source.descriptor(), state.buffer, state.context);
        if (n < 0) {
            const int code = errno;
            source.close();
            throw FileError(code, source.path());
        }
        if (n == 0)
            break;
        hashed += n;
        if (m_chunkObserver)
            m_chunkObserver(hashed);
        token.checkCancellation();
    }
    source.close();

    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(state.context, digest, &length) != 1)
        throwDigestFailure();
    return hexDigest(digest, length);
}

HashSource::HashSource(const QString &path, Links links)
    : m_fd(openForReading(PathBytes::encoded(path), links == Links::refuse))
    , m_path(path)
{
    if (!m_fd.valid())
        throw FileError(errno, path);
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
    m_identity = FileIdentity { quint64(info.st_dev), quint64(info.st_ino) };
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

void HashSource::adviseReadAhead() const
{
    if (!m_fd.valid())
        return;
    // SEQUENTIAL widens the kernel's read-ahead for the rest; WILLNEED starts on the head now.
    ::posix_fadvise(m_fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    ::posix_fadvise(m_fd.get(), 0, std::min<off_t>(m_size, kReadAheadBytes), POSIX_FADV_WILLNEED);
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
