/*
 * Passes the arguments of each override to one wrapped file manager and returns that manager's
 * result unchanged. A subclass overrides the calls it wants to alter and inherits the rest.
 */
#pragma once

// A file manager that hands every call to another one: the base of test file managers that change only
// a call or two.

#include "Platform/FileManager.h"

#include <memory>

namespace CleanCore::Testing {

class ForwardingFileManager : public FileManager {
public:
    // The inner manager must not be null: the overrides dereference it without a check.
    explicit ForwardingFileManager(std::shared_ptr<FileManager> inner)
        : m_inner(std::move(inner))
    { }

    using FileManager::fileExists;
    using FileManager::trashItem;
    bool fileExists(const QString &path, bool *isDirectory) const override
    {
        return m_inner->fileExists(path, isDirectory);
    }
    std::optional<ResourceValues> resourceValues(const QString &path) const override
    {
        return m_inner->resourceValues(path);
    }
    FileResult<std::vector<FileEntry>> contentsOfDirectory(
        const QString &path, ListingOptions options) const override
    {
        return m_inner->contentsOfDirectory(path, options);
    }
    std::unique_ptr<DirectoryEnumerator> enumerator(
        const QString &path, EnumerationOptions options, EnumerationErrorHandler handler) const override
    {
        return m_inner->enumerator(path, options, std::move(handler));
    }
    FileResult<QString> trashItem(const QString &path, const std::optional<FileIdentity> &expected) override
    {
        return m_inner->trashItem(path, expected);
    }
    FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path) override
    {
        // Goes straight to the inner trashEntry, not through this object's trashItem, so a
        // subclass that changes how items are trashed has to override both.
        return m_inner->trashEntry(folder, folderPath, name, expected, path);
    }
    FileResult<void> moveItem(const QString &from, const QString &to) override
    {
        return m_inner->moveItem(from, to);
    }
    FileResult<void> createDirectory(const QString &path, bool withIntermediates) override
    {
        return m_inner->createDirectory(path, withIntermediates);
    }

private:
    // Private, so a subclass reaches the inner manager through the base methods, such as
    // ForwardingFileManager::moveItem(from, to). Shared ownership keeps it alive as long as this
    // wrapper.
    std::shared_ptr<FileManager> m_inner;
};

} // namespace CleanCore::Testing
