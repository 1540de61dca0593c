#pragma once

#include "CancellationToken.h"
#include "Platform/FileIdentity.h"

#include <QString>

#include <functional>
#include <memory>

namespace CleanCore {

// SHA-256 of whole files, read sequentially in 1 MiB chunks. One hasher keeps its read buffer and
// digest context for any number of files, so a scan allocates them once. Not thread-safe: use one
// hasher per thread.
class FileHasher {
public:
    static constexpr qint64 chunkSize = 1024 * 1024;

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

    // Asks the kernel to start reading the head of a file that will be hashed next, so its first
    // chunks are cached by the time the hasher gets there. Best effort: errors are ignored.
    static void startReadAhead(const QString &path);

private:
    struct State;
    std::unique_ptr<State> m_state;
    std::function<void(qint64)> m_chunkObserver;
};

namespace FileHashing {

// One-off form of FileHasher::sha256Hex, e.g. to check a single file again just before a move.
QString sha256Hex(const QString &path, const StopToken &token = {});
// One-off form of FileHasher::sha256Hex with the identity of the file read.
QString sha256Hex(const QString &path, FileIdentity *identity, const StopToken &token = {});

} // namespace FileHashing

} // namespace CleanCore
