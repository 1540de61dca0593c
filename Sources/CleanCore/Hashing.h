#pragma once

#include "CancellationToken.h"
#include "Platform/FileIdentity.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

namespace CleanCore {

class HashSource;

using Sha256Digest = std::array<unsigned char, 32>;

// SHA-256 of whole files, read sequentially in 1 MiB chunks. One hasher keeps its read buffer and
// digest context for any number of files, so a scan allocates them once. Not thread-safe: use one
// hasher per thread.
class FileHasher {
public:
    static constexpr qint64 chunkSize = 1024 * 1024;
    // On a cached file a thread per file saves about what it costs at 2 MiB; from 4 MiB on it wins.
    static constexpr qint64 defaultOverlapMinimumSize = 4 * chunkSize;

    FileHasher();
    ~FileHasher();
    FileHasher(const FileHasher &) = delete;
    FileHasher &operator=(const FileHasher &) = delete;
    FileHasher(FileHasher &&) noexcept;
    FileHasher &operator=(FileHasher &&) noexcept;

    // The digest as 64 lowercase hexadecimal digits. Throws FileError when the file cannot be opened
    // (then nothing is read) or a read fails (after the file is closed); throws CancellationError when
    // the token is cancelled before the first read or after any chunk.
    QString sha256Hex(const QString &path, const StopToken &token = {});
    // The same, and *identity tells which file was read: the one a later move must find there. The file
    // is opened without following a symbolic link anywhere on the path (one on the way: ELOOP).
    QString sha256Hex(const QString &path, FileIdentity *identity, const StopToken &token = {});

    // Called after each non-empty chunk is added, with the bytes hashed so far, just before the
    // cancellation test. For progress and tests; empty by default.
    void setChunkObserver(std::function<void(qint64 bytesHashed)> observer);

    // Files of at least this size (by fstat when opened) are read one chunk ahead on a second thread,
    // joined before sha256Hex returns, so the copy out of the page cache overlaps the digest; chunks,
    // observer calls, errors and cancellation stay those of the plain read. Worth it only where the
    // hasher has a core to spare: the hashing pool's workers turn it off with std::nullopt.
    void setOverlapMinimumSize(std::optional<qint64> bytes);

    // The same for a file opened already; the file is read from where it stands (its start).
    QString sha256Hex(HashSource &source, const StopToken &token = {});
    // The same digest as bytes: a search of many files keeps no text per file.
    Sha256Digest sha256(HashSource &source, const StopToken &token = {});

private:
    // Both add the file's chunks to the digest and return 0, or the errno of a failed read.
    int hashInOrder(HashSource &source, const StopToken &token, qint64 hashed);
    int hashOverlapped(HashSource &source, const StopToken &token);
    // The observer's call and the cancellation test after each chunk.
    void chunkAdded(qint64 hashed, const StopToken &token);

    struct State;
    std::unique_ptr<State> m_state;
    std::function<void(qint64)> m_chunkObserver;
    std::optional<qint64> m_overlapMinimumSize = defaultOverlapMinimumSize;
};

// A file opened for hashing: O_NONBLOCK (a FIFO put in its place cannot stall the open) and O_NOATIME
// where allowed, checked with fstat to be a regular file (a folder is let through: its read fails with
// EISDIR like any unreadable file). Owns its descriptor.
class HashSource {
public:
    // With Links::refuse a symbolic link at the path itself is not followed (the open fails).
    enum class Links { follow, refuse };
    // Throws FileError when the file cannot be opened or is neither a regular file nor a folder.
    explicit HashSource(const QString &path, Links links = Links::follow);
    // The entry `name` of the open folder, never through a link there; path is how errors name it.
    HashSource(int folder, const QByteArray &name, const QString &path);

    int descriptor() const { return m_fd.get(); }
    const QString &path() const { return m_path; }
    qint64 size() const { return m_size; }
    quint64 device() const { return m_identity.device; }
    // The file that was opened: the one a later move must find at the path.
    FileIdentity identity() const { return m_identity; }

    // Whether reading the start of the file now would wait for the disk (its first page is not in
    // the page cache); false for an empty file and when the kernel cannot tell (no RWF_NOWAIT).
    bool firstReadWouldWait() const;
    // Asks the kernel to read the file ahead (its head at once, the rest as it is read in order).
    void adviseReadAhead() const;
    // The same, only for a file large enough for advice to matter whose first read would wait.
    void adviseReadAheadIfWaiting() const;
    void close();

private:
    void checkOpened();

    UniqueFd m_fd;
    QString m_path;
    qint64 m_size = 0;
    FileIdentity m_identity;
};

// Opens files one after the other, each as an entry of its folder's descriptor, which is kept while the
// next file lies in the same folder: a search hands its files folder by folder, and the lookup of one
// name costs less than that of a whole path. A link at a file's own place is never followed (ELOOP);
// links in its folder's path are, as in HashSource(path). Not thread-safe: one opener per thread.
class HashSourceOpener {
public:
    // Throws FileError as HashSource does, naming `path`.
    HashSource open(const QString &path);

private:
    UniqueFd m_folder; // O_PATH
    QByteArray m_folderPath;
};

namespace FileHashing {

// One-off form of FileHasher::sha256Hex, e.g. to check a single file again just before a move.
QString sha256Hex(const QString &path, const StopToken &token = {});
// One-off form of FileHasher::sha256Hex with the identity of the file read.
QString sha256Hex(const QString &path, FileIdentity *identity, const StopToken &token = {});

} // namespace FileHashing

} // namespace CleanCore
