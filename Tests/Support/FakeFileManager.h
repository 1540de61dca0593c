#pragma once

// A file manager for tests: it does the real work through another file manager (the Linux one by
// default) and fails on purpose where a test says so. Tests run as root, for whom permissions stop
// nothing, so unreadable folders and refused moves are made here.

#include "Platform/FileManager.h"
#include "Platform/LinuxFileManager.h"

#include <QDir>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSet>
#include <QStringList>

#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace CleanCore::Testing {

class FakeFileManager final : public FileManager {
public:
    explicit FakeFileManager(std::shared_ptr<FileManager> real = std::make_shared<LinuxFileManager>())
        : m_real(std::move(real))
    { }

    // The folder cannot be read: its listing fails, a walk reports it to the error handler (after
    // reporting the folder itself) and leaves out its contents, and a walk cannot start at it. A file
    // marked so is not reported by a walk; the handler gets its error instead.
    void makeUnreadable(const QString &path, int code = EACCES)
    {
        std::lock_guard lock(m_mutex);
        m_unreadable.insert(key(path), code);
    }
    // Listings, walks and resourceValues report the item without values, as if its lstat had failed.
    void hideValues(const QString &path)
    {
        std::lock_guard lock(m_mutex);
        m_hiddenValues.insert(key(path));
    }
    // The existence test answers this for the path instead of looking.
    void setExists(const QString &path, bool exists, bool isDirectory = false)
    {
        std::lock_guard lock(m_mutex);
        m_existence.insert(key(path), Existence { exists, isDirectory });
    }
    void failTrash(const QString &path, int code = EACCES)
    {
        std::lock_guard lock(m_mutex);
        m_trashFailures.insert(key(path), code);
    }
    // Runs inside trashItem before the real move, after every check of the caller: the place to change
    // the disk between the check and the move.
    void setBeforeTrash(std::function<void(const QString &path)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_beforeTrash = std::move(hook);
    }
    // Runs at the start of every existence test: the place to change the disk in the middle of a check.
    void setOnExistenceTest(std::function<void(const QString &path)> hook)
    {
        std::lock_guard lock(m_mutex);
        m_onExistenceTest = std::move(hook);
    }
    void failMove(const QString &from, int code = EACCES)
    {
        std::lock_guard lock(m_mutex);
        m_moveFailures.insert(key(from), code);
    }
    void failCreateDirectory(const QString &path, int code = EACCES)
    {
        std::lock_guard lock(m_mutex);
        m_createFailures.insert(key(path), code);
    }

    // Every path given to trashItem / every (from, to) given to moveItem, failed ones included, in order.
    QStringList trashRequests() const
    {
        std::lock_guard lock(m_mutex);
        return m_trashRequests;
    }
    QList<QPair<QString, QString>> moveRequests() const
    {
        std::lock_guard lock(m_mutex);
        return m_moveRequests;
    }

    using FileManager::fileExists;
    bool fileExists(const QString &path, bool *isDirectory) const override
    {
        std::function<void(const QString &)> onExistenceTest;
        {
            std::lock_guard lock(m_mutex);
            onExistenceTest = m_onExistenceTest;
        }
        if (onExistenceTest)
            onExistenceTest(path);
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_existence.constFind(key(path));
            if (found != m_existence.cend()) {
                if (found->exists && isDirectory)
                    *isDirectory = found->isDirectory;
                return found->exists;
            }
        }
        return m_real->fileExists(path, isDirectory);
    }

    std::optional<ResourceValues> resourceValues(const QString &path) const override
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_hiddenValues.contains(key(path)))
                return std::nullopt;
        }
        return m_real->resourceValues(path);
    }

    FileResult<std::vector<FileEntry>> contentsOfDirectory(
        const QString &path, ListingOptions options) const override
    {
        QSet<QString> hidden;
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_unreadable.constFind(key(path));
            if (found != m_unreadable.cend())
                return FileError(*found, path);
            hidden = m_hiddenValues;
        }
        FileResult<std::vector<FileEntry>> result = m_real->contentsOfDirectory(path, options);
        if (result) {
            for (FileEntry &entry : result.value()) {
                if (hidden.contains(key(entry.path)))
                    entry.values.reset();
            }
        }
        return result;
    }

    std::unique_ptr<DirectoryEnumerator> enumerator(
        const QString &path, EnumerationOptions options, EnumerationErrorHandler errorHandler) const override
    {
        QHash<QString, int> unreadable;
        QSet<QString> hidden;
        {
            std::lock_guard lock(m_mutex);
            if (m_unreadable.contains(key(path)))
                return nullptr;
            unreadable = m_unreadable;
            hidden = m_hiddenValues;
        }
        std::unique_ptr<DirectoryEnumerator> inner = m_real->enumerator(path, options, errorHandler);
        if (!inner)
            return nullptr;
        return std::make_unique<Enumerator>(
            std::move(inner), std::move(unreadable), std::move(hidden), std::move(errorHandler));
    }

    using FileManager::trashItem;
    FileResult<QString> trashItem(const QString &path, const std::optional<FileIdentity> &expected) override
    {
        if (std::optional<FileError> failure = beforeTrash(path))
            return *failure;
        return m_real->trashItem(path, expected);
    }

    FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path) override
    {
        if (std::optional<FileError> failure = beforeTrash(path))
            return *failure;
        return m_real->trashEntry(folder, folderPath, name, expected, path);
    }

    FileResult<void> moveItem(const QString &from, const QString &to) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_moveRequests.append({ from, to });
            const auto found = m_moveFailures.constFind(key(from));
            if (found != m_moveFailures.cend())
                return FileError(*found, from);
        }
        return m_real->moveItem(from, to);
    }

    FileResult<void> createDirectory(const QString &path, bool withIntermediates) override
    {
        {
            std::lock_guard lock(m_mutex);
            const auto found = m_createFailures.constFind(key(path));
            if (found != m_createFailures.cend())
                return FileError(*found, path);
        }
        return m_real->createDirectory(path, withIntermediates);
    }

private:
    struct Existence {
        bool exists;
        bool isDirectory;
    };

    static QString key(const QString &path) { return QDir::cleanPath(path); }

    // What every move to the Trash does first: records the request, then fails it as asked or runs the
    // hook. The hook runs outside the lock, so that it may call back into this file manager.
    std::optional<FileError> beforeTrash(const QString &path)
    {
        std::function<void(const QString &)> hook;
        {
            std::lock_guard lock(m_mutex);
            m_trashRequests.append(path);
            const auto found = m_trashFailures.constFind(key(path));
            if (found != m_trashFailures.cend())
                return FileError(*found, path);
            hook = m_beforeTrash;
        }
        if (hook)
            hook(path);
        return std::nullopt;
    }

    // Wraps the real walk and plays the injected failures in the order the real one would meet them.
    class Enumerator final : public DirectoryEnumerator {
    public:
        Enumerator(std::unique_ptr<DirectoryEnumerator> inner, QHash<QString, int> unreadable,
            QSet<QString> hidden, EnumerationErrorHandler handler)
            : m_inner(std::move(inner))
            , m_unreadable(std::move(unreadable))
            , m_hidden(std::move(hidden))
            , m_handler(std::move(handler))
        { }

        const FileEntry *nextEntry() override
        {
            if (m_finished)
                return nullptr;
            if (m_pendingError) {
                const FileError error = *m_pendingError;
                m_pendingError.reset();
                if (!goOn(error))
                    return finish();
            }
            for (;;) {
                const FileEntry *entry = m_inner->nextEntry();
                if (!entry)
                    return finish();
                const QString entryKey = key(entry->path);
                const auto unreadable = m_unreadable.constFind(entryKey);
                if (unreadable != m_unreadable.cend()) {
                    if (entry->values && entry->values->isDirectory) {
                        // Reported now; the failure to open it comes with the next call, unless skipped.
                        m_inner->skipDescendants();
                        m_pendingError = FileError(*unreadable, entry->path);
                        m_entry = *entry;
                        return &m_entry;
                    }
                    if (!goOn(FileError(*unreadable, entry->path)))
                        return finish();
                    continue;
                }
                if (m_hidden.contains(entryKey)) {
                    m_inner->skipDescendants();
                    m_entry = *entry;
                    m_entry.values.reset();
                    return &m_entry;
                }
                return entry;
            }
        }

        void skipDescendants() override
        {
            m_pendingError.reset();
            m_inner->skipDescendants();
        }

    private:
        bool goOn(const FileError &error) const { return !m_handler || m_handler(error); }
        const FileEntry *finish()
        {
            m_finished = true;
            return nullptr;
        }

        std::unique_ptr<DirectoryEnumerator> m_inner;
        QHash<QString, int> m_unreadable;
        QSet<QString> m_hidden;
        EnumerationErrorHandler m_handler;
        std::optional<FileError> m_pendingError;
        FileEntry m_entry;
        bool m_finished = false;
    };

    std::shared_ptr<FileManager> m_real;
    mutable std::mutex m_mutex;
    QHash<QString, int> m_unreadable;
    QSet<QString> m_hiddenValues;
    QHash<QString, Existence> m_existence;
    QHash<QString, int> m_trashFailures;
    QHash<QString, int> m_moveFailures;
    QHash<QString, int> m_createFailures;
    QStringList m_trashRequests;
    std::function<void(const QString &)> m_beforeTrash;
    std::function<void(const QString &)> m_onExistenceTest;
    QList<QPair<QString, QString>> m_moveRequests;
};

// A hook for setBeforeTrash or setOnExistenceTest that runs `action` once, the first time it is called
// for `path`.
inline std::function<void(const QString &path)> onceFor(QString path, std::function<void()> action)
{
    return [path = std::move(path), action = std::move(action), done = std::make_shared<bool>(false)](
               const QString &called) {
        if (*done || called != path)
            return;
        *done = true;
        action();
    };
}

} // namespace CleanCore::Testing
