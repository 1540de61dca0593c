#pragma once

// A file manager that runs a callback just before each move into the Trash and each move back out
// of it (and, when asked, just after each move back), then does the real work through another file manager:
// something happening on disk, or the program being stopped, in the middle of a batch or an undo.

#include "ForwardingFileManager.h"

#include <functional>
#include <memory>

namespace CleanCore::Testing {

class InterruptingFileManager final : public ForwardingFileManager {
public:
    InterruptingFileManager(std::shared_ptr<FileManager> inner, std::function<void()> beforeMove,
        std::function<void()> beforeTrash = nullptr, std::function<void()> afterMove = nullptr)
        : ForwardingFileManager(std::move(inner))
        , m_beforeMove(std::move(beforeMove))
        , m_beforeTrash(std::move(beforeTrash))
        , m_afterMove(std::move(afterMove))
    { }
    using ForwardingFileManager::trashItem;
    FileResult<QString> trashItem(const QString &path, const std::optional<FileIdentity> &expected) override
    {
        if (m_beforeTrash)
            m_beforeTrash();
        return ForwardingFileManager::trashItem(path, expected);
    }
    FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path) override
    {
        if (m_beforeTrash)
            m_beforeTrash();
        return ForwardingFileManager::trashEntry(folder, folderPath, name, expected, path);
    }
    FileResult<void> moveItem(const QString &from, const QString &to) override
    {
        if (m_beforeMove)
            m_beforeMove();
        FileResult<void> result = ForwardingFileManager::moveItem(from, to);
        if (m_afterMove)
            m_afterMove();
        return result;
    }

private:
    std::function<void()> m_beforeMove;
    std::function<void()> m_beforeTrash;
    std::function<void()> m_afterMove;
};

} // namespace CleanCore::Testing
