#pragma once

#include "CancellationToken.h"
#include "DuplicateHashingPool.h"
#include "DuplicateRecords.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace CleanCore {

class FileManager;

// Receives every progress report of a search, synchronously on the searching thread; it must return
// quickly (queue the value elsewhere, never wait).
using DuplicateScanProgressHandler = std::function<void(const DuplicateScanProgress &)>;

// Finds groups of identical files below chosen folders: regular files are bucketed by exact size, only
// sizes that occur twice or more are read (SHA-256, each file once), and equal digests form groups.
// Holds no state between searches; one search per scan() call, on the calling thread.
class DuplicateScanner {
public:
    DuplicateScanner(std::shared_ptr<FileManager> fileManager, QString homeDirectory);

    // Used for the existence test of each chosen folder and for the walks.
    const std::shared_ptr<FileManager> &fileManager() const { return m_fileManager; }
    const QString &homeDirectory() const { return m_homeDirectory; }

    // How many threads hash the candidates. 0 (the default) is one per core; 1 hashes on the calling
    // thread. In a pool, files whose reading would wait for a rotational disk go to one reader per disk.
    // Every setting gives the same result and the same progress reports in the same order on the calling
    // thread.
    int hashingThreads() const { return m_hashingThreads; }
    void setHashingThreads(int threads) { m_hashingThreads = threads < 0 ? 0 : threads; }
    // How many threads read the folders, the calling one included; 0 (the default) is one per core.
    // Every setting gives the same result and the same progress reports.
    int walkThreads() const { return m_walkThreads; }
    void setWalkThreads(int threads) { m_walkThreads = threads < 0 ? 0 : threads; }
    // Decides for a pool which files go to their disk's reader; empty (the default) asks the system:
    // the disk says it rotates and the file's first page is not cached.
    void setReadWaitProbe(ReadWaitProbe probe) { m_readWaitProbe = std::move(probe); }

    // Searches the chosen folders. Folders that cannot be searched and items that cannot be read become
    // warnings; the only error thrown is CancellationError, after which no `finished` report is sent.
    DuplicateScanResult scan(const QStringList &roots, qint64 minSizeBytes, bool includeHidden,
        const DuplicateScanProgressHandler &progress = {}, const StopToken &stopToken = {}) const;

    // Folders whose contents are never looked at, by name alone: ".Trash", ".Trashes", ".Spotlight-V100",
    // ".fseventsd" (exact, letter case included) and a volume's Trash ".Trash-UID" (digits only). The home
    // Trash ($XDG_DATA_HOME/Trash) has an ordinary name; the walk knows it by its identity on disk.
    static bool isSkippedDirectory(const QString &path, const QString &home);

private:
    // The chosen folders made canonical, fewest components first (stable), without repeats and without
    // folders that lie inside an earlier one. These are the folders walked and the result's roots.
    static QStringList uniqueRoots(const QStringList &roots);

    std::shared_ptr<FileManager> m_fileManager;
    QString m_homeDirectory;
    int m_hashingThreads = 0;
    int m_walkThreads = 0;
    ReadWaitProbe m_readWaitProbe;
};

} // namespace CleanCore
