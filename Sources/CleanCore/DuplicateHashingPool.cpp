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
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>

namespace CleanCore {

namespace {

// SHA-256 with SHA-NI runs at about the speed one core copies from the page cache, and the memory bus
// is shared: past a handful of threads a pool only adds contention.
constexpr int kMaxWorkers = 8;
// Files that may wait per worker, so a worker never idles while the scanning thread reports progress.
constexpr size_t kQueuedPerWorker = 4;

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

Outcome hashed(FileHasher &hasher, HashSource &source, const StopToken &token)
{
    try {
        Outcome outcome;
        outcome.digest = hasher.sha256Hex(source, token);
        outcome.kind = Outcome::Kind::hashed;
        return outcome;
    } catch (...) {
        return failure(std::current_exception());
    }
}

} // namespace

DuplicateHashingPool::DuplicateHashingPool(int workers, StopToken token, ReadWaitProbe probe)
    : m_token(std::move(token))
    , m_probe(std::move(probe))
    , m_capacity(size_t(std::max(workers, 1)) * kQueuedPerWorker)
{
    m_workers.reserve(size_t(std::max(workers, 1)));
    for (int i = 0; i < std::max(workers, 1); ++i) {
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

void DuplicateHashingPool::submit(QString path)
{
    std::unique_lock lock(m_mutex);
    // A full queue is left to drain by half before the scanning thread goes on: it then wakes once per
    // many small files, not once per file, and the workers still have plenty queued while it sleeps.
    if (m_busy >= m_capacity)
        waitForProgress(lock, m_scannerWaitsForRoom, [this] { return m_busy <= m_capacity / 2; });
    m_slots.push_back(Slot { std::move(path), false, {} });
    ++m_busy;
    // Small files go by the thousand: wake a worker only when one sleeps, each wake-up is a system call.
    const bool wake = m_idleWorkers > 0;
    lock.unlock();
    if (wake)
        m_workAvailable.notify_one();
}

bool DuplicateHashingPool::hasNextOutcome()
{
    std::lock_guard lock(m_mutex);
    return !m_slots.empty() && m_slots.front().done;
}

DuplicateHashingPool::Outcome DuplicateHashingPool::takeNext()
{
    std::unique_lock lock(m_mutex);
    waitForProgress(lock, m_scannerWaitsForFront, [this] { return m_slots.empty() || m_slots.front().done; });
    if (m_slots.empty())
        return {};
    Outcome outcome = std::move(m_slots.front().outcome);
    m_slots.pop_front();
    --m_nextToStart;
    return outcome;
}

void DuplicateHashingPool::finish(Slot &slot, Outcome outcome)
{
    std::lock_guard lock(m_mutex);
    slot.outcome = std::move(outcome);
    slot.done = true;
    --m_busy;
    // Only the scanning thread waits for progress, and it is woken only when what it waits for holds.
    if ((m_scannerWaitsForRoom && m_busy <= m_capacity / 2)
        || (m_scannerWaitsForFront && &slot == &m_slots.front()))
        m_progressMade.notify_one();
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
    FileHasher hasher;
    // The workers keep the cores busy already: a read-ahead thread each would only compete with them.
    hasher.setOverlapMinimumSize(std::nullopt);
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWorkers;
        m_workAvailable.wait(lock, [this] { return m_closing || m_nextToStart < m_slots.size(); });
        --m_idleWorkers;
        if (m_closing)
            return; // the scanner has gone: what is queued is never started
        // A deque keeps references to its elements valid across push_back, and a slot leaves the front
        // only once done, so the reference holds while the lock is released.
        Slot &slot = m_slots[m_nextToStart++];
        const QString path = slot.path;
        lock.unlock();

        std::unique_ptr<HashSource> source;
        std::exception_ptr openError;
        try {
            source = std::make_unique<HashSource>(path);
        } catch (...) {
            openError = std::current_exception();
        }
        if (openError) {
            finish(slot, failure(openError));
        } else if (m_probe && m_probe(*source)) {
            // The disk would be read: its one reader takes the file, the workers go on with others.
            source->adviseReadAhead();
            lock.lock();
            Reader *reader = readerFor(source->device());
            if (reader) {
                reader->files.push_back(Handoff { &slot, std::move(source) });
                reader->available.notify_one();
                continue;
            }
            lock.unlock();
            finish(slot, hashed(hasher, *source, m_token));
        } else {
            finish(slot, hashed(hasher, *source, m_token));
        }
        lock.lock();
    }
}

void DuplicateHashingPool::read(Reader &reader)
{
    FileHasher hasher;
    std::unique_lock lock(m_mutex);
    for (;;) {
        reader.available.wait(lock, [&] { return m_closing || !reader.files.empty(); });
        if (m_closing)
            return;
        Handoff handoff = std::move(reader.files.front());
        reader.files.pop_front();
        lock.unlock();
        // Files reach the reader in candidate order, each advised as it was handed over, so the disk
        // reads ahead into the next one while this one is hashed.
        Outcome outcome = hashed(hasher, *handoff.source, m_token);
        handoff.source.reset();
        finish(*handoff.slot, std::move(outcome));
        lock.lock();
    }
}

int DuplicateHashingPool::automaticWorkerCount()
{
    const int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores, 1, kMaxWorkers);
}

ReadWaitProbe DuplicateHashingPool::systemProbe()
{
    auto rotational = std::make_shared<std::pair<std::mutex, std::map<quint64, bool>>>();
    return [rotational](const HashSource &source) {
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
