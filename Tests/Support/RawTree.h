#pragma once

// Files handled by their bytes, for names that are not valid UTF-8: QFile and QDir would read them
// through a lossy decoding, and QDir only removes names that are valid UTF-8.

#include <Platform/PosixFolders.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

namespace TestSupport {

inline bool makeRawFolder(const QByteArray &path)
{
    return ::mkdir(path.constData(), 0755) == 0;
}

// Writes the file, making its missing folders first.
inline bool writeRaw(const QByteArray &path, const QByteArray &content)
{
    if (CleanCore::PosixFolders::makeFolders(path.left(path.lastIndexOf('/')), 0755) != 0)
        return false;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, content.constData(), size_t(content.size())) == content.size();
    return ::close(fd) == 0 && written;
}

// The file's content, or "<missing>" when it cannot be opened.
inline QByteArray readRaw(const QByteArray &path)
{
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "<missing>";
    QByteArray out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        out.append(buffer, n);
    ::close(fd);
    return out;
}

inline bool existsRaw(const QByteArray &path)
{
    struct stat status;
    return ::lstat(path.constData(), &status) == 0;
}

// What a lossy decoding makes of the bytes (U+FFFD for each bad one), in UTF-8: the name of the item a
// careless program would act on instead.
inline QByteArray lossyOf(const QByteArray &bytes)
{
    return QString::fromUtf8(bytes).toUtf8();
}

inline bool removeContentsRaw(const QByteArray &folder)
{
    const auto removeOne = [](const char *path, const struct stat *, int, struct FTW *where) {
        return where->level == 0 ? 0 : ::remove(path);
    };
    return ::nftw(folder.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

} // namespace TestSupport
