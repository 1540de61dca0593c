/*
 * Reads a whole regular file into memory under a size bound. read() opens the path and hands the
 * descriptor to readDescriptor(), which settles type and size from fstat before it reads a byte.
 * Failures come back as a FileError carrying an errno value and the path.
 */
#include "RegularFile.h"

#include "Platform/PathBytes.h"
#include "UniqueFd.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore::RegularFile {

FileResult<QByteArray> readDescriptor(int fd, const QString &path, qint64 maxBytes)
{
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return FileError(errno, path);
    if (S_ISDIR(info.st_mode))
        return FileError(EISDIR, path);
    if (!S_ISREG(info.st_mode))
        return FileError(ESPIPE, path);
    if (info.st_size > maxBytes)
        return FileError(EFBIG, path);

    // One byte past the size from fstat, so that the end is seen in the same pass; a file that grows
    // meanwhile is read on up to the bound.
    QByteArray data(qsizetype(std::min<qint64>(info.st_size + 1, maxBytes + 1)), Qt::Uninitialized);
    qsizetype filled = 0;
    for (;;) {
        // A full buffer must grow before the next read: asking for zero bytes would return 0 and
        // look like the end. A size of 10 gives 11 bytes, so the spare one meets the end without
        // growing. With maxBytes 4 the buffer stops at 5, and a fifth byte means EFBIG.
        if (filled == data.size()) {
            if (filled > maxBytes)
                return FileError(EFBIG, path);
            data.resize(qsizetype(std::min<qint64>(qint64(data.size()) * 2, maxBytes + 1)));
        }
        const ssize_t got = ::read(fd, data.data() + filled, size_t(data.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return FileError(errno, path);
        }
        if (got == 0)
            break;
        filled += got;
    }
    data.truncate(filled);
    return data;
}

FileResult<QByteArray> read(const QString &path, qint64 maxBytes, Links links)
{
    if (path.isEmpty())
        return FileError(ENOENT, path);
    // O_NOCTTY keeps a terminal at this path from becoming the controlling one.
    int flags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    if (links == Links::refuse)
        flags |= O_NOFOLLOW;
    const UniqueFd fd(::open(PathBytes::encoded(path).constData(), flags));
    if (!fd.valid())
        return FileError(errno, path);
    return readDescriptor(fd.get(), path, maxBytes);
}

} // namespace CleanCore::RegularFile
