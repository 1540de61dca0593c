#include "Platform/LinuxFileManager.h"

#include "Platform/PathBytes.h"
#include "Platform/PosixFolders.h"

#include "Platform/LinuxDirectoryEnumerator.h"
#include "Platform/ParallelDirectoryEnumerator.h"
#include "Platform/Trash.h"
#include "UniqueFd.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

bool LinuxFileManager::fileExists(const QString &path, bool *isDirectory) const
{
    const QByteArray encoded = PathBytes::encoded(path);
    struct stat status;
    if (encoded.isEmpty() || stat(encoded.constData(), &status) != 0)
        return false;
    if (isDirectory)
        *isDirectory = S_ISDIR(status.st_mode);
    return true;
}

std::optional<ResourceValues> LinuxFileManager::resourceValues(const QString &path) const
{
    return ResourceValues::read(path);
}

FileResult<std::vector<FileEntry>> LinuxFileManager::contentsOfDirectory(
    const QString &path, ListingOptions options) const
{
    const QByteArray encoded = PathBytes::encoded(path);
    const UniqueFd folder(open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.valid())
        return FileError(encoded.isEmpty() ? ENOENT : errno, path);
    const int fd = folder.get();

    std::vector<FileEntry> entries;
    const size_t bufferSize = 32 * 1024;
    const auto buffer = std::make_unique<char[]>(bufferSize);
    for (;;) {
        const long count = getdents64(fd, buffer.get(), bufferSize);
        if (count < 0)
            return FileError(errno, path);
        if (count == 0)
            break;
        for (long position = 0; position < count;) {
            const auto *record = reinterpret_cast<const struct dirent64 *>(buffer.get() + position);
            position += record->d_reclen;
            const char *name = record->d_name;
            if (name[0] == '.'
                && (options.skipsHiddenFiles || name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            FileEntry entry;
            entry.path = LinuxDirectoryEnumerator::childPath(path, name, std::strlen(name));
            struct stat status;
            if (fstatat(fd, name, &status, AT_SYMLINK_NOFOLLOW) == 0)
                entry.values = ResourceValues::fromStat(status, fd, name);
            entries.push_back(std::move(entry));
        }
    }
    return entries;
}

std::unique_ptr<DirectoryEnumerator> LinuxFileManager::enumerator(
    const QString &path, EnumerationOptions options, EnumerationErrorHandler errorHandler) const
{
    const QByteArray encoded = PathBytes::encoded(path);
    if (encoded.isEmpty())
        return nullptr;
    UniqueFd fd(open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        return nullptr;
    if (options.threads > 1) {
        return std::make_unique<ParallelDirectoryEnumerator>(
            std::move(fd), path, options, std::move(errorHandler), options.threads);
    }
    return std::make_unique<LinuxDirectoryEnumerator>(std::move(fd), path, options, std::move(errorHandler));
}

FileResult<QString> LinuxFileManager::trashItem(
    const QString &path, const std::optional<FileIdentity> &expected)
{
    return Trash::trashItem(path, expected);
}

FileResult<void> LinuxFileManager::moveItem(const QString &from, const QString &to)
{
    const QByteArray source = PathBytes::encoded(from);
    const QByteArray target = PathBytes::encoded(to);
    if (source.isEmpty() || target.isEmpty())
        return FileError(ENOENT, source.isEmpty() ? from : to);
    // A Trash name is free again once its item has left the Trash: what lies there now may be another
    // item, which must not be "put back" at this place.
    if (!Trash::recordMatchesOriginal(from, to))
        return FileError(ENOENT, from);
    // RENAME_NOREPLACE: the kernel refuses an occupied target; a file system without it refuses the
    // rename (EINVAL) instead of silently replacing. EXDEV is reported, never turned into a copy.
    if (renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) != 0) {
        const int code = errno;
        return FileError(code, code == EEXIST ? to : from);
    }
    Trash::removeRecordOfTrashedItem(from);
    return {};
}

FileResult<void> LinuxFileManager::createDirectory(const QString &path, bool withIntermediates)
{
    const QByteArray encoded = PathBytes::encoded(path);
    if (encoded.isEmpty())
        return FileError(ENOENT, path);
    if (!withIntermediates) {
        if (mkdir(encoded.constData(), 0777) != 0)
            return FileError(errno, path);
        return {};
    }
    if (const int code = PosixFolders::makeFolders(encoded, 0777))
        return FileError(code, path);
    return {};
}

} // namespace CleanCore
