#pragma once

#include "Platform/DirectoryEnumerator.h"
#include "UniqueFd.h"

#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace CleanCore {

// The walk of LinuxDirectoryEnumerator with folders read on several threads: each folder is read whole
// (getdents64, one fstatat per entry relative to its descriptor) by whichever thread takes it first, and
// the calling thread hands the entries out in exactly the depth-first order, with the same errors at the
// same places, as the one-thread walk. Folders are read ahead of the caller only as far as a bounded
// number of entries; one the caller reaches before any worker does is read on the caller's thread, so
// the walk never waits on a queue. Workers are started only once there are folders to share (a walk of
// a single folder starts none) and are joined by the destructor.
class ParallelDirectoryEnumerator final : public DirectoryEnumerator {
public:
    // rootFd is an open folder at rootPath; threads counts the calling thread (2 or more).
    ParallelDirectoryEnumerator(UniqueFd rootFd, QString rootPath, EnumerationOptions options,
        EnumerationErrorHandler errorHandler, int threads);
    ~ParallelDirectoryEnumerator() override;
    ParallelDirectoryEnumerator(const ParallelDirectoryEnumerator &) = delete;
    ParallelDirectoryEnumerator &operator=(const ParallelDirectoryEnumerator &) = delete;

    const FileEntry *nextEntry() override;
    void skipDescendants() override;

    struct Listing;

private:
    struct Frame {
        std::shared_ptr<Listing> listing;
        QString path;
        size_t position = 0;
    };

    // Reads the folder (opening it first), then queues its subfolders; called without the lock.
    void read(const std::shared_ptr<Listing> &listing);
    void work();
    // Starts one more worker when folders wait and every worker is busy.
    void startWorkerIfUseful();
    // Waits until the listing is read, reading it here when no worker has taken it.
    void await(const std::shared_ptr<Listing> &listing);
    void abandon(Listing &listing);
    void release(size_t items);
    bool shouldGoOn(int code, const QString &path) const;
    void finish();

    EnumerationOptions m_options;
    EnumerationErrorHandler m_errorHandler;
    const int m_maxWorkers;

    std::atomic<int> m_heldFolders = 0; // outlives the listings, which count themselves in it
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_listingDone;
    // A heap of folders to read, the first in the walk's order on top; folders the caller read itself or
    // let go stay in it until they come out.
    std::vector<std::shared_ptr<Listing>> m_queue;
    size_t m_ahead = 0; // entries read and not yet handed out
    int m_idleWorkers = 0;
    bool m_callerWaits = false;
    bool m_closing = false;
    std::vector<std::thread> m_workers;

    std::shared_ptr<Listing> m_pendingRoot; // until the first call
    QString m_rootPath;
    std::vector<Frame> m_frames;
    FileEntry m_entry;
    size_t m_handedOut = 0; // entries handed out since the last release()
    int m_foldersEntered = 0;
    bool m_descendNext = false;
    bool m_finished = false;
};

} // namespace CleanCore
