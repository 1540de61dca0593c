#include "Platform/ParallelDirectoryEnumerator.h"

#include "Platform/LinuxDirectoryEnumerator.h"

#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace CleanCore {

namespace {
constexpr size_t kBufferSize = 32 * 1024;
// How many entries may be read ahead of the caller: enough to keep every thread busy, little enough
// that a walk of a large tree holds a few hundred kilobytes of entries at a time.
constexpr size_t kMaxAhead = 8192;
// Folders kept open for their subfolders still to be read: far below any descriptor limit.
constexpr int kMaxHeldFolders = 256;
constexpr int kFoldersBeforeWorkers = 32;

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

char *readBuffer()
{
    thread_local std::unique_ptr<char[]> buffer(new char[kBufferSize]);
    return buffer.get();
}
} // namespace

// An open folder shared by its subfolders still to be opened; counts itself among the held ones.
struct HeldFolder {
    HeldFolder(UniqueFd folder, std::atomic<int> &held)
        : fd(std::move(folder))
        , count(held)
    {
        ++count;
    }
    ~HeldFolder() { --count; }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    UniqueFd fd;
    std::atomic<int> &count;
};

struct ParallelDirectoryEnumerator::Listing {
    enum class State { queued, reading, done };
    struct Item {
        quint32 nameOffset;
        quint32 nameLength;
        std::optional<ResourceValues> values;
        std::shared_ptr<Listing> child; // the folder the walk enters after this entry, unless skipped
    };

    std::string name; // in its parent
    // Where the walk meets the folder: the positions of it and its parents among their folders'
    // entries. Compared as sequences, the depth-first order of the walk.
    std::vector<quint32> place;
    std::shared_ptr<HeldFolder> parent; // until this folder is opened
    UniqueFd fd; // the root's, open from the start
    std::string names; // the entries' names, each followed by a NUL
    std::vector<Item> items;
    int openError = 0; // the folder could not be opened: no items
    int readError = 0; // reading failed after the items
    // Guarded by the enumerator's mutex.
    State state = State::queued;
    bool abandoned = false;
};

namespace {
// The heap's order: the folder the walk enters first comes out first, so that the workers read what
// the caller needs next rather than what was found last.
bool laterInWalk(const std::shared_ptr<ParallelDirectoryEnumerator::Listing> &a,
    const std::shared_ptr<ParallelDirectoryEnumerator::Listing> &b)
{
    return b->place < a->place;
}
} // namespace

ParallelDirectoryEnumerator::ParallelDirectoryEnumerator(UniqueFd rootFd, QString rootPath,
    EnumerationOptions options, EnumerationErrorHandler errorHandler, int threads)
    : m_options(options)
    , m_errorHandler(std::move(errorHandler))
    , m_maxWorkers(std::max(threads - 1, 0))
{
    m_workers.reserve(size_t(m_maxWorkers));
    auto root = std::make_shared<Listing>();
    root->fd = std::move(rootFd);
    // The root is read at the first call, like every folder the walk enters.
    m_pendingRoot = std::move(root);
    m_rootPath = std::move(rootPath);
}

ParallelDirectoryEnumerator::~ParallelDirectoryEnumerator()
{
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_workAvailable.notify_all();
    for (std::thread &worker : m_workers)
        worker.join();
}

bool ParallelDirectoryEnumerator::shouldGoOn(int code, const QString &path) const
{
    return !m_errorHandler || m_errorHandler(FileError(code, path));
}

void ParallelDirectoryEnumerator::read(const std::shared_ptr<Listing> &listing)
{
    UniqueFd fd;
    if (listing->fd.valid()) {
        fd = std::move(listing->fd);
    } else {
        // O_NOFOLLOW: if the folder was swapped for a link since it was listed, it is not entered.
        fd.reset(openat(listing->parent->fd.get(), listing->name.c_str(),
            O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!fd.valid())
            listing->openError = errno;
    }
    listing->parent.reset();

    std::vector<std::shared_ptr<Listing>> subfolders;
    if (fd.valid()) {
        char *buffer = readBuffer();
        for (;;) {
            const long count = getdents64(fd.get(), buffer, kBufferSize);
            if (count < 0)
                listing->readError = errno;
            if (count <= 0)
                break;
            for (long position = 0; position < count;) {
                const auto *record = reinterpret_cast<const struct dirent64 *>(buffer + position);
                position += record->d_reclen;
                const char *name = record->d_name;
                if (isDotOrDotDot(name) || (m_options.skipsHiddenFiles && name[0] == '.'))
                    continue;
                const size_t length = std::strlen(name);
                Listing::Item item { quint32(listing->names.size()), quint32(length), std::nullopt, nullptr };
                listing->names.append(name, length + 1);
                struct stat status;
                // Vanished since the folder was read: listed without values, never entered.
                if (fstatat(fd.get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
                    item.values = m_options.sizesOnly ? ResourceValues::sizesFromStat(status, name)
                                                      : ResourceValues::fromStat(status, fd.get(), name);
                    if (item.values->isDirectory
                        && !(m_options.skipsPackageDescendants && item.values->isPackage)) {
                        item.child = std::make_shared<Listing>();
                        item.child->name.assign(name, length);
                        item.child->place.reserve(listing->place.size() + 1);
                        item.child->place = listing->place;
                        item.child->place.push_back(quint32(listing->items.size()));
                        subfolders.push_back(item.child);
                    }
                }
                listing->items.push_back(std::move(item));
            }
        }
    }
    if (!subfolders.empty()) {
        auto held = std::make_shared<HeldFolder>(std::move(fd), m_heldFolders);
        for (const std::shared_ptr<Listing> &subfolder : subfolders)
            subfolder->parent = held;
    }
    fd.reset();

    bool wakeCaller = false;
    size_t wakeWorkers = 0;
    {
        std::lock_guard lock(m_mutex);
        listing->state = Listing::State::done;
        if (listing->abandoned) {
            for (const std::shared_ptr<Listing> &subfolder : subfolders)
                abandon(*subfolder);
            listing->items.clear();
        } else {
            m_ahead += listing->items.size();
            for (std::shared_ptr<Listing> &subfolder : subfolders) {
                m_queue.push_back(std::move(subfolder));
                std::push_heap(m_queue.begin(), m_queue.end(), laterInWalk);
            }
        }
        wakeCaller = m_callerWaits;
        // One sleeping worker per new folder, not all of them: each wake-up is a system call and a
        // turn at the mutex. Also when nothing was queued: a folder let go may be what held one back.
        if (!m_queue.empty())
            wakeWorkers = std::min(std::max(subfolders.size(), size_t(1)), size_t(m_idleWorkers));
    }
    if (wakeCaller)
        m_listingDone.notify_all();
    for (size_t i = 0; i < wakeWorkers; ++i)
        m_workAvailable.notify_one();
}

void ParallelDirectoryEnumerator::work()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        ++m_idleWorkers;
        m_workAvailable.wait(lock, [this] {
            return m_closing || (!m_queue.empty() && m_ahead < kMaxAhead && m_heldFolders < kMaxHeldFolders);
        });
        --m_idleWorkers;
        if (m_closing)
            return;
        std::pop_heap(m_queue.begin(), m_queue.end(), laterInWalk);
        std::shared_ptr<Listing> listing = std::move(m_queue.back());
        m_queue.pop_back();
        if (listing->state != Listing::State::queued || listing->abandoned)
            continue; // taken by the caller, or skipped (its folder was let go then)
        listing->state = Listing::State::reading;
        lock.unlock();
        read(listing);
        lock.lock();
    }
}

void ParallelDirectoryEnumerator::startWorkerIfUseful()
{
    // Only the caller starts workers (and the destructor, on the caller's thread, joins them), so the
    // list of threads needs no lock, and no thread is started while the mutex is held.
    // A small tree (a bundle, a leftover folder) is read sooner than a thread starts: workers come only
    // once the walk has proved big.
    if (int(m_workers.size()) >= m_maxWorkers || m_foldersEntered < kFoldersBeforeWorkers)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (m_closing || m_queue.empty() || m_idleWorkers > 0)
            return;
    }
    try {
        m_workers.emplace_back([this] { work(); });
    } catch (const std::system_error &) {
        // Fewer threads: the caller reads what no worker takes.
    }
}

void ParallelDirectoryEnumerator::await(const std::shared_ptr<Listing> &listing)
{
    std::unique_lock lock(m_mutex);
    if (listing->state == Listing::State::queued) {
        listing->state = Listing::State::reading;
        lock.unlock();
        read(listing);
        return;
    }
    m_callerWaits = true;
    m_listingDone.wait(lock, [&] { return listing->state == Listing::State::done; });
    m_callerWaits = false;
}

void ParallelDirectoryEnumerator::abandon(Listing &listing)
{
    // Called with m_mutex held.
    if (listing.abandoned)
        return;
    listing.abandoned = true;
    switch (listing.state) {
    case Listing::State::queued:
        listing.parent.reset();
        break;
    case Listing::State::reading:
        break; // its reader sees the mark when done
    case Listing::State::done:
        m_ahead -= listing.items.size();
        for (Listing::Item &item : listing.items) {
            if (item.child)
                abandon(*item.child);
        }
        listing.items.clear();
        break;
    }
}

void ParallelDirectoryEnumerator::release(size_t items)
{
    bool wake;
    {
        std::lock_guard lock(m_mutex);
        wake = m_ahead >= kMaxAhead && m_ahead - items < kMaxAhead && m_idleWorkers > 0 && !m_queue.empty();
        m_ahead -= items;
    }
    // Only the caller's pace can have held the workers back, and only when it was at the bound.
    if (wake)
        m_workAvailable.notify_all();
}

void ParallelDirectoryEnumerator::finish()
{
    m_frames.clear();
    m_finished = true;
    {
        std::lock_guard lock(m_mutex);
        m_closing = true;
    }
    m_workAvailable.notify_all();
}

void ParallelDirectoryEnumerator::skipDescendants()
{
    if (!m_descendNext)
        return;
    m_descendNext = false;
    Frame &frame = m_frames.back();
    std::shared_ptr<Listing> child = std::move(frame.listing->items[frame.position - 1].child);
    std::lock_guard lock(m_mutex);
    abandon(*child);
}

const FileEntry *ParallelDirectoryEnumerator::nextEntry()
{
    if (m_finished)
        return nullptr;
    if (m_pendingRoot) {
        std::shared_ptr<Listing> root = std::move(m_pendingRoot);
        await(root);
        startWorkerIfUseful();
        m_frames.push_back(Frame { std::move(root), std::move(m_rootPath), 0 });
    }
    if (m_descendNext) {
        m_descendNext = false;
        Frame &frame = m_frames.back();
        std::shared_ptr<Listing> child = std::move(frame.listing->items[frame.position - 1].child);
        await(child);
        ++m_foldersEntered;
        startWorkerIfUseful();
        if (child->openError != 0) {
            if (!shouldGoOn(child->openError, m_entry.path)) {
                finish();
                return nullptr;
            }
        } else {
            m_frames.push_back(Frame { std::move(child), m_entry.path, 0 });
        }
    }
    while (!m_frames.empty()) {
        Frame &frame = m_frames.back();
        Listing &listing = *frame.listing;
        if (frame.position < listing.items.size()) {
            Listing::Item &item = listing.items[frame.position++];
            m_entry.path = LinuxDirectoryEnumerator::childPath(
                frame.path, listing.names.data() + item.nameOffset, item.nameLength);
            m_entry.values = std::move(item.values);
            m_descendNext = item.child != nullptr;
            if (++m_handedOut >= 1024) {
                release(m_handedOut);
                m_handedOut = 0;
            }
            return &m_entry;
        }
        const int readError = listing.readError;
        const QString path = readError != 0 ? frame.path : QString();
        m_frames.pop_back();
        if (readError != 0 && !shouldGoOn(readError, path)) {
            finish();
            return nullptr;
        }
    }
    finish();
    return nullptr;
}

int EnumerationOptions::machineThreads()
{
    return std::max(int(std::thread::hardware_concurrency()), 1);
}

} // namespace CleanCore
