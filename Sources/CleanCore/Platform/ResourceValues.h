#pragma once

#include "Platform/FileIdentity.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct stat;

namespace CleanCore {

// What one lstat of an item says about it (symbolic links are never followed), plus the package and
// hidden flags derived from its name and contents.
struct ResourceValues {
    bool isRegularFile = false;
    bool isDirectory = false; // a real folder; a link to a folder is a symbolic link, not a folder
    bool isSymbolicLink = false;
    // A folder shown as one item: a bundle extension (app, framework, bundle, plugin, ...) or
    // Contents/Info.plist inside.
    bool isPackage = false;
    bool isHidden = false; // the name begins with "."
    qint64 fileSize = 0; // logical length; meaningful for regular files
    qint64 allocatedSize = 0; // space on disk: st_blocks * 512
    QDateTime contentModificationDate; // UTC
    quint64 linkCount = 0;
    quint64 device = 0;
    quint64 inode = 0;

    // The item's device, inode and type (0 for a type other than file, folder and link).
    FileIdentity identity() const;

    // Values of the item at an absolute path; none when it cannot be read (missing, unreadable parent).
    static std::optional<ResourceValues> read(const QString &path);
    // Values from an lstat already made of the entry `name` inside the open folder `dirFd`.
    static ResourceValues fromStat(const struct stat &status, int dirFd, const char *name);
    // Only type, sizes, link count, device and inode (isPackage false, no date): for size walks.
    static ResourceValues sizesFromStat(const struct stat &status, const char *name);
    // Bundle extension test on a file name (UTF-8 bytes), letter case ignored.
    static bool hasPackageExtension(const char *name);
};

} // namespace CleanCore
