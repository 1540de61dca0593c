/*
 * Turns the result of a stat call into a ResourceValues, describing a symbolic link itself and not
 * its target. A caller that already holds a stat buffer uses fromStat or the cheaper
 * sizesFromStat, while read makes the call from a path. All three share fillSizes; fromStat and
 * read then go through valuesFromStat, which adds the package test and the modification date.
 */
#include "Platform/ResourceValues.h"

#include "Platform/PathBytes.h"

#include <cstring>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>

namespace CleanCore {

namespace {

// Folder extensions of bundles, which are shown and handled as a single item.
constexpr const char *kPackageExtensions[] = {
    "app",
    "appex",
    "bundle",
    "component",
    "framework",
    "kext",
    "mdimporter",
    "plugin",
    "prefpane",
    "qlgenerator",
    "saver",
    "systemextension",
    "xpc",
};

// `relative` is the folder's path relative to dirFd (or absolute with AT_FDCWD).
bool holdsInfoPlist(int dirFd, const char *relative)
{
    // Built on the stack: one fstatat per folder, no allocation.
    static constexpr char kSuffix[] = "/Contents/Info.plist";
    char path[4096];
    const size_t length = std::strlen(relative);
    // sizeof kSuffix is 21 with its terminating NUL, so a path of up to 4075 bytes fits; a longer
    // one counts as having no Info.plist.
    if (length + sizeof kSuffix > sizeof path)
        return false;
    std::memcpy(path, relative, length);
    std::memcpy(path + length, kSuffix, sizeof kSuffix);
    struct stat status;
    // Existence is enough: the flag applies to the last component only, so even a dangling link
    // named Info.plist counts.
    return fstatat(dirFd, path, &status, AT_SYMLINK_NOFOLLOW) == 0;
}

void fillSizes(ResourceValues &values, const struct stat &status, const char *name)
{
    values.isRegularFile = S_ISREG(status.st_mode);
    values.isDirectory = S_ISDIR(status.st_mode);
    values.isSymbolicLink = S_ISLNK(status.st_mode);
    values.isHidden = name[0] == '.';
    values.fileSize = status.st_size;
    // st_blocks counts 512-byte units whatever the file system's block size: 8 blocks give 4096
    // bytes. A sparse file can thus occupy less than fileSize.
    values.allocatedSize = qint64(status.st_blocks) * 512;
    values.linkCount = status.st_nlink;
    values.device = status.st_dev;
    values.inode = status.st_ino;
}

// `name` is the last path component; `dirFd` + `relative` reach the item itself.
ResourceValues valuesFromStat(const struct stat &status, const char *name, int dirFd, const char *relative)
{
    ResourceValues values;
    fillSizes(values, status, name);
    // The name is tested first, so a folder with a known extension costs no further system call.
    values.isPackage = values.isDirectory && name[0] != '\0'
        && (ResourceValues::hasPackageExtension(name) || holdsInfoPlist(dirFd, relative));
    values.contentModificationDate = QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + status.st_mtim.tv_nsec / 1000000, Qt::UTC);
    return values;
}

} // namespace

bool ResourceValues::hasPackageExtension(const char *name)
{
    const char *dot = std::strrchr(name, '.');
    // Neither ".app" nor "Foo." has an extension here, whereas "Foo.APP" matches "app".
    if (!dot || dot == name || dot[1] == '\0')
        return false;
    for (const char *extension : kPackageExtensions) {
        if (strcasecmp(dot + 1, extension) == 0)
            return true;
    }
    return false;
}

ResourceValues ResourceValues::fromStat(const struct stat &status, int dirFd, const char *name)
{
    return valuesFromStat(status, name, dirFd, name);
}

ResourceValues ResourceValues::sizesFromStat(const struct stat &status, const char *name)
{
    // isPackage and contentModificationDate keep their defaults, which spares the lookup inside
    // the folder.
    ResourceValues values;
    fillSizes(values, status, name);
    return values;
}

std::optional<ResourceValues> ResourceValues::read(const QString &path)
{
    const QByteArray encoded = PathBytes::encoded(path);
    if (encoded.isEmpty())
        return std::nullopt;
    struct stat status;
    if (fstatat(AT_FDCWD, encoded.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    // "/" has no last component: it is never hidden nor a package.
    const char *name = std::strrchr(encoded.constData(), '/');
    name = name ? name + 1 : encoded.constData();
    return valuesFromStat(status, name, AT_FDCWD, encoded.constData());
}

FileIdentity ResourceValues::identity() const
{
    // Other kinds, such as FIFOs, sockets and devices, all get type 0.
    const quint32 type = isSymbolicLink ? S_IFLNK : isDirectory ? S_IFDIR : isRegularFile ? S_IFREG : 0;
    return FileIdentity { device, inode, type };
}

} // namespace CleanCore
