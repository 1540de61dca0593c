#include "Platform/LinuxFileManager.h"

#include "PathNames.h"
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

namespace {

// Whether the open folder (reached from `given`, the folder of the place an item goes back to) is the
// folder that the item's Trash record names. This program records where the folder lay, with no link
// on the way, so the held folder must lie exactly there. A record of another program may name the
// place through a link of its own: then, and only when that spelling differs from the given one, the
// record's folder is resolved as it stands.
bool isRecordedFolder(int folder, const QByteArray &recorded, const QByteArray &given)
{
    const QByteArray held = PosixFolders::pathOf(folder);
    if (held.isEmpty())
        return false;
    if (held == recorded)
        return true;
    if (recorded == given)
        return false;
    const UniqueFd linkFree(PosixFolders::openWithoutLinks(recorded, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (linkFree.valid() || errno != ELOOP)
        return false;
    const UniqueFd resolved(open(recorded.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return resolved.valid() && PosixFolders::pathOf(resolved.get()) == held;
}

} // namespace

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

FileResult<QString> LinuxFileManager::trashEntry(int folder, const QByteArray &folderPath,
    const QByteArray &name, const FileIdentity &expected, const QString &path)
{
    return Trash::trashEntry(folder, folderPath, name, expected, path);
}

FileResult<void> LinuxFileManager::moveItem(const QString &from, const QString &to)
{
    QByteArray source = PathBytes::encoded(from);
    QByteArray target = PathBytes::encoded(to);
    while (target.size() > 1 && target.endsWith('/'))
        target.chop(1);
    if (source.isEmpty() || target.isEmpty())
        return FileError(ENOENT, source.isEmpty() ? from : to);
    // A Trash name is free again once its item has left the Trash: what lies there now may be another
    // item, which must not be "put back" at this place.
    if (!Trash::recordMatchesOriginal(from, to))
        return FileError(ENOENT, from);
    const QByteArray targetName = PathNames::lastComponent(target);
    const QByteArray sourceName = PathNames::lastComponent(source);
    if (targetName.isEmpty() || sourceName.isEmpty())
        return FileError(EINVAL, targetName.isEmpty() ? to : from);

    // Both folders are opened once and the rename goes between the descriptors. The folder of `to` is
    // reached from its path (a link that was there all along is followed), and must be the folder the
    // item was moved from: a link or another folder put on that path since is ESTALE, never a restore
    // somewhere else.
    const UniqueFd sourceFolder(
        open(PathNames::parentPath(source).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!sourceFolder.valid())
        return FileError(errno, from);
    const UniqueFd targetFolder(
        open(PathNames::parentPath(target).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!targetFolder.valid())
        return FileError(errno, to);
    if (const std::optional<QByteArray> original = Trash::recordedOriginal(from)) {
        if (!isRecordedFolder(
                targetFolder.get(), PathNames::parentPath(*original), PathNames::parentPath(target)))
            return FileError(ESTALE, to);
    }
    if (const std::optional<quint64> inode = Trash::recordedFolderInode(from)) {
        struct stat status;
        if (fstat(targetFolder.get(), &status) != 0 || quint64(status.st_ino) != *inode)
            return FileError(ESTALE, to);
    }
    // RENAME_NOREPLACE: the kernel refuses an occupied target; a file system without it refuses the
    // rename (EINVAL) instead of silently replacing. EXDEV is reported, never turned into a copy.
    if (renameat2(sourceFolder.get(), sourceName.constData(), targetFolder.get(), targetName.constData(),
            RENAME_NOREPLACE)
        != 0) {
        const int code = errno;
        return FileError(code, code == EEXIST ? to : from);
    }
    Trash::removeRecordBeside(sourceFolder.get(), from);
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
