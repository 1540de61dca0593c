#include "DuplicateHashingPool.h"

#include "FileError.h"
#include "Hashing.h"
#include "Platform/ErrorText.h"
#include "Platform/PathBytes.h"
#include "RegularFile.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <exception>
#include <fcntl.h>
#include <limits>
#include <linux/close_range.h>
#include <optional>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>

namespace CleanCore {

namespace {

// What may wait per worker (queued or being hashed), so a worker never idles while the scanning thread
// reports progress, and the reports do not run far ahead of the work on large files.
constexpr size_t kQueuedPerWorker = 64;
constexpr qint64 kQueuedBytesPerWorker = 8 * 1024 * 1024;
// What a worker takes at once: its share of what waits, at most this many files and, past the first
// file, this many bytes. One lock and no wake-up per small file, while large files still spread.
constexpr size_t kBatchFiles = 32;
constexpr qint64 kBatchBytes = 1024 * 1024;

// What a file counts for in the queue's bytes. One file, however large, keeps one worker busy: counted
// whole, a file larger than the queue would stop the hand-over until it is done and idle every other worker.
qint64 queuedBytes(qint64 size)
{
    return std::min(size, kQueuedBytesPerWorker);
}

// A system file (sysfs, /proc): regular files whose size fstat does not know, read to their end.
std::optional<QByteArray> readSmallFile(const char *path)
{
    const FileResult<QByteArray> content = RegularFile::read(PathBytes::decoded(path), 4 * 1024 * 1024);
    if (!content)
        return std::nullopt;
    return content.value();
}

// The "rotational" flag of the block device majorNumber:minorNumber, or of the disk that holds it when it
// is a partition (its sysfs folder sits inside the disk's).
std::optional<bool> sysfsRotational(unsigned majorNumber, unsigned minorNumber)
{
    const QByteArray base
        = "/sys/dev/block/" + QByteArray::number(majorNumber) + ':' + QByteArray::number(minorNumber);
    for (const char *suffix : { "/queue/rotational", "/../queue/rotational" }) {
        if (const auto flag = readSmallFile((base + suffix).constData()))
            return flag->trimmed() == "1";
    }
    return std::nullopt;
}

// File systems such as btrfs give their files an anonymous device number; the mount table names the
// block device they were mounted from.
std::optional<quint64> mountSourceDevice(unsigned majorNumber, unsigned minorNumber)
{
    const auto table = readSmallFile("/proc/self/mountinfo");
    if (!table)
        return std::nullopt;
    const QByteArray wanted = QByteArray::number(majorNumber) + ':' + QByteArray::number(minorNumber);
    for (const QByteArray &line : table->split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() < 3 || fields[2] != wanted)
            continue;
        const qsizetype separator = fields.indexOf("-");
        if (separator < 0 || separator + 2 >= fields.size())
            continue;
        const QByteArray &source = fields[separator + 2];
        if (!source.startsWith("/dev/"))
            continue;
        struct stat status;
        if (::stat(source.constData(), &status) == 0 && S_ISBLK(status.st_mode))
            return quint64(status.st_rdev);
    }
    return std::nullopt;
}

using Outcome = DuplicateHashingPool::Outcome;

Outcome failure(const std::exception_ptr &error)
{
    Outcome outcome;
    try {
        std::rethrow_exception(error);
    } catch (const CancellationError &) {
        outcome.kind = Outcome::Kind::cancelled;
    } catch (const FileError &fileError) {
        outcome.kind = Outcome::Kind::unreadable;
        outcome.errorDescription = fileError.localizedDescription();
    } catch (const std::exception &) {
        // Only a failure of the digest itself gets here; report it like a read error.
        outcome.kind = Outcome::Kind::unreadable;
        outcome.errorDescription = ErrorText::description(EIO);
    }
    return outcome;
}

// Gives the calling thread a descriptor table of its own, holding only the standard streams. The workers
// open and close a file each few microseconds, and in one shared table every open and close takes the same
// kernel lock: on many cores they queue for it more than they hash. A pool thread opens everything it reads
// itself, so it needs no descriptor of another thread; without the call (an old kernel) it shares the table.
// ThreadSanitizer keeps one record per descriptor number for the whole process and would take two
// threads' own descriptors of one number for one descriptor: under it the table stays shared.
void useOwnDescriptorTable()
{
#if !defined(__SANITIZE_THREAD__)
    ::close_range(3, ~0U, CLOSE_RANGE_UNSHARE);
#endif
}

} // namespace

DuplicateHashingPool::DuplicateHashingPool(int workers, StopToken token, HashSourceFactory open,
    std::span<Sha256Digest> digests, ReadWaitProbe probe)
    : m_token(std::move(token))
    , m_open(std::move(open))
    , m_probe(std::move(probe))
    , m_workerTarget(size_t(std::max(workers, 1)))
    , m_capacity(m_workerTarget * kQueuedPerWorker)
    , m_capacityBytes(qint64(m_workerTarget) * kQueuedBytesPerWorker)
    , m_digests(digests)
    , m_state(std::min(digests.size(), size_t(std::numeric_limits<quint32>::max())), kPending)
{
    m_workers.reserve(m_workerTarget);
    for (size_t i = 0; i < m_workerTarget; ++i) {
        // A system out of threads gets a smaller pool (possibly none: see workerCount()).
        try {
            m_workers.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            break;
        }
    }
}

DuplicateHashingPool::~DuplicateHashingPool()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
        for (auto &[device, reader] : m_readers)
            reader->available.notify_all();
    }
    m_workAvailable.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
    // Workers are gone, so no reader is started any more.
    for (auto &[device, reader] : m_readers) {
        if (reader->thread.joinable())
            reader->thread.join();
    }
}

void DuplicateHashingPool::submit(std::vector<qint64> &sizes)
{
    std::unique_lock lock(m_mutex);
    if (sizes.size() > m_state.size() - m_submitted)
        throw std::out_of_range("more files submitted than the pool has room for");
    // A full queue is left to drain by half before the scanning thread goes on: it then wakes once per
    // many small files, not once per file, and the workers still have plenty queued while it sleeps.
    if (!hasRoom()) {
        waitForProgress(lock, m_scannerWaitsForRoom,
            [this] { return m_busy <= m_capacity / 2 && m_busyBytes <= m_capacityBytes / 2; });
    }
    for (const qint64 size : sizes) {
        m_queue.push_back(Queued { m_submitted++, size });
        ++m_busy;
        m_busyBytes += queuedBytes(size);
    }
    // Each wake-up is a system call and a woken worker takes a batch: wake only sleeping workers, one
    // per half batch of files, so that a few hundred small files do not wake every core for two each.
    const size_t wanted = (sizes.size() + kBatchFiles / 2 - 1) / (kBatchFiles / 2);
    const size_t wake = std::min(size_t(m_idleWorkers), wanted);
    lock.unlock();
    sizes.clear();
    if (wake == size_t(m_workers.size())) {
        m_workAvailable.notify_all();
    } else {
        for (size_t i = 0; i < wake; ++i)
            m_workAvailable.notify_one();
    }
}

size_t DuplicateHashingPool::takeFinished(std::vector<Outcome> &into, bool wait, size_t most)
{
    std::unique_lock lock(m_mutex);
    if (wait)
        waitForProgress(lock, m_scannerWaitsForFront, [this] { return frontIsDone(); });
    size_t taken = 0;
    for (; taken < most && m_taken < m_submitted && m_state[m_taken] != kPending; ++m_taken, ++taken) {
        Outcome outcome;
        outcome.kind = Outcome::Kind(m_state[m_taken] - 1);
        if (outcome.kind == Outcome::Kind::unreadable) {
            const auto error = m_errors.find(m_taken);
            if (error != m_errors.end()) {
                outcome.errorDescription = std::move(error->second);
                m_errors.erase(error);
            }
        }
        into.push_back(std::move(outcome));
    }
    return taken;
}

void DuplicateHashingPool::finishLocked(Finished *finished, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        Finished &file = finished[i];
        m_state[file.file.item] = quint8(quint8(file.outcome.kind) + 1);
        if (file.outcome.kind == Outcome::Kind::unreadable)
            m_errors[file.file.item] = std::move(file.outcome.errorDescription);
        --m_busy;
        m_busyBytes -= queuedBytes(file.file.size);
    }
    // Only the scanning thread waits for progress, and it is woken only when what it waits for holds.
    if ((m_scannerWaitsForRoom && m_busy <= m_capacity / 2 && m_busyBytes <= m_capacityBytes / 2)
        || (m_scannerWaitsForFront && frontIsDone()))
        m_progressMade.notify_one();
}

DuplicateHashingPool::Outcome DuplicateHashingPool::hash(FileHasher &hasher, HashSource &source, quint32 item)
{
    try {
        // Each item is taken by one thread only; the scanner reads the digest once the outcome, marked
        // under the lock, has been taken under it.
        m_digests[item] = hasher.sha256(source, m_token);
        return Outcome { Outcome::Kind::hashed, {} };
    } catch (...) {
        return failure(std::current_exception());
    }
}

DuplicateHashingPool::Reader *DuplicateHashingPool::readerFor(quint64 device)
{
    // Called with m_mutex held.
    std::unique_ptr<Reader> &reader = m_readers[device];
    if (!reader) {
        reader = std::make_unique<Reader>();
        Reader *self = reader.get();
        try {
            reader->thread = std::thread([this, self] { read(*self); });
        } catch (const std::system_error &) {
            m_readers.erase(device);
            return nullptr;
        }
    }
    return reader.get();
}

void DuplicateHashingPool::work()
{
    useOwnDescriptorTable();
    FileHasher hasher;
    // The workers keep the cores busy already: a read-ahead thread each would only compete with them.
    hasher.setOverlapMinimumSize(std::nullopt);
    HashSourceOpener opener;
    std::vector<Queued> batch;
    std::vector<Finished> done;
    batch.reserve(kBatchFiles);
    done.reserve(kBatchFiles);
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWorkers;
        m_workAvailable.wait(lock, [this] { return m_closing || !m_queue.empty(); });
        --m_idleWorkers;
        if (m_closing)
            return; // the scanner has gone: what is queued is never started
        const size_t share = std::clamp<size_t>(m_queue.size() / m_workerTarget, 1, kBatchFiles);
        qint64 batchBytes = 0;
        batch.clear();
        while (batch.size() < share && !m_queue.empty() && (batch.empty() || batchBytes < kBatchBytes)) {
            batchBytes += m_queue.front().size;
            batch.push_back(m_queue.front());
            m_queue.pop_front();
        }
        lock.unlock();

        done.clear();
        for (const Queued &file : batch) {
            std::optional<HashSource> source;
            try {
                source.emplace(m_open(opener, file.item));
            } catch (...) {
                done.push_back(Finished { file, failure(std::current_exception()) });
                continue;
            }
            if (m_probe && m_probe(*source)) {
                // The disk would be read: its one reader takes the file (and opens it again, in its own
                // descriptor table), the worker goes on with others. The advice starts the disk now.
                source->adviseReadAhead();
                std::lock_guard handOff(m_mutex);
                if (Reader *reader = readerFor(source->device())) {
                    reader->files.push_back(file);
                    reader->available.notify_one();
                    continue;
                }
            }
            done.push_back(Finished { file, hash(hasher, *source, file.item) });
        }
        lock.lock();
        finishLocked(done.data(), done.size());
    }
}

void DuplicateHashingPool::read(Reader &reader)
{
    useOwnDescriptorTable();
    FileHasher hasher;
    HashSourceOpener opener;
    std::unique_lock lock(m_mutex);
    for (;;) {
        reader.available.wait(lock, [&] { return m_closing || !reader.files.empty(); });
        if (m_closing)
            return;
        Finished finished { reader.files.front(), {} };
        reader.files.pop_front();
        lock.unlock();
        // Files reach the reader in candidate order, each advised as it was handed over, so the disk
        // reads ahead into the next one while this one is hashed.
        try {
            HashSource source = m_open(opener, finished.file.item);
            source.adviseReadAhead();
            finished.outcome = hash(hasher, source, finished.file.item);
        } catch (...) {
            finished.outcome = failure(std::current_exception());
        }
        lock.lock();
        finishLocked(&finished, 1);
    }
}

int DuplicateHashingPool::automaticWorkerCount()
{
    // Cached or solid-state bytes are hashed as fast as the cores go; a rotational disk is read by its
    // one reader whatever the number of workers.
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

ReadWaitProbe DuplicateHashingPool::systemProbe()
{
    auto rotational = std::make_shared<std::pair<std::mutex, std::map<quint64, bool>>>();
    return [rotational](const HashSource &source) {
        // The workers ask for every file, nearly always of the device asked last: each thread keeps
        // that answer, so the shared table's lock is taken once per change of device.
        thread_local const void *lastTable = nullptr;
        thread_local quint64 lastDevice = 0;
        thread_local bool lastRotational = false;
        if (lastTable == rotational.get() && lastDevice == source.device())
            return lastRotational && source.firstReadWouldWait();
        bool onRotationalDisk;
        {
            std::lock_guard lock(rotational->first);
            const auto found = rotational->second.find(source.device());
            if (found != rotational->second.end()) {
                onRotationalDisk = found->second;
            } else {
                onRotationalDisk = isRotationalDevice(source.device());
                rotational->second.emplace(source.device(), onRotationalDisk);
            }
        }
        lastTable = rotational.get();
        lastDevice = source.device();
        lastRotational = onRotationalDisk;
        return onRotationalDisk && source.firstReadWouldWait();
    };
}

bool DuplicateHashingPool::isRotationalDevice(quint64 device)
{
    const unsigned majorNumber = major(device);
    const unsigned minorNumber = minor(device);
    if (const auto flag = sysfsRotational(majorNumber, minorNumber))
        return *flag;
    if (const auto source = mountSourceDevice(majorNumber, minorNumber)) {
        if (const auto flag = sysfsRotational(major(*source), minor(*source)))
            return *flag;
    }
    return false;
}

} // namespace CleanCore
