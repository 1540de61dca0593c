#include "Platform/Trash.h"

#include "PathNames.h"
#include "Platform/PathBytes.h"
#include "Platform/PosixFolders.h"
#include "RegularFile.h"
#include "UniqueFd.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

namespace {

constexpr char kInfoSuffix[] = ".trashinfo";
constexpr int kMaxCandidates = 100000;

struct TrashFolder {
    QByteArray rootPath; // as it will be reported
    QByteArray topDirectory; // the mount point for a per-volume trash; empty for the home trash
    UniqueFd files;
    UniqueFd info;
};

using PathNames::childPath;
using PathNames::lastComponent;
using PathNames::parentPath;

QByteArray realPath(const QByteArray &path)
{
    char *resolved = realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray result(resolved);
    std::free(resolved);
    return result;
}

QByteArray homeDirectory()
{
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty())
        return home;
    struct passwd record;
    struct passwd *found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &record, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir)
        return QByteArray(found->pw_dir);
    return QByteArray("/");
}

// The device of the path, or of its nearest existing ancestor when it does not exist yet.
bool deviceOfNearestExisting(QByteArray path, dev_t *device)
{
    for (;;) {
        struct stat status;
        if (stat(path.constData(), &status) == 0) {
            *device = status.st_dev;
            return true;
        }
        if (errno != ENOENT || path == "/")
            return false;
        path = parentPath(path);
    }
}

// Opens (creating it 0700 when missing) a real folder inside parentFd; a link in its place is refused.
// With mustBeOwned, the folder must belong to the current user and no one else may write in it, or
// another user could read, replace or plant what we put there: Trash::untrustedTrashError. Returns 0
// or errno.
int openOwnFolder(int parentFd, const char *name, bool mustBeOwned, UniqueFd *out)
{
    if (mkdirat(parentFd, name, 0700) != 0 && errno != EEXIST)
        return errno;
    UniqueFd folder(openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!folder.valid())
        return errno == ELOOP || errno == ENOTDIR ? (mustBeOwned ? Trash::untrustedTrashError : errno)
                                                  : errno;
    if (mustBeOwned) {
        struct stat status;
        if (fstat(folder.get(), &status) != 0)
            return errno;
        if (status.st_uid != getuid() || (status.st_mode & (S_IWGRP | S_IWOTH)))
            return Trash::untrustedTrashError;
    }
    *out = std::move(folder);
    return 0;
}

int openFilesAndInfo(int rootFd, TrashFolder *trash, bool mustBeOwned)
{
    if (const int code = openOwnFolder(rootFd, "files", mustBeOwned, &trash->files))
        return code;
    return openOwnFolder(rootFd, "info", mustBeOwned, &trash->info);
}

int openHomeTrash(TrashFolder *trash)
{
    const QByteArray root = PathBytes::encoded(Trash::homeTrashPath());
    if (const int code = PosixFolders::makeFolders(root, 0700))
        return code;
    // The home trash may be reached through a link the user made; the per-volume ones may not.
    const UniqueFd rootFd(open(root.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!rootFd.valid())
        return errno;
    trash->rootPath = root;
    trash->topDirectory.clear();
    return openFilesAndInfo(rootFd.get(), trash, false);
}

// top: the mount point, held open; topDirectory: its path, for the records.
int openVolumeTrash(const UniqueFd &top, const QByteArray &topDirectory, TrashFolder *trash)
{
    if (!top.valid() || topDirectory.isEmpty())
        return ENOENT;
    const QByteArray uid = QByteArray::number(qulonglong(getuid()));
    trash->topDirectory = topDirectory;

    // $topdir/.Trash/$uid, but only when an administrator made .Trash a real, sticky folder.
    struct stat status;
    if (fstatat(top.get(), ".Trash", &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)
        && (status.st_mode & S_ISVTX)) {
        const UniqueFd shared(openat(top.get(), ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        UniqueFd mine;
        if (shared.valid() && openOwnFolder(shared.get(), uid.constData(), true, &mine) == 0
            && openFilesAndInfo(mine.get(), trash, true) == 0) {
            trash->rootPath = childPath(childPath(topDirectory, ".Trash"), uid);
            return 0;
        }
    }

    const QByteArray name = ".Trash-" + uid;
    // Named in a refusal: the user is told which Trash is not theirs.
    trash->rootPath = childPath(topDirectory, name);
    UniqueFd mine;
    if (const int code = openOwnFolder(top.get(), name.constData(), true, &mine))
        return code;
    return openFilesAndInfo(mine.get(), trash, true);
}

// The highest folder above the open folder that is still on its device, reached by ".." from the
// descriptor, never by a path: its mount point, held open.
UniqueFd mountPointAbove(int folder)
{
    UniqueFd current(openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status;
    if (!current.valid() || fstat(current.get(), &status) != 0)
        return UniqueFd();
    for (;;) {
        UniqueFd parent(openat(current.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat parentStatus;
        if (!parent.valid() || fstat(parent.get(), &parentStatus) != 0 || parentStatus.st_dev != status.st_dev
            || parentStatus.st_ino == status.st_ino)
            return current;
        current = std::move(parent);
        status = parentStatus;
    }
}

// The highest folder above `folder` (a real path) that is still on `device`: its mount point.
QByteArray mountPointOf(QByteArray folder, dev_t device)
{
    while (folder != "/") {
        const QByteArray parent = parentPath(folder);
        struct stat status;
        if (stat(parent.constData(), &status) != 0 || status.st_dev != device)
            break;
        folder = parent;
    }
    return folder;
}

// Opens a folder for *at calls without following a symbolic link anywhere on its path. The caller gave
// the canonical folder, so a link on the way means the path changed since it was checked: ESTALE.
UniqueFd openFolderWithoutLinks(const QByteArray &folder, int *code)
{
    UniqueFd fd(PosixFolders::openWithoutLinks(folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd.valid())
        *code = errno == ELOOP ? ESTALE : errno;
    return fd;
}

// Percent-encoding of the Path key: every byte but unreserved characters and "/".
QByteArray encodedPath(const QByteArray &path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(path.size() * 3);
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z')
            || (byte >= '0' && byte <= '9') || byte == '-' || byte == '_' || byte == '.' || byte == '~'
            || byte == '/';
        if (plain) {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

QByteArray deletionDate()
{
    const time_t now = time(nullptr);
    struct tm local;
    localtime_r(&now, &local);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    return QByteArray(text);
}

// NAME, NAME.2, NAME.3, ...; shortened by bytes so that the record's name NAME.trashinfo still fits in
// a directory entry. The cut moves back to the start of a UTF-8 character only when one begins within
// the last three bytes: a name that is not UTF-8 is cut where it must be, never down to nothing.
QByteArray candidateName(const QByteArray &name, int number)
{
    const QByteArray suffix = number == 1 ? QByteArray() : '.' + QByteArray::number(number);
    const qsizetype room = NAME_MAX - qsizetype(sizeof kInfoSuffix - 1) - suffix.size();
    qsizetype length = name.size();
    if (length > room) {
        length = room;
        const auto isContinuation
            = [&](qsizetype at) { return (static_cast<unsigned char>(name.at(at)) & 0xC0) == 0x80; };
        qsizetype start = length;
        while (start > 1 && length - start < 3 && isContinuation(start))
            --start;
        if (start < length && !isContinuation(start) && static_cast<unsigned char>(name.at(start)) >= 0xC0)
            length = start;
    }
    return name.left(length) + suffix;
}

bool isSameOrInside(const QByteArray &path, const QByteArray &root)
{
    return path == root || path.startsWith(root.endsWith('/') ? root : root + '/');
}

// The Trash whose files/ folder directly holds the item, or empty. *relativeBase (when given) is where
// the relative Path values of its records start: the folder that holds the Trash, and for
// "$topdir/.Trash/$uid" the top folder.
QByteArray trashRootHolding(const QByteArray &item, QByteArray *relativeBase)
{
    const QByteArray name = lastComponent(item);
    const QByteArray files = parentPath(item);
    if (name.isEmpty() || lastComponent(files) != "files")
        return {};
    const QByteArray root = parentPath(files);
    const QByteArray rootName = lastComponent(root);
    const QByteArray uid = QByteArray::number(qulonglong(getuid()));
    const bool shared = rootName == uid && lastComponent(parentPath(root)) == ".Trash";
    bool isTrash = shared || rootName == ".Trash-" + uid;
    if (!isTrash) {
        const QByteArray realRoot = realPath(root);
        isTrash = !realRoot.isEmpty() && realRoot == realPath(PathBytes::encoded(Trash::homeTrashPath()));
    }
    if (!isTrash)
        return {};
    if (relativeBase)
        *relativeBase = shared ? parentPath(parentPath(root)) : parentPath(root);
    return root;
}

constexpr char kFolderInodeKey[] = "X-Tavio-FolderInode";

// The raw value of the first `key` of a record's [Trash Info] group. None when the record cannot be
// read or has no such key.
std::optional<QByteArray> recordValueIn(const QByteArray &recordFile, const QByteArray &key)
{
    const FileResult<QByteArray> record
        = RegularFile::read(PathBytes::decoded(recordFile), 65536, RegularFile::Links::refuse);
    if (!record)
        return std::nullopt;
    const QByteArray &text = record.value();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.isEmpty() || lines.first().trimmed() != "[Trash Info]")
        return std::nullopt;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines.at(i).trimmed();
        if (line.startsWith('['))
            break;
        const qsizetype equals = line.indexOf('=');
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return std::nullopt;
}

// The decoded Path value of a record.
std::optional<QByteArray> recordedPathIn(const QByteArray &recordFile)
{
    const std::optional<QByteArray> value = recordValueIn(recordFile, "Path");
    if (!value)
        return std::nullopt;
    return QByteArray::fromPercentEncoding(*value);
}

// Where a path leads: its folder's links resolved, the item itself not (it may not exist).
QByteArray placeOf(const QByteArray &path)
{
    const QByteArray folder = realPath(parentPath(path));
    return folder.isEmpty() ? path : childPath(folder, lastComponent(path));
}

} // namespace

QString Trash::homeTrashPath()
{
    const QByteArray dataHome = qgetenv("XDG_DATA_HOME");
    if (dataHome.startsWith('/'))
        return PathBytes::decoded(childPath(dataHome, "Trash"));
    return PathBytes::decoded(childPath(homeDirectory(), ".local/share/Trash"));
}

FileResult<QString> Trash::trashItem(const QString &path, const std::optional<FileIdentity> &expected)
{
    QByteArray item = PathBytes::encoded(path);
    while (item.size() > 1 && item.endsWith('/'))
        item.chop(1);
    if (!item.startsWith('/'))
        return FileError(EINVAL, path);
    const QByteArray name = lastComponent(item);
    if (name.isEmpty() || name == "." || name == "..")
        return FileError(EINVAL, path);

    // The folder is opened without following links and the item is judged and moved relative to it, so
    // a folder swapped for a link since the check cannot lead the move to another place.
    int openCode = 0;
    const UniqueFd parentFd = openFolderWithoutLinks(parentPath(item), &openCode);
    if (!parentFd.valid())
        return FileError(openCode, path);
    std::optional<FileIdentity> identity = expected;
    if (!identity) {
        identity = FileIdentity::at(parentFd.get(), name);
        if (!identity)
            return FileError(errno, path);
    }
    return trashEntry(parentFd.get(), PosixFolders::pathOf(parentFd.get()), name, *identity, path);
}

FileResult<QString> Trash::trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
    const FileIdentity &expected, const QString &path)
{
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/'))
        return FileError(EINVAL, path);
    struct stat itemStatus;
    if (fstatat(folder, name.constData(), &itemStatus, AT_SYMLINK_NOFOLLOW) != 0)
        return FileError(errno, path);
    if (!FileIdentity::fromStat(itemStatus).sameFile(expected))
        return FileError(ESTALE, path);
    struct stat parentStatus;
    if (fstat(folder, &parentStatus) != 0)
        return FileError(errno, path);
    if (parentStatus.st_dev != itemStatus.st_dev)
        return FileError(EBUSY, path); // a mount point cannot be moved
    // The held folder must still lie where it lay when it was opened: one renamed away (and maybe
    // replaced) since is not where the item was listed. The record names that one place.
    const QByteArray parent = PosixFolders::pathOf(folder);
    if (parent.isEmpty() || parent != folderPath)
        return FileError(ESTALE, path);
    const QByteArray item = childPath(parent, name);

    TrashFolder trash;
    dev_t homeDevice = 0;
    const bool onHomeDevice = deviceOfNearestExisting(PathBytes::encoded(homeTrashPath()), &homeDevice)
        && homeDevice == itemStatus.st_dev;
    int trashCode = 0;
    if (onHomeDevice) {
        trashCode = openHomeTrash(&trash);
    } else {
        const UniqueFd top = mountPointAbove(folder);
        trashCode
            = openVolumeTrash(top, top.valid() ? PosixFolders::pathOf(top.get()) : QByteArray(), &trash);
    }
    if (trashCode)
        return FileError(
            trashCode, trashCode == untrustedTrashError ? PathBytes::decoded(trash.rootPath) : path);

    // Something already in this Trash (or the Trash itself) stays where it is.
    const QByteArray realRoot = realPath(trash.rootPath);
    if (realRoot.isEmpty() || isSameOrInside(item, realRoot))
        return FileError(EINVAL, path);

    // The home trash records absolute paths, a per-volume trash paths relative to its mount point.
    QByteArray recordedPath = item;
    if (!trash.topDirectory.isEmpty())
        recordedPath = item.mid(trash.topDirectory == "/" ? 1 : trash.topDirectory.size() + 1);
    // The folder's inode too: an undo puts the item back only into this folder, not into another one
    // renamed onto its path since. Other readers of the Trash ignore the key.
    const QByteArray record = "[Trash Info]\nPath=" + encodedPath(recordedPath)
        + "\nDeletionDate=" + deletionDate() + '\n' + kFolderInodeKey + '='
        + QByteArray::number(quint64(parentStatus.st_ino)) + '\n';

    for (int number = 1; number <= kMaxCandidates; ++number) {
        const QByteArray candidate = candidateName(name, number);
        const QByteArray infoName = candidate + kInfoSuffix;
        // The record is created first, with O_EXCL: whoever creates it owns the name.
        UniqueFd infoFd(openat(trash.info.get(), infoName.constData(),
            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (!infoFd.valid()) {
            if (errno == EEXIST)
                continue;
            return FileError(errno, path);
        }
        const auto release = [&] { unlinkat(trash.info.get(), infoName.constData(), 0); };
        const bool written = writeAll(infoFd.get(), record);
        const int writeCode = errno;
        if (!infoFd.close() || !written) {
            const int code = written ? errno : writeCode;
            release();
            return FileError(code, path);
        }
        // Renamed, never copied: a copy across devices could leave two half-items.
        if (renameat2(folder, name.constData(), trash.files.get(), candidate.constData(), RENAME_NOREPLACE)
            != 0) {
            const int code = errno;
            release();
            // files/NAME without a record, left by another program: keep it, try the next name.
            if (code == EEXIST)
                continue;
            return FileError(code, path);
        }
        // The name may have been given to another entry between the check and the rename (an exchange
        // of two names is one step for the other process): what came is looked at, and anything but the
        // expected file goes straight back. Only if its name was taken meanwhile does it stay, with its
        // record, where the user's file manager can put it back.
        if (const std::optional<FileIdentity> arrived = FileIdentity::at(trash.files.get(), candidate);
            !arrived || !arrived->sameFile(expected)) {
            if (renameat2(
                    trash.files.get(), candidate.constData(), folder, name.constData(), RENAME_NOREPLACE)
                == 0)
                release();
            return FileError(ESTALE, path);
        }
        return PathBytes::decoded(childPath(childPath(trash.rootPath, "files"), candidate));
    }
    return FileError(EEXIST, path);
}

std::optional<QByteArray> Trash::recordedOriginal(const QString &trashedPath)
{
    const QByteArray item = PathBytes::encoded(trashedPath);
    QByteArray base;
    const QByteArray root = trashRootHolding(item, &base);
    if (root.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> recorded
        = recordedPathIn(childPath(childPath(root, "info"), lastComponent(item) + kInfoSuffix));
    if (!recorded || recorded->isEmpty())
        return std::nullopt;
    return recorded->startsWith('/') ? *recorded : childPath(base, *recorded);
}

std::optional<quint64> Trash::recordedFolderInode(const QString &trashedPath)
{
    const QByteArray item = PathBytes::encoded(trashedPath);
    const QByteArray root = trashRootHolding(item, nullptr);
    if (root.isEmpty())
        return std::nullopt;
    const std::optional<QByteArray> value = recordValueIn(
        childPath(childPath(root, "info"), lastComponent(item) + kInfoSuffix), kFolderInodeKey);
    bool ok = false;
    const quint64 inode = value ? value->toULongLong(&ok) : 0;
    return ok ? std::optional(inode) : std::nullopt;
}

bool Trash::recordMatchesOriginal(const QString &trashedPath, const QString &destination)
{
    const std::optional<QByteArray> original = recordedOriginal(trashedPath);
    if (!original)
        return true;
    QByteArray target = PathBytes::encoded(destination);
    while (target.size() > 1 && target.endsWith('/'))
        target.chop(1);
    return *original == target || placeOf(*original) == placeOf(target);
}

bool Trash::isItemInKnownTrash(const QString &trashedPath)
{
    QByteArray item = PathBytes::encoded(trashedPath);
    while (item.size() > 1 && item.endsWith('/'))
        item.chop(1);
    if (!item.startsWith('/'))
        return false;
    const QByteArray name = lastComponent(item);
    if (name.isEmpty() || name == "." || name == "..")
        return false;
    // Judged where the folder really lies: a link to some folder named "files" proves nothing.
    const QByteArray files = realPath(parentPath(item));
    if (files.isEmpty() || lastComponent(files) != "files")
        return false;
    const QByteArray root = parentPath(files);
    const QByteArray homeRoot = realPath(PathBytes::encoded(homeTrashPath()));
    if (!homeRoot.isEmpty() && root == homeRoot)
        return true;

    // A volume's Trash counts only at the top of its own file system, where trashItem puts it.
    const auto isMountPoint = [](const QByteArray &folder) {
        struct stat status;
        return stat(folder.constData(), &status) == 0 && mountPointOf(folder, status.st_dev) == folder;
    };
    const QByteArray uid = QByteArray::number(qulonglong(getuid()));
    const QByteArray rootName = lastComponent(root);
    if (rootName == ".Trash-" + uid)
        return isMountPoint(parentPath(root));
    if (rootName == uid && lastComponent(parentPath(root)) == ".Trash") {
        const QByteArray shared = parentPath(root);
        struct stat status;
        return lstat(shared.constData(), &status) == 0 && S_ISDIR(status.st_mode)
            && (status.st_mode & S_ISVTX) && isMountPoint(parentPath(shared));
    }
    return false;
}

bool Trash::removeRecordOfTrashedItem(const QString &trashedPath)
{
    const QByteArray item = PathBytes::encoded(trashedPath);
    const QByteArray root = trashRootHolding(item, nullptr);
    if (root.isEmpty())
        return false;
    const QByteArray info = childPath(childPath(root, "info"), lastComponent(item) + kInfoSuffix);
    return unlink(info.constData()) == 0;
}

bool Trash::removeRecordBeside(int filesFolder, const QString &trashedPath)
{
    const QByteArray item = PathBytes::encoded(trashedPath);
    if (trashRootHolding(item, nullptr).isEmpty())
        return false;
    // The info/ folder beside the files/ folder the item left, not whatever the path leads to now.
    const UniqueFd root(openat(filesFolder, "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!root.valid())
        return false;
    const UniqueFd info(openat(root.get(), "info", O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!info.valid())
        return false;
    return unlinkat(info.get(), (lastComponent(item) + kInfoSuffix).constData(), 0) == 0;
}

} // namespace CleanCore
