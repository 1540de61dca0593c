#pragma once

#include "Platform/FileIdentity.h"
#include "Platform/FileResult.h"

#include <QString>

#include <optional>

namespace CleanCore {

// The freedesktop.org Trash, as file managers (GNOME Files, Dolphin) read it. An item goes to the Trash
// of its own file system: the home trash when it lies on the home trash's device, else the mount
// point's "$topdir/.Trash/$uid" (only if ".Trash" is a real folder with the sticky bit) or
// "$topdir/.Trash-$uid". Items are renamed, never copied. Thread-safe: the names are reserved with
// O_EXCL, so concurrent moves never share a name.
class Trash {
public:
    // $XDG_DATA_HOME/Trash when XDG_DATA_HOME is an absolute path, else ~/.local/share/Trash. Read from
    // the environment on every call; the folder may not exist yet.
    static QString homeTrashPath();

    // Moves the item (a link itself, never its target) to TRASH/files/NAME and returns that path. The
    // record info/NAME.trashinfo is created first (NAME, then "NAME.2", "NAME.3", ...) and removed again
    // if the move fails, so a failure leaves the item and the Trash as they were. Missing Trash folders
    // are created (mode 0700). The item's folder is opened without following any symbolic link and the
    // item is renamed relative to it; with `expected`, only when the entry is still that file. A link on
    // the way or another file in the item's place fails with ESTALE.
    static FileResult<QString> trashItem(const QString &path, const std::optional<FileIdentity> &expected);
    // The same for the entry `name` of an open folder, only while it is `expected` and the folder lies at
    // folderPath (else ESTALE); the record names that place. path is how errors name the item.
    static FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path);

    // The error of a volume's Trash that is not the user's own (a link, another owner, writable by
    // others, or files/ and info/ not so); the FileError's path is then that Trash. Never an errno value.
    static constexpr int untrustedTrashError = -1001;

    // Whether the item at TRASH/files/NAME is the one that came from `destination`: false only when its
    // record info/NAME.trashinfo names another original place. Once an item leaves the Trash (put back or
    // emptied by a file manager), its name is free and the next item trashed with the same name takes it.
    // No record, a record without a Path, or a path outside the files/ folder of a Trash: true.
    static bool recordMatchesOriginal(const QString &trashedPath, const QString &destination);
    // The original place that the record of TRASH/files/NAME names, as an absolute path; none without a
    // record or a Path in it, or for a path outside the files/ folder of a Trash. This program records
    // where the item's folder lay when it was moved, its links resolved.
    static std::optional<QByteArray> recordedOriginal(const QString &trashedPath);
    // The inode of the folder the item was moved from, as this program records it; none in a record
    // of another program.
    static std::optional<quint64> recordedFolderInode(const QString &trashedPath);

    // Whether the item lies directly in the files/ folder of a Trash this program puts items in: the home
    // Trash, or "$topdir/.Trash/$uid" (a real sticky ".Trash") or "$topdir/.Trash-$uid" at the mount
    // point of a file system. The folders' links are resolved first.
    static bool isItemInKnownTrash(const QString &trashedPath);

    // After an item at TRASH/files/NAME has been moved out, deletes its record info/NAME.trashinfo.
    // Does nothing (false) when the path is not directly inside the files/ folder of a Trash.
    static bool removeRecordOfTrashedItem(const QString &trashedPath);
    // The same, the record found beside filesFolder, the open files/ folder the item was moved out of.
    static bool removeRecordBeside(int filesFolder, const QString &trashedPath);
};

} // namespace CleanCore
