#pragma once

// A file manager that runs a callback just before each move into the Trash and each move back out
// of it (and, when asked, just after each move back), then does the real work through another file manager:
// something happening on disk, or the program being stopped, in the middle of a batch or an undo.

#include "Platform/FileManager.h"

#include <functional>
#include <memory>

namespace CleanCore::Testing {

class InterruptingFileManager final : public FileManager {
public:
    InterruptingFileManager(std::shared_ptr<FileManager> inner, std::function<void()> beforeMove,
        std::function<void()> beforeTrash = nullptr, std::function<void()> afterMove = nullptr)
        : m_inner(std::move(inner))
        , m_beforeMove(std::move(beforeMove))
        , m_beforeTrash(std::move(beforeTrash))
        , m_afterMove(std::move(afterMove))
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
        if (m_beforeTrash)
            m_beforeTrash();
        return m_inner->trashItem(path, expected);
    }
    FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path) override
    {
        if (m_beforeTrash)
            m_beforeTrash();
        return m_inner->trashEntry(folder, folderPath, name, expected, path);
    }
    FileResult<void> moveItem(const QString &from, const QString &to) override
    {
        if (m_beforeMove)
            m_beforeMove();
        FileResult<void> result = m_inner->moveItem(from, to);
        if (m_afterMove)
            m_afterMove();
        return result;
    }
    FileResult<void> createDirectory(const QString &path, bool withIntermediates) override
    {
        return m_inner->createDirectory(path, withIntermediates);
    }

private:
    std::shared_ptr<FileManager> m_inner;
    std::function<void()> m_beforeMove;
    std::function<void()> m_beforeTrash;
    std::function<void()> m_afterMove;
};

} // namespace CleanCore::Testing
