#pragma once

#include "Platform/FileManager.h"

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace CleanCore::PathSafety {

// Paths are absolute QString paths without a trailing "/" (except "/"). Every function reads the live
// file system on each call, caches nothing, never throws and may run on any thread at once; a
// file-system failure gives the fallback value named below.

// The current user's home folder ($HOME), standardised; read again on every call.
QString homeDirectory();

// "." and ".." components and repeated separators removed ("/.." gives "/"); links are not touched.
// A relative path is taken relative to the current folder. An empty path stays empty.
QString standardized(const QString &path);

// Standardised, symbolic links in the existing part of the path resolved, standardised again.
QString canonical(const QString &path);

// The item's canonical path equals the root's or lies below it; both are canonicalised on every call,
// so an item reached through a link is judged by where it really lies. The root "/" holds every path.
bool isSameOrInside(const QString &item, const QString &root);
// As isSameOrInside, but the root itself is not inside itself.
bool isInside(const QString &item, const QString &root);

// The system locations that are never touched, in the order they are tested: the nine of macOS, then
// the Linux folders of the same role.
const QStringList &protectedSystemLocations();
// The path is one of the protected locations or lies below one (after canonicalisation).
bool isProtectedSystemLocation(const QString &path);

// The machine's Applications folder, home + "/Applications" and the user's own Applications folder,
// in this order (the last two are normally the same folder).
QStringList applicationRootCandidates(const QString &home);
// The candidates that exist as folders, are not links themselves and are not in "/System", each once by
// canonical path, as canonical paths in candidate order; the folder and link tests go through the file
// manager given. Separate from the lookup so tests can stand in for the machine's folder.
QStringList acceptedApplicationRoots(
    const QStringList &candidates, const FileManager &fileManager = *FileManager::defaultManager());
// acceptedApplicationRoots(applicationRootCandidates(home)): looked up afresh on every call.
QStringList existingApplicationRoots(
    const QString &home, const FileManager &fileManager = *FileManager::defaultManager());

// Disk space of one regular file (the item itself, links not followed): the blocks it holds, so a sparse
// file counts less than its length; 0 for anything else.
qint64 allocatedBytesOfFile(
    const QString &path, const FileManager &fileManager = *FileManager::defaultManager());
// Disk space of a regular file, or of every regular file below a folder (hidden entries and package
// contents included, links never followed, unreadable entries passed over); 0 for a link, a missing path
// or anything else. The item and the walk are read through the file manager given.
qint64 allocatedSize(const QString &path, const FileManager &fileManager = *FileManager::defaultManager());

// The allocatedSize of each of several items, measured ahead on one thread per core while the caller
// takes them in their order: a scan measures hundreds of bundles or folders, most of them small. An item
// never taken may be measured all the same; nothing is measured after the object goes.
class AllocatedSizes {
public:
    AllocatedSizes(QStringList paths, const FileManager &fileManager);
    ~AllocatedSizes();
    AllocatedSizes(const AllocatedSizes &) = delete;
    AllocatedSizes &operator=(const AllocatedSizes &) = delete;

    // allocatedSize(paths[index]); waits until it is measured. Each index is taken once at most.
    qint64 take(qsizetype index);

private:
    struct Measured {
        qint64 size = 0;
        std::exception_ptr error;
    };
    void work();

    const QStringList m_paths;
    const FileManager &m_fileManager;
    std::mutex m_mutex;
    std::condition_variable m_measured;
    std::vector<std::optional<Measured>> m_sizes;
    qsizetype m_next = 0; // the first item no thread has taken
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

// The item itself is a symbolic link (not followed); false when it cannot be read.
bool isSymbolicLink(const QString &path, const FileManager &fileManager = *FileManager::defaultManager());
// Something exists at the path, links followed, and it is a folder.
bool isDirectory(const QString &path, const FileManager &fileManager = *FileManager::defaultManager());

} // namespace CleanCore::PathSafety
