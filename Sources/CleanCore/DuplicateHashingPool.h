#pragma once

#include "CancellationToken.h"
#include "Hashing.h"

#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace CleanCore {

// Whether reading this open file now would wait for a rotational disk. Such files are read by one
// reader per device (parallel reads would make the disk seek); every other file (cached, solid-state,
// network) is hashed by the pool. Called on the pool's threads.
using ReadWaitProbe = std::function<bool(const HashSource &source)>;

// Opens the file of a submitted item with the calling thread's opener; throws FileError as HashSource does.
// Called on the pool's threads, several at once: the scanning thread only hands over numbers, and the
// paths are put together where the files are read.
using HashSourceFactory = std::function<HashSource(HashSourceOpener &opener, quint32 item)>;

// Hashes files on a few worker threads for the duplicate scanner while the scanner keeps the one-thread
// order: files are submitted with consecutive indices and their outcomes are taken back in that same
// order, so whatever the scanner does with them (counters, warnings, buckets) happens as on one thread.
// Only the scanning thread calls submit() and take(). Workers stop within one chunk once the token is
// cancelled; the destructor waits for them.
class DuplicateHashingPool {
public:
    struct Outcome {
        enum class Kind { hashed, unreadable, cancelled };
        Kind kind = Kind::cancelled;
        Sha256Digest digest {}; // hashed
        QString errorDescription; // unreadable: the Russian text of the error
    };

    // Without a probe every file is hashed by the pool.
    DuplicateHashingPool(int workers, StopToken token, HashSourceFactory open, ReadWaitProbe probe = {});
    ~DuplicateHashingPool();
    DuplicateHashingPool(const DuplicateHashingPool &) = delete;
    DuplicateHashingPool &operator=(const DuplicateHashingPool &) = delete;

    // The threads actually started; 0 when none could be, and then nothing submitted is ever hashed.
    int workerCount() const { return int(m_workers.size()); }

    struct File {
        quint32 item; // what the factory opens
        qint64 size; // as the walk saw it: it decides how many files a worker takes at once
    };
    // Queues the files (each one's index = number of files submitted before it) and empties `files`.
    // When as many files or bytes as can usefully wait are queued or being hashed, first blocks until
    // half of them are done, so the caller's progress reports keep pace with the work.
    void submit(std::vector<File> &files);
    // Appends the outcomes of the oldest files not yet taken, in order, as far as they are known; with
    // `wait`, first blocks until the oldest one is known. Returns how many were appended (0 without
    // files pending).
    size_t takeFinished(std::vector<Outcome> &into, bool wait);

    // The number of workers for an automatic search: one per core.
    static int automaticWorkerCount();
    // The probe of an automatic search: the file lies on a disk that says it rotates (asked once per
    // device) and its first page is not in the page cache.
    static ReadWaitProbe systemProbe();
    // Whether the block device behind a file's st_dev reports itself rotational; false when unknown.
    static bool isRotationalDevice(quint64 device);

private:
    struct Slot {
        quint32 item;
        qint64 size;
        bool done = false;
        Outcome outcome; // written by the worker that took the slot before `done` is set
    };
    struct Reader {
        std::deque<Slot *> files; // handed over by the workers, advised
        std::condition_variable available;
        std::thread thread;
    };

    // The scanning thread sleeps until `ready` holds; `waiting` tells the workers what it waits for.
    template <typename Predicate>
    void waitForProgress(std::unique_lock<std::mutex> &lock, bool &waiting, Predicate ready)
    {
        waiting = true;
        m_progressMade.wait(lock, ready);
        waiting = false;
    }
    void work();
    void read(Reader &reader);
    // Marks the slots done (their outcomes are set) and wakes the scanning thread if it waits for them.
    // Called with m_mutex held.
    void finishLocked(Slot *const *finished, size_t count);
    bool hasRoom() const { return m_busy < m_capacity && m_busyBytes < m_capacityBytes; }
    // Starts the reader of a device on first use; false when no thread could be started.
    Reader *readerFor(quint64 device);

    StopToken m_token;
    HashSourceFactory m_open;
    ReadWaitProbe m_probe;
    size_t m_workerTarget; // the workers asked for: a batch is a fair share of them
    size_t m_capacity;
    qint64 m_capacityBytes;
    std::mutex m_mutex;
    std::condition_variable m_workAvailable;
    std::condition_variable m_progressMade;
    std::deque<Slot> m_slots; // submitted and not yet taken, oldest first
    size_t m_nextToStart = 0; // index into m_slots of the first slot no worker has taken
    size_t m_busy = 0; // slots queued or being hashed
    qint64 m_busyBytes = 0; // their sizes
    bool m_closing = false;
    bool m_scannerWaitsForRoom = false; // asleep in submit() until half the queue is free
    bool m_scannerWaitsForFront = false; // asleep in takeFinished() until the oldest file is done
    int m_idleWorkers = 0; // workers waiting for a file
    std::map<quint64, std::unique_ptr<Reader>> m_readers; // by device
    std::vector<std::thread> m_workers;
};

} // namespace CleanCore
