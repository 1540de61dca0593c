#pragma once

#include "CancellationToken.h"
#include "Hashing.h"

#include <QString>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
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
        enum class Kind : quint8 { hashed, unreadable, cancelled };
        Kind kind = Kind::cancelled;
        QString errorDescription; // unreadable: the Russian text of the error
    };

    // A file's index (the number of files submitted before it) is its item for the factory and its place
    // in `digests`, which has room for every file that will be submitted: a hashed file's digest is there
    // once its outcome has been taken. What waits for its turn costs a byte per file, so files far behind
    // a large one are hashed meanwhile. Without a probe every file is hashed by the pool.
    DuplicateHashingPool(int workers, StopToken token, HashSourceFactory open,
        std::span<Sha256Digest> digests, ReadWaitProbe probe = {});
    ~DuplicateHashingPool();
    DuplicateHashingPool(const DuplicateHashingPool &) = delete;
    DuplicateHashingPool &operator=(const DuplicateHashingPool &) = delete;

    // The threads actually started; 0 when none could be, and then nothing submitted is ever hashed.
    int workerCount() const { return int(m_workers.size()); }

    // The sizes of the next files, as the walk saw them: they decide how many files a worker takes at
    // once. Queues the files and empties `sizes`; throws std::out_of_range past the room of `digests`.
    // When as many files or bytes as can usefully wait are queued or being hashed, first blocks until
    // half of them are done, so the caller's progress reports keep pace with the work.
    void submit(std::vector<qint64> &sizes);
    // Appends the outcomes of the oldest files not yet taken, in order, as far as they are known and at
    // most `most`; with `wait`, first blocks until the oldest one is known. Returns how many were
    // appended (0 without files pending).
    size_t takeFinished(std::vector<Outcome> &into, bool wait, size_t most = SIZE_MAX);

    // The number of workers for an automatic search: one per core.
    static int automaticWorkerCount();
    // The probe of an automatic search: the file lies on a disk that says it rotates (asked once per
    // device) and its first page is not in the page cache.
    static ReadWaitProbe systemProbe();
    // Whether the block device behind a file's st_dev reports itself rotational; false when unknown.
    static bool isRotationalDevice(quint64 device);

private:
    struct Queued {
        quint32 item;
        qint64 size;
    };
    struct Finished {
        Queued file;
        Outcome outcome;
    };
    struct Reader {
        std::deque<Queued> files; // handed over by the workers, advised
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
    // Hashes one file into its place in m_digests.
    Outcome hash(FileHasher &hasher, HashSource &source, quint32 item);
    // Records the outcomes and wakes the scanning thread if it waits for them. Called with m_mutex held.
    void finishLocked(Finished *finished, size_t count);
    bool frontIsDone() const { return m_taken == m_submitted || m_state[m_taken] != kPending; }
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
    std::span<Sha256Digest> m_digests;
    // By file: kPending, or the Outcome::Kind + 1 of a finished one.
    static constexpr quint8 kPending = 0;
    std::vector<quint8> m_state;
    std::map<quint32, QString> m_errors; // by item: the texts of unreadable files not yet taken
    std::deque<Queued> m_queue; // submitted, no worker has taken them yet
    quint32 m_submitted = 0;
    quint32 m_taken = 0; // the outcomes taken: the oldest file not taken
    size_t m_busy = 0; // files queued or being hashed
    qint64 m_busyBytes = 0; // what they count for
    bool m_closing = false;
    bool m_scannerWaitsForRoom = false; // asleep in submit() until half the queue is free
    bool m_scannerWaitsForFront = false; // asleep in takeFinished() until the oldest file is done
    int m_idleWorkers = 0; // workers waiting for a file
    std::map<quint64, std::unique_ptr<Reader>> m_readers; // by device
    std::vector<std::thread> m_workers;
};

} // namespace CleanCore
