#pragma once

#include "Platform/DirectoryEnumerator.h"
#include "Platform/FileEntry.h"
#include "Platform/FileIdentity.h"
#include "Platform/FileResult.h"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace CleanCore {

struct ListingOptions {
    bool skipsHiddenFiles = false;
};

// The file operations the engine needs, behind an interface so that tests can inject failures.
// Paths are absolute. Implementations are thread-safe; the engine shares one through std::shared_ptr.
class FileManager {
public:
    virtual ~FileManager() = default;

    // The shared Linux file manager.
    static std::shared_ptr<FileManager> defaultManager();

    // Something exists at the path, symbolic links followed (a broken link does not exist).
    bool fileExists(const QString &path) const { return fileExists(path, nullptr); }
    // The same; when it exists and isDirectory is given, tells whether it is (or a link leads to) a folder.
    virtual bool fileExists(const QString &path, bool *isDirectory) const = 0;

    // One lstat of the item itself (a link is not followed); none when it cannot be read.
    virtual std::optional<ResourceValues> resourceValues(const QString &path) const = 0;

    // The entries directly inside a folder (a link to a folder is followed), in no defined order, each
    // with one lstat's values. Fails when the folder cannot be opened or read, or is not a folder.
    virtual FileResult<std::vector<FileEntry>> contentsOfDirectory(
        const QString &path, ListingOptions options) const = 0;

    // A walk below the folder (the folder itself is not reported); nullptr when it cannot be opened.
    virtual std::unique_ptr<DirectoryEnumerator> enumerator(
        const QString &path, EnumerationOptions options, EnumerationErrorHandler errorHandler) const = 0;

    // Moves the item (a link itself, never its target) into the Trash of its file system and returns its
    // new path there. Never copies; on failure the item stays where it was. The folders on the path are
    // opened without following a symbolic link (give the canonical folder), and with `expected` the entry
    // must still be that file: a link on the way or another file in its place fails with ESTALE.
    virtual FileResult<QString> trashItem(const QString &path, const std::optional<FileIdentity> &expected)
        = 0;
    FileResult<QString> trashItem(const QString &path) { return trashItem(path, std::nullopt); }
    // The same for the entry `name` of a folder the caller holds open, renamed relative to that
    // descriptor and only while the entry is still `expected` (device, inode and type) and the folder
    // still lies at folderPath, where it lay when it was opened (PosixFolders::pathOf); else ESTALE.
    // path names the item in errors and to fakes; it is never looked up.
    virtual FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path)
        = 0;

    // Renames `from` to `to` in one step. Never replaces an existing item and never copies across file
    // systems (both are errors: EEXIST, EXDEV). An item moved out of a Trash loses its Trash record; one
    // whose record names another original place than `to` is not moved (ENOENT).
    virtual FileResult<void> moveItem(const QString &from, const QString &to) = 0;

    // Creates the folder with default permissions. With intermediates, missing parents are created too
    // and an existing folder is no error; without, the parent must exist and the folder must not.
    virtual FileResult<void> createDirectory(const QString &path, bool withIntermediates) = 0;
};

} // namespace CleanCore
