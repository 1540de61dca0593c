/*
 * Declares the file manager that works on the real file system. Walks run on one thread or
 * several, as the options' thread count asks, and both trash calls go straight to Trash. A move
 * first checks the item's Trash record against the target, then renames between two open folders,
 * and removes the record only after the rename has succeeded.
 */
#pragma once

#include "Platform/FileManager.h"

namespace CleanCore {

// FileManager on POSIX calls; the Trash is Trash (freedesktop.org layout). Stateless and thread-safe.
class LinuxFileManager final : public FileManager {
public:
    using FileManager::fileExists;
    bool fileExists(const QString &path, bool *isDirectory) const override;
    std::optional<ResourceValues> resourceValues(const QString &path) const override;
    FileResult<std::vector<FileEntry>> contentsOfDirectory(
        const QString &path, ListingOptions options) const override;
    std::unique_ptr<DirectoryEnumerator> enumerator(
        const QString &path, EnumerationOptions options, EnumerationErrorHandler errorHandler) const override;
    using FileManager::trashItem;
    FileResult<QString> trashItem(const QString &path, const std::optional<FileIdentity> &expected) override;
    FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path) override;
    FileResult<void> moveItem(const QString &from, const QString &to) override;
    FileResult<void> createDirectory(const QString &path, bool withIntermediates) override;
};

} // namespace CleanCore
