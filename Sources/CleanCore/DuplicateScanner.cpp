#include "DuplicateScanner.h"

#include "DisplayFormat.h"
#include "DuplicateHashingPool.h"
#include "FileError.h"
#include "Hashing.h"
#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/ErrorText.h"
#include "Platform/FileIdentity.h"
#include "Platform/FileManager.h"
#include "Platform/PathBytes.h"
#include "Platform/ResourceValues.h"
#include "Platform/Trash.h"
#include "SizeArithmetic.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <limits>
#include <malloc.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>

namespace CleanCore {

namespace {

constexpr qsizetype kMaxUnreadableSamples = 8;

// A file that passed the size and link filters. Searches can find hundreds of thousands, so a file keeps
// no string of its own: its folder is shared, its name lies in one array of bytes, and the device and
// type of its identity, shared by nearly all files, are kept with its folder (a file bind-mounted from
// another device gets a folder entry of its own).
struct FoundFile {
    qint64 size;
    qint64 modifiedMsecs; // kNoDate when the date could not be read
    quint64 inode;
    quint32 nameStart; // in Search::m_names
    quint32 folder; // in Search::m_folders
};

constexpr qint64 kNoDate = std::numeric_limits<qint64>::min();

using Digest = Sha256Digest;

// The digests of the candidates, by position in the candidate order, and which of them were read (a file
// that could not be read has none). Digests are kept as bytes, so a hashed file costs no allocation of its
// own; byte order is the order of the hex text.
struct Digests {
    std::vector<Digest> byCandidate;
    std::vector<bool> hashed;
};

QString hexFromDigest(const Digest &digest)
{
    static const char kDigits[] = "0123456789abcdef";
    QString text(qsizetype(digest.size() * 2), Qt::Uninitialized);
    QChar *out = text.data();
    for (const unsigned char byte : digest) {
        *out++ = QLatin1Char(kDigits[byte >> 4]);
        *out++ = QLatin1Char(kDigits[byte & 0x0f]);
    }
    return text;
}

// Frees what the value holds: `value = {}` would pick a container's assignment from an empty
// initializer list, which empties it and keeps its memory.
template <typename T> void release(T &value)
{
    value = T();
}

qsizetype componentCount(const QString &path)
{
    // "/" is one component, "/a" two: only the order of the counts matters.
    qsizetype count = 1;
    for (const QChar c : path) {
        if (c == QLatin1Char('/'))
            ++count;
    }
    return path == QLatin1String("/") ? 1 : count;
}

// Everything one search collects; lives for one scan() call only.
class Search {
public:
    Search(const FileManager &fileManager, int walkThreads, qint64 minSizeBytes, bool includeHidden,
        const DuplicateScanProgressHandler &progress, const StopToken &token)
        : m_fileManager(fileManager)
        , m_walkThreads(walkThreads)
        , m_minSizeBytes(minSizeBytes)
        , m_includeHidden(includeHidden)
        , m_progress(progress)
        , m_token(token)
    {
        // The home Trash is known by its identity on disk, so it is left out wherever the walk meets it
        // (its folder need not be hidden: XDG_DATA_HOME may put it anywhere). Links to it are resolved
        // first: the walk meets the folder itself.
        const std::optional<ResourceValues> trash
            = m_fileManager.resourceValues(PathSafety::canonical(Trash::homeTrashPath()));
        if (trash && trash->isDirectory)
            m_homeTrash = { trash->device, trash->inode };
    }

    void walk(const QString &root, const QString &home);
    // Ends the walk's bookkeeping: call once, after the last walk. Keeps only the candidates, in the
    // candidate order, and returns their count.
    qsizetype keepCandidates();
    Digests hashOnThisThread();
    Digests hashOnPool(int workers, const ReadWaitProbe &probe);
    std::vector<DuplicateGroup> groups(Digests digests) const;

    // Counts an item that could not be read and keeps a sample text while there are fewer than eight.
    void noteUnreadable(const QString &path, const QString &errorDescription);
    QStringList takeWarnings();

    void report(DuplicateScanPhase phase, QString title, QString detail, std::optional<double> fraction) const
    {
        if (m_progress)
            m_progress(DuplicateScanProgress(phase, std::move(title), std::move(detail), fraction));
    }
    void reportHashing(qsizetype index, qsizetype count, const FoundFile &file) const;
    // Sorts found files stably by path in the file-browser order.
    void sortByPath(std::vector<quint32> &indices) const;
    // Appends the file's name to the text.
    void appendName(QString &text, const FoundFile &file) const
    {
        appendStored(text, m_names, file.nameStart);
    }
    // Appends the text stored at `start` by storeName.
    static void appendStored(QString &text, const QByteArray &stored, qsizetype start);
    // Adds the name to the names; returns where it starts.
    static qsizetype storeName(QByteArray &names, QStringView name);
    static qsizetype storedNameSize(const QByteArray &names, qsizetype start);
    // The length in characters of the text stored at `start`.
    static qsizetype storedLength(const QByteArray &stored, qsizetype start);

    QStringList m_warnings;
    qint64 m_scannedFileCount = 0;
    qint64 m_scannedBytes = 0;
    qint64 m_hashedFileCount = 0;

private:
    void consider(const QString &path, const ResourceValues &values);
    // Whether the file or folder was reached before in this search (a bind mount, a folder chosen
    // under two names); remembers it otherwise.
    bool reachedBefore(const ResourceValues &values)
    {
        return !m_reached.insert(FileIdentity { values.device, values.inode });
    }
    // The path in a text of just its size: thousands of them are kept in the groups.
    QString pathOf(const FoundFile &file) const
    {
        QString path;
        path.reserve(storedLength(m_folderNames, m_folders[file.folder].first) + 1
            + storedLength(m_names, file.nameStart));
        writePath(path, file);
        return path;
    }
    // Replaces the text with the file's path, in the room it has already.
    void writePath(QString &path, const FoundFile &file) const
    {
        path.truncate(0);
        appendStored(path, m_folderNames, m_folders[file.folder].first);
        path.append(QLatin1Char('/'));
        appendName(path, file);
    }
    const FoundFile &candidate(qsizetype position) const { return m_found[size_t(position)]; }
    FileIdentity identityOf(const FoundFile &file) const
    {
        const auto &[device, type] = m_kinds[m_folders[file.folder].second];
        return FileIdentity { device, file.inode, type };
    }
    DuplicateFile duplicateFile(const FoundFile &file) const
    {
        std::optional<QDateTime> modified;
        if (file.modifiedMsecs != kNoDate)
            modified = QDateTime::fromMSecsSinceEpoch(file.modifiedMsecs, Qt::UTC);
        return DuplicateFile(pathOf(file), file.size, std::move(modified), identityOf(file));
    }
    quint32 kindOf(const FileIdentity &identity);
    // The place in m_folders of the folder with files of that kind, stored anew unless it is open.
    quint32 folderOf(QStringView folder, quint32 kind);
    bool isHomeTrash(const ResourceValues &values) const
    {
        return m_homeTrash && m_homeTrash->first == values.device && m_homeTrash->second == values.inode;
    }

    const FileManager &m_fileManager;
    const int m_walkThreads;
    const qint64 m_minSizeBytes;
    const bool m_includeHidden;
    const DuplicateScanProgressHandler &m_progress;
    const StopToken &m_token;

    qint64 m_unreadableCount = 0;
    QStringList m_unreadableSamples;
    // Found files in walk order, after the walk only the candidates in candidate order; in blocks, so that
    // growing never holds two copies of them.
    std::deque<FoundFile> m_found;
    // The folders of found files, each path without its trailing "/", stored as the names are.
    QByteArray m_folderNames;
    std::vector<std::pair<qsizetype, quint32>> m_folders; // where in m_folderNames, and the kind of its files
    // The folder of the last found file and those of its ancestors that hold found files, with their
    // places in m_folders: the walk goes depth first, so it comes back only to one of these.
    std::vector<std::pair<QString, quint32>> m_openFolders;
    // The names of found files, one after the other, each after its length: Latin-1 bytes when every
    // character allows, UTF-16 otherwise.
    QByteArray m_names;
    std::vector<std::pair<quint64, quint32>> m_kinds; // device and type
    quint32 m_lastKind = 0;
    FileIdentitySet m_reached; // folders entered, files counted
    std::optional<std::pair<quint64, quint64>> m_homeTrash; // device and inode
};

void Search::walk(const QString &root, const QString &home)
{
    m_token.checkCancellation();

    const QString shown = DisplayFormat::abbreviatedPath(root);
    if (!m_fileManager.fileExists(root)) {
        m_warnings << QStringLiteral("Папка не найдена: ") + shown;
        return;
    }
    if (!PathSafety::isDirectory(root, m_fileManager)) {
        m_warnings << QStringLiteral("Это не папка и она пропущена: ") + shown;
        return;
    }
    if (PathSafety::isProtectedSystemLocation(root)) {
        m_warnings << QStringLiteral("Системная папка пропущена: ") + shown;
        return;
    }
    const std::optional<ResourceValues> rootValues = m_fileManager.resourceValues(root);
    if (rootValues && rootValues->isPackage) {
        m_warnings << QStringLiteral("Пакеты приложений и библиотек не сканируются: ") + shown;
        return;
    }
    // A folder reached before (through a bind mount, say) has been searched already.
    if (rootValues && reachedBefore(*rootValues))
        return;

    EnumerationOptions options;
    options.skipsPackageDescendants = true;
    options.skipsHiddenFiles = !m_includeHidden;
    options.threads = m_walkThreads;
    const auto enumerator = m_fileManager.enumerator(root, options, [this](const FileError &error) {
        noteUnreadable(error.path(), error.localizedDescription());
        return true;
    });
    if (!enumerator) {
        m_warnings << QStringLiteral("Нет доступа к папке: ") + shown;
        return;
    }

    // The walk never follows a link, so every folder below the (canonical, unprotected) root is already
    // canonical and can only be protected when a protected location lies inside the root: only then is
    // each folder tested, which spares a link resolution of every folder in ordinary trees.
    const QStringList &protectedLocations = PathSafety::protectedSystemLocations();
    const bool mayHoldProtected = std::any_of(protectedLocations.cbegin(), protectedLocations.cend(),
        [&](const QString &location) { return PathSafety::isInside(location, root); });

    while (const FileEntry *entry = enumerator->nextEntry()) {
        m_token.checkCancellation();
        if (!entry->values)
            continue; // its values could not be read: skipped without a warning
        const ResourceValues &values = *entry->values;
        if (values.isSymbolicLink)
            continue;
        if (values.isDirectory) {
            if (values.isPackage || DuplicateScanner::isSkippedDirectory(entry->path, home)
                || isHomeTrash(values)
                || (mayHoldProtected && PathSafety::isProtectedSystemLocation(entry->path))
                || reachedBefore(values))
                enumerator->skipDescendants();
            continue;
        }
        if (values.isRegularFile)
            consider(entry->path, values);
    }
}

void Search::consider(const QString &path, const ResourceValues &values)
{
    if (values.fileSize < 1)
        return; // empty files are never counted
    // Every name of a hard-linked file counts as the walk meets it; a file with one name met again
    // was reached a second way and counts nowhere.
    if (values.linkCount < 2 && reachedBefore(values))
        return;
    ++m_scannedFileCount;
    m_scannedBytes = SizeArithmetic::add(m_scannedBytes, values.fileSize);
    if (values.fileSize < m_minSizeBytes)
        return;
    // The walk's own lstat gives the link count; a file with a second name is never a candidate.
    if (values.linkCount >= 2)
        return;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QStringView folder = QStringView(path).left(slash);
    const FileIdentity identity = values.identity();
    const quint32 folderIndex = folderOf(folder, kindOf(identity));
    const QStringView name = QStringView(path).mid(slash + 1);
    const qint64 modified = values.contentModificationDate.isValid()
        ? values.contentModificationDate.toMSecsSinceEpoch()
        : kNoDate;
    // Names are placed in 32 bits; four gibibytes of names would not fit in memory with their files.
    if (m_names.size() > qsizetype(std::numeric_limits<quint32>::max()))
        throw std::bad_alloc();
    m_found.push_back(FoundFile {
        values.fileSize, modified, identity.inode, quint32(storeName(m_names, name)), folderIndex });
}

quint32 Search::folderOf(QStringView folder, quint32 kind)
{
    const auto holds = [&](const QString &open) {
        return folder.startsWith(open)
            && (folder.size() == open.size() || folder[open.size()] == QLatin1Char('/'));
    };
    while (!m_openFolders.empty() && !holds(m_openFolders.back().first))
        m_openFolders.pop_back();
    const bool isOpen = !m_openFolders.empty() && m_openFolders.back().first.size() == folder.size();
    if (isOpen && m_folders[m_openFolders.back().second].second == kind)
        return m_openFolders.back().second;
    const quint32 index = quint32(m_folders.size());
    m_folders.emplace_back(storeName(m_folderNames, folder), kind);
    if (isOpen)
        m_openFolders.back().second = index;
    else
        m_openFolders.emplace_back(folder.toString(), index);
    return index;
}

quint32 Search::kindOf(const FileIdentity &identity)
{
    // Nearly every file has the device and type of the one before.
    const std::pair<quint64, quint32> kind { identity.device, identity.type };
    if (m_lastKind < m_kinds.size() && m_kinds[m_lastKind] == kind)
        return m_lastKind;
    const auto found = std::find(m_kinds.cbegin(), m_kinds.cend(), kind);
    m_lastKind = quint32(found - m_kinds.cbegin());
    if (found == m_kinds.cend())
        m_kinds.push_back(kind);
    return m_lastKind;
}

qsizetype Search::storeName(QByteArray &names, QStringView name)
{
    const qsizetype start = names.size();
    const bool latin1 = std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.unicode() < 0x100; });
    // The length in characters, twice, plus one for UTF-16; seven bits a byte, the last byte below 0x80.
    quint64 header = quint64(name.size()) * 2 + (latin1 ? 0 : 1);
    while (header >= 0x80) {
        names.append(char(0x80 | (header & 0x7f)));
        header >>= 7;
    }
    names.append(char(header));
    if (latin1) {
        for (const QChar c : name)
            names.append(char(uchar(c.unicode())));
    } else {
        names.append(reinterpret_cast<const char *>(name.utf16()), name.size() * 2);
    }
    return start;
}

// The header of a stored name: its length in characters and whether it is UTF-16; moves `at` past it.
std::pair<qsizetype, bool> nameHeader(const QByteArray &names, qsizetype &at)
{
    quint64 header = 0;
    for (int shift = 0;; shift += 7) {
        const uchar byte = uchar(names[at++]);
        header |= quint64(byte & 0x7f) << shift;
        if (byte < 0x80)
            break;
    }
    return { qsizetype(header / 2), (header & 1) != 0 };
}

qsizetype Search::storedLength(const QByteArray &stored, qsizetype start)
{
    return nameHeader(stored, start).first;
}

qsizetype Search::storedNameSize(const QByteArray &names, qsizetype start)
{
    qsizetype at = start;
    const auto [length, utf16] = nameHeader(names, at);
    return at - start + length * (utf16 ? 2 : 1);
}

void Search::appendStored(QString &text, const QByteArray &stored, qsizetype start)
{
    qsizetype at = start;
    const auto [length, utf16] = nameHeader(stored, at);
    const char *bytes = stored.constData() + at;
    if (!utf16) {
        text.append(QLatin1StringView(bytes, length));
        return;
    }
    const qsizetype before = text.size();
    text.resize(before + length);
    std::memcpy(text.data() + before, bytes, size_t(length) * 2);
}

qsizetype Search::keepCandidates()
{
    // What only the walk needed goes before the candidates take their room.
    release(m_reached);
    // The size buckets: files of a size that a second file has are candidates, in walk order.
    std::vector<qsizetype> bySize(m_found.size());
    for (size_t i = 0; i < bySize.size(); ++i)
        bySize[i] = qsizetype(i);
    std::sort(bySize.begin(), bySize.end(),
        [this](qsizetype a, qsizetype b) { return m_found[size_t(a)].size < m_found[size_t(b)].size; });
    std::vector<bool> isCandidate(m_found.size());
    for (size_t start = 0; start < bySize.size();) {
        size_t end = start + 1;
        while (
            end < bySize.size() && m_found[size_t(bySize[end])].size == m_found[size_t(bySize[start])].size)
            ++end;
        if (end - start >= 2) {
            for (size_t k = start; k < end; ++k)
                isCandidate[size_t(bySize[k])] = true;
        }
        start = end;
    }
    release(bySize);
    // Only the candidates' records and names stay, moved up in place in walk order: no second copy.
    size_t kept = 0;
    qsizetype namesEnd = 0;
    char *names = m_names.data();
    for (size_t i = 0; i < m_found.size(); ++i) {
        if (!isCandidate[i])
            continue;
        FoundFile file = m_found[i];
        const qsizetype nameSize = storedNameSize(m_names, file.nameStart);
        std::memmove(names + namesEnd, names + file.nameStart, size_t(nameSize));
        file.nameStart = quint32(namesEnd);
        namesEnd += nameSize;
        m_found[kept++] = file;
    }
    release(isCandidate);
    // The candidate order and the hashed files name a candidate in 32 bits; four billion candidates would
    // not fit in memory anyway.
    if (kept > std::numeric_limits<quint32>::max())
        throw std::bad_alloc();
    m_found.resize(kept);
    m_found.shrink_to_fit();
    m_names.resize(namesEnd);
    m_names.squeeze();
    m_folderNames.squeeze();
    release(m_openFolders);
    // The records are put in candidate order in place, one cycle of the order after the other, so that
    // the order itself need not stay: a candidate's position is where its record lies.
    std::vector<quint32> order(kept);
    for (size_t i = 0; i < kept; ++i)
        order[i] = quint32(i);
    sortByPath(order);
    for (size_t start = 0; start < kept; ++start) {
        if (order[start] == start)
            continue;
        const FoundFile first = m_found[start];
        size_t at = start;
        for (;;) {
            const size_t from = order[at];
            order[at] = quint32(at);
            if (from == start) {
                m_found[at] = first;
                break;
            }
            m_found[at] = m_found[from];
            at = from;
        }
    }
    // The walk's threads freed their paths into arenas of their own; what is free goes back before the
    // hashing takes its room.
    ::malloc_trim(0);
    return qsizetype(kept);
}

// Runs task(0) … task(count − 1), the first on this thread and each other on a thread of its own (on
// this one too when no thread can be started), and returns when all are done.
template <typename Task> void runOnThreads(size_t count, const Task &task)
{
    std::vector<std::thread> threads;
    threads.reserve(count > 0 ? count - 1 : 0);
    for (size_t i = 1; i < count; ++i) {
        try {
            threads.emplace_back(task, i);
        } catch (const std::system_error &) {
            task(i);
        }
    }
    if (count > 0)
        task(0);
    for (std::thread &thread : threads)
        thread.join();
}

void Search::sortByPath(std::vector<quint32> &indices) const
{
    // Paths are compared as the sort needs them, in two texts per thread that keep their room: a
    // collation key per file would cost more than its path, for hundreds of thousands of files. Slices
    // are sorted on threads of their own, then merged pairwise, each round's merges side by side.
    // Stable sorts and merges (the left run first among equals) keep equal paths in walk order.
    const auto less = [this](quint32 a, quint32 b) {
        thread_local QString left;
        thread_local QString right;
        writePath(left, m_found[size_t(a)]);
        writePath(right, m_found[size_t(b)]);
        return TextRules::localizedStandardCompare(left, right) < 0;
    };
    constexpr size_t kMinSlice = 4096;
    const size_t slices = std::clamp<size_t>(indices.size() / kMinSlice, 1, size_t(m_walkThreads));
    const size_t sliceSize = (indices.size() + slices - 1) / slices;
    std::vector<size_t> bounds; // run r is [bounds[r], bounds[r + 1])
    for (size_t slice = 0; slice <= slices; ++slice)
        bounds.push_back(std::min(indices.size(), slice * sliceSize));
    const auto at
        = [](std::vector<quint32> &list, size_t position) { return list.begin() + std::ptrdiff_t(position); };
    runOnThreads(slices, [&](size_t slice) {
        std::stable_sort(at(indices, bounds[slice]), at(indices, bounds[slice + 1]), less);
    });
    std::vector<quint32> merged(indices.size());
    while (bounds.size() > 2) {
        const size_t runs = bounds.size() - 1;
        // Each pair is merged in parts of its own output, side by side, so that the last rounds, with
        // few pairs left, keep every thread busy: part p starts where the merge path crosses its
        // offset, found by a binary search (what std::merge takes first among equals: the left run).
        struct Part {
            size_t left, leftEnd, right, rightEnd, out;
        };
        std::vector<Part> parts;
        const size_t pairs = (runs + 1) / 2;
        const size_t partsPerPair = std::max<size_t>(1, slices / pairs);
        for (size_t pair = 0; pair < pairs; ++pair) {
            const size_t from = bounds[2 * pair];
            const size_t middle = bounds[std::min(2 * pair + 1, runs)];
            const size_t to = bounds[std::min(2 * pair + 2, runs)];
            const size_t leftSize = middle - from;
            const size_t rightSize = to - middle;
            const auto split = [&](size_t offset) {
                // How many of the first `offset` outputs come from the left run.
                size_t low = offset > rightSize ? offset - rightSize : 0;
                size_t high = std::min(offset, leftSize);
                while (low < high) {
                    const size_t fromLeft = low + (high - low) / 2;
                    if (less(indices[middle + offset - fromLeft - 1], indices[from + fromLeft]))
                        high = fromLeft;
                    else
                        low = fromLeft + 1;
                }
                return low;
            };
            size_t previousOffset = 0;
            size_t previousLeft = 0;
            for (size_t part = 1; part <= partsPerPair; ++part) {
                const size_t offset = (to - from) * part / partsPerPair;
                const size_t left = part == partsPerPair ? leftSize : split(offset);
                parts.push_back(
                    Part { from + previousLeft, from + left, middle + (previousOffset - previousLeft),
                        middle + (offset - left), from + previousOffset });
                previousOffset = offset;
                previousLeft = left;
            }
        }
        runOnThreads(parts.size(), [&](size_t index) {
            const Part &part = parts[index];
            std::merge(at(indices, part.left), at(indices, part.leftEnd), at(indices, part.right),
                at(indices, part.rightEnd), at(merged, part.out), less);
        });
        std::vector<size_t> next;
        for (size_t run = 0; run < runs; run += 2)
            next.push_back(bounds[run]);
        next.push_back(bounds[runs]);
        bounds = std::move(next);
        indices.swap(merged);
    }
}

void Search::reportHashing(qsizetype index, qsizetype count, const FoundFile &file) const
{
    if (!m_progress)
        return;
    // One report per file: the text is put together in one allocation.
    const auto appendNumber = [](QString &text, qsizetype number) {
        char digits[24];
        char *end = digits + sizeof digits;
        char *at = end;
        do {
            *--at = char('0' + number % 10);
            number /= 10;
        } while (number > 0);
        text.append(QLatin1StringView(at, end - at));
    };
    static const QString kFile = QStringLiteral("Файл ");
    static const QString kOf = QStringLiteral(" из ");
    QString detail;
    detail.reserve(kFile.size() + kOf.size() + 2 * 20 + 2 + storedLength(m_names, file.nameStart));
    detail.append(kFile);
    appendNumber(detail, index + 1);
    detail.append(kOf);
    appendNumber(detail, count);
    detail.append(QLatin1StringView(": "));
    appendName(detail, file);
    report(DuplicateScanPhase::hashing, QStringLiteral("Сравниваю содержимое"), std::move(detail),
        double(index) / double(count));
}

Digests Search::hashOnThisThread()
{
    const qsizetype count = qsizetype(m_found.size());
    Digests digests { std::vector<Digest>(size_t(count)), std::vector<bool>(size_t(count)) };
    FileHasher hasher;
    HashSourceOpener opener;
    for (qsizetype i = 0; i < count; ++i) {
        const FoundFile &file = candidate(i);
        m_token.checkCancellation();
        reportHashing(i, count, file);
        const QString path = pathOf(file);
        try {
            // Opened as the pool's workers open it, so both read the same file.
            HashSource source = opener.open(path);
            source.adviseReadAheadIfWaiting();
            digests.byCandidate[size_t(i)] = hasher.sha256(source, m_token);
            ++m_hashedFileCount;
            digests.hashed[size_t(i)] = true;
        } catch (const CancellationError &) {
            throw;
        } catch (const FileError &error) {
            noteUnreadable(path, error.localizedDescription());
        } catch (const std::exception &) {
            // Only a failure of the digest itself gets here; report it like a read error.
            noteUnreadable(path, ErrorText::description(EIO));
        }
    }
    return digests;
}

Digests Search::hashOnPool(int workers, const ReadWaitProbe &probe)
{
    const qsizetype count = qsizetype(m_found.size());
    Digests digests { std::vector<Digest>(size_t(count)), std::vector<bool>(size_t(count)) };
    qsizetype applied = 0;
    {
        // The workers put each path together themselves: the candidates stay as they are while they hash.
        const auto open = [this](HashSourceOpener &opener, quint32 position) {
            return opener.open(pathOf(candidate(position)));
        };
        DuplicateHashingPool pool(workers, m_token, open, digests.byCandidate, probe);
        if (pool.workerCount() == 0)
            return hashOnThisThread();
        // Outcomes are applied strictly in candidate order, exactly as hashOnThisThread applies them.
        const auto apply = [&](DuplicateHashingPool::Outcome outcome) {
            switch (outcome.kind) {
            case DuplicateHashingPool::Outcome::Kind::cancelled:
                throw CancellationError();
            case DuplicateHashingPool::Outcome::Kind::unreadable:
                noteUnreadable(pathOf(candidate(applied)), outcome.errorDescription);
                break;
            case DuplicateHashingPool::Outcome::Kind::hashed:
                ++m_hashedFileCount;
                digests.hashed[size_t(applied)] = true;
                break;
            }
            ++applied;
        };
        // Files go to the pool a few hundred at a time (or a mebibyte's worth), each after its report as
        // on one thread, and whatever outcomes are known by then are applied: one lock per handful, not
        // two per file, and enough at once for every worker to take a batch.
        constexpr size_t kSubmittedAtOnce = 256;
        constexpr qint64 kSubmittedBytesAtOnce = 1024 * 1024;
        std::vector<qint64> pending;
        pending.reserve(kSubmittedAtOnce);
        qint64 pendingBytes = 0;
        std::vector<DuplicateHashingPool::Outcome> outcomes;
        // Taken a few thousand at a time: after a large file, tens of thousands may be known at once.
        constexpr size_t kTakenAtOnce = 4096;
        const auto applyFinished = [&](bool wait) {
            do {
                outcomes.clear();
                pool.takeFinished(outcomes, wait, kTakenAtOnce);
                for (DuplicateHashingPool::Outcome &outcome : outcomes)
                    apply(std::move(outcome));
                wait = false;
            } while (outcomes.size() == kTakenAtOnce);
        };
        for (qsizetype i = 0; i < count; ++i) {
            const FoundFile &file = candidate(i);
            m_token.checkCancellation();
            reportHashing(i, count, file);
            pending.push_back(file.size);
            pendingBytes += file.size;
            if (pending.size() >= kSubmittedAtOnce || pendingBytes >= kSubmittedBytesAtOnce
                || i + 1 == count) {
                pool.submit(pending);
                pendingBytes = 0;
                applyFinished(false);
            }
        }
        while (applied < count)
            applyFinished(true);
    }
    // The workers' memory goes back before the groups take theirs.
    ::malloc_trim(0);
    return digests;
}

std::vector<DuplicateGroup> Search::groups(Digests digests) const
{
    // The hashed candidates by position; the rest of the table is looked up through them.
    std::vector<quint32> hashed;
    hashed.reserve(size_t(std::count(digests.hashed.cbegin(), digests.hashed.cend(), true)));
    for (size_t i = 0; i < digests.hashed.size(); ++i) {
        if (digests.hashed[i])
            hashed.push_back(quint32(i));
    }
    release(digests.hashed);
    const std::vector<Digest> &table = digests.byCandidate; // emptied before the groups are made
    const auto sizeOf = [this](quint32 position) { return candidate(position).size; };
    // The hash buckets: equal (size, digest) next to each other, candidate order kept inside each. The
    // files come in candidate order, so ordering by it last is a stable sort, without a stable sort's
    // copy of the whole list. They are ordered by digest first, which nearly always decides within its
    // first eight bytes and needs no look-up of the size; files of one digest and different sizes (which
    // no real pair of files has) are then ordered by size within their run. The digests are spread
    // evenly, so parting them by their first four bits gives sixteen even parts to sort side by side.
    const auto prefix = [](const Digest &digest) {
        quint64 value = 0;
        for (size_t k = 0; k < sizeof value; ++k)
            value = value << 8 | digest[k];
        return value;
    };
    const auto byDigest = [&](quint32 a, quint32 b) {
        const quint64 prefixA = prefix(table[a]);
        const quint64 prefixB = prefix(table[b]);
        if (prefixA != prefixB)
            return prefixA < prefixB;
        if (table[a] != table[b])
            return table[a] < table[b];
        return a < b;
    };
    constexpr unsigned kPartBits = 4;
    std::vector<size_t> partBounds { 0, hashed.size() };
    for (unsigned bit = 0; bit < kPartBits; ++bit) {
        std::vector<size_t> finer { 0 };
        for (size_t part = 0; part + 1 < partBounds.size(); ++part) {
            const auto middle = std::partition(hashed.begin() + std::ptrdiff_t(partBounds[part]),
                hashed.begin() + std::ptrdiff_t(partBounds[part + 1]),
                [&](quint32 position) { return ((table[position][0] << bit) & 0x80) == 0; });
            finer.push_back(size_t(middle - hashed.begin()));
            finer.push_back(partBounds[part + 1]);
        }
        partBounds = std::move(finer);
    }
    const size_t parts = partBounds.size() - 1;
    const size_t threads
        = std::clamp<size_t>(hashed.size() / 4096, 1, std::min<size_t>(parts, m_walkThreads));
    runOnThreads(threads, [&](size_t thread) {
        for (size_t part = thread; part < parts; part += threads) {
            std::sort(hashed.begin() + std::ptrdiff_t(partBounds[part]),
                hashed.begin() + std::ptrdiff_t(partBounds[part + 1]), byDigest);
        }
    });
    for (size_t start = 0; start < hashed.size();) {
        size_t end = start + 1;
        while (end < hashed.size() && table[hashed[end]] == table[hashed[start]])
            ++end;
        if (end - start >= 2) {
            std::stable_sort(hashed.begin() + std::ptrdiff_t(start), hashed.begin() + std::ptrdiff_t(end),
                [&](quint32 a, quint32 b) { return sizeOf(a) < sizeOf(b); });
        }
        start = end;
    }
    // Most candidates are alone in their bucket: only the others stay while the groups take their room.
    // The digest is compared first: the size is a look-up elsewhere.
    const auto sameBucket
        = [&](quint32 a, quint32 b) { return table[a] == table[b] && sizeOf(a) == sizeOf(b); };
    size_t kept = 0;
    for (size_t i = 0; i < hashed.size(); ++i) {
        if ((i > 0 && sameBucket(hashed[i - 1], hashed[i]))
            || (i + 1 < hashed.size() && sameBucket(hashed[i], hashed[i + 1])))
            hashed[kept++] = hashed[i];
    }
    hashed.resize(kept);
    hashed.shrink_to_fit();
    // The buckets with their digests; then the table goes before the files take their room.
    struct Bucket {
        size_t first, end;
        Digest digest;
    };
    std::vector<Bucket> buckets;
    for (size_t start = 0; start < hashed.size();) {
        size_t end = start + 1;
        while (end < hashed.size() && sameBucket(hashed[start], hashed[end]))
            ++end;
        if (end - start >= 2)
            buckets.push_back(Bucket { start, end, table[hashed[start]] });
        start = end;
    }
    release(digests.byCandidate);
    ::malloc_trim(0);
    std::vector<DuplicateGroup> result;
    result.reserve(buckets.size());
    for (const Bucket &bucket : buckets) {
        // Candidates are in file-browser order already, so each bucket is too: a stable sort by path
        // would leave it as it is. (Made on this thread: on several, the paths would be spread over
        // their memory arenas, for no time saved.)
        std::vector<DuplicateFile> files;
        files.reserve(bucket.end - bucket.first);
        for (size_t k = bucket.first; k < bucket.end; ++k)
            files.push_back(duplicateFile(candidate(hashed[k])));
        result.emplace_back(hexFromDigest(bucket.digest), sizeOf(hashed[bucket.first]), std::move(files));
    }
    std::stable_sort(result.begin(), result.end(), [](const DuplicateGroup &a, const DuplicateGroup &b) {
        const qint64 savingsA = a.potentialSavingsBytes();
        const qint64 savingsB = b.potentialSavingsBytes();
        if (savingsA != savingsB)
            return savingsA > savingsB;
        return a.hash() < b.hash();
    });
    return result;
}

void Search::noteUnreadable(const QString &path, const QString &errorDescription)
{
    ++m_unreadableCount;
    if (m_unreadableSamples.size() < kMaxUnreadableSamples)
        m_unreadableSamples << DisplayFormat::abbreviatedPath(path) + QStringLiteral(": ") + errorDescription;
}

QStringList Search::takeWarnings()
{
    QStringList warnings = std::move(m_warnings);
    if (m_unreadableCount > 0) {
        warnings << QStringLiteral("Не удалось прочитать ") + QString::number(m_unreadableCount)
                + QLatin1Char(' ')
                + DisplayFormat::plural(m_unreadableCount,
                    { QStringLiteral("объект"), QStringLiteral("объекта"), QStringLiteral("объектов") })
                + QLatin1Char('.');
        warnings << m_unreadableSamples;
    }
    // Linux has no cloud placeholders, so the warning about skipped cloud files never arises.
    return warnings;
}

} // namespace

DuplicateScanner::DuplicateScanner(std::shared_ptr<FileManager> fileManager, QString homeDirectory)
    : m_fileManager(std::move(fileManager))
    , m_homeDirectory(std::move(homeDirectory))
{ }

QStringList DuplicateScanner::uniqueRoots(const QStringList &roots)
{
    QStringList canonicalRoots;
    canonicalRoots.reserve(roots.size());
    for (const QString &root : roots)
        canonicalRoots << PathSafety::canonical(root);
    std::stable_sort(canonicalRoots.begin(), canonicalRoots.end(),
        [](const QString &a, const QString &b) { return componentCount(a) < componentCount(b); });
    QStringList result;
    for (const QString &root : std::as_const(canonicalRoots)) {
        const bool covered = std::any_of(result.cbegin(), result.cend(),
            [&](const QString &kept) { return PathSafety::isSameOrInside(root, kept); });
        if (!covered)
            result << root;
    }
    return result;
}

bool DuplicateScanner::isSkippedDirectory(const QString &path, const QString &home)
{
    Q_UNUSED(home);
    const QString name = PathNames::lastComponent(path);
    if (name == QLatin1String(".Trash") || name == QLatin1String(".Trashes")
        || name == QLatin1String(".Spotlight-V100") || name == QLatin1String(".fseventsd"))
        return true;
    // A volume's freedesktop Trash of one user, ".Trash-UID" (".Trash/UID" is covered by ".Trash").
    static const QLatin1String kVolumeTrashPrefix(".Trash-");
    if (name.size() <= kVolumeTrashPrefix.size() || !name.startsWith(kVolumeTrashPrefix))
        return false;
    return std::all_of(name.cbegin() + kVolumeTrashPrefix.size(), name.cend(),
        [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

DuplicateScanResult DuplicateScanner::scan(const QStringList &roots, qint64 minSizeBytes, bool includeHidden,
    const DuplicateScanProgressHandler &progress, const StopToken &stopToken) const
{
    const auto started = std::chrono::steady_clock::now();
    const QStringList searchRoots = uniqueRoots(roots);

    const int walkThreads = m_walkThreads == 0 ? EnumerationOptions::machineThreads() : m_walkThreads;
    Search search(*m_fileManager, walkThreads, minSizeBytes, includeHidden, progress, stopToken);
    search.report(DuplicateScanPhase::enumerating, QStringLiteral("Просматриваю папки"),
        QStringLiteral("Сравниваю размеры файлов"), std::nullopt);
    for (const QString &root : searchRoots)
        search.walk(root, m_homeDirectory);

    const qsizetype candidateCount = search.keepCandidates();
    int threads = m_hashingThreads;
    if (threads == 0)
        threads = DuplicateHashingPool::automaticWorkerCount();
    threads = int(std::min<qsizetype>(threads, candidateCount));
    Digests hashed;
    if (threads > 1) {
        const ReadWaitProbe probe = m_readWaitProbe ? m_readWaitProbe : DuplicateHashingPool::systemProbe();
        hashed = search.hashOnPool(threads, probe);
    } else {
        hashed = search.hashOnThisThread();
    }

    std::vector<DuplicateGroup> groups = search.groups(std::move(hashed));
    QStringList warnings = search.takeWarnings();
    search.report(DuplicateScanPhase::finished, QStringLiteral("Готово"),
        QStringLiteral("Найдено групп: ") + QString::number(groups.size()), 1.0);

    const double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return DuplicateScanResult(searchRoots, std::move(groups), search.m_scannedFileCount,
        search.m_hashedFileCount, search.m_scannedBytes, minSizeBytes, duration,
        QDateTime::currentDateTimeUtc(), std::move(warnings));
}

} // namespace CleanCore
