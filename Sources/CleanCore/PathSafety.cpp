#include "PathSafety.h"

#include "Platform/FileIdentity.h"
#include "Platform/PathBytes.h"
#include "TextRules.h"

#include <QDir>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <system_error>

namespace CleanCore::PathSafety {

namespace {

// The item itself: a trailing "/" would make lstat follow a link, so it is dropped first.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The item itself, never a link's target; none for an empty path.
std::optional<ResourceValues> valuesOf(const QString &path, const FileManager &fileManager)
{
    const QString item = withoutTrailingSlash(path);
    return item.isEmpty() ? std::nullopt : fileManager.resourceValues(item);
}

QString joined(const QStringList &components, qsizetype count)
{
    QString result;
    for (qsizetype i = 0; i < count; ++i)
        result += QLatin1Char('/') + components.at(i);
    return result.isEmpty() ? QStringLiteral("/") : result;
}

std::optional<QString> realPath(const QString &path)
{
    char *resolved = ::realpath(PathBytes::encoded(path).constData(), nullptr);
    if (!resolved)
        return std::nullopt;
    QString result = PathBytes::decoded(resolved);
    std::free(resolved);
    return result;
}

// Resolves the links of the longest prefix that exists; the missing rest cannot hold links and is
// appended as it is. A dangling link therefore stays where it lies.
QString resolvingLinks(const QString &standardizedPath)
{
    const QStringList components = standardizedPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (qsizetype count = components.size(); count >= 0; --count) {
        const std::optional<QString> resolved = realPath(joined(components, count));
        if (!resolved)
            continue;
        QString result = *resolved;
        for (qsizetype i = count; i < components.size(); ++i)
            result += QLatin1Char('/') + components.at(i);
        return result;
    }
    return standardizedPath;
}

// Both paths canonical. Compared in NFC by whole path components: NFC never joins a character across
// "/", and unlike a grapheme-bounded prefix this keeps a name that starts with a combining mark inside
// its folder.
bool containsCanonical(const QString &item, const QString &root)
{
    const QString a = TextRules::nfc(item);
    const QString r = TextRules::nfc(root);
    if (a == r)
        return true;
    const QString prefix = r.endsWith(QLatin1Char('/')) ? r : r + QLatin1Char('/');
    return a.startsWith(prefix);
}

} // namespace

QString homeDirectory()
{
    // $HOME's own bytes; Qt's home path would decode them lossily.
    const QByteArray home = qgetenv("HOME");
    return standardized(home.startsWith('/') ? PathBytes::decoded(home) : QDir::homePath());
}

QString standardized(const QString &path)
{
    if (path.isEmpty())
        return path;
    const QString absolute
        = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    QStringList kept;
    for (const QString &component : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (component == QLatin1String("."))
            continue;
        if (component == QLatin1String("..")) {
            if (!kept.isEmpty())
                kept.removeLast();
            continue;
        }
        kept.append(component);
    }
    return joined(kept, kept.size());
}

QString canonical(const QString &path)
{
    const QString standard = standardized(path);
    if (standard.isEmpty())
        return standard;
    return standardized(resolvingLinks(standard));
}

bool isSameOrInside(const QString &item, const QString &root)
{
    return containsCanonical(canonical(item), canonical(root));
}

bool isInside(const QString &item, const QString &root)
{
    const QString a = canonical(item);
    const QString r = canonical(root);
    return !TextRules::equals(a, r) && containsCanonical(a, r);
}

const QStringList &protectedSystemLocations()
{
    static const QStringList locations = {
        QStringLiteral("/System"),
        QStringLiteral("/usr"),
        QStringLiteral("/bin"),
        QStringLiteral("/sbin"),
        QStringLiteral("/Library"),
        QStringLiteral("/Applications"),
        QStringLiteral("/private/etc"),
        QStringLiteral("/private/var/db"),
        QStringLiteral("/private/var/root"),
        // The Linux folders of the same role. Not /root: people run the program as root, and their own
        // home must stay usable.
        QStringLiteral("/etc"),
        QStringLiteral("/var/lib"),
        QStringLiteral("/boot"),
        QStringLiteral("/opt"),
        QStringLiteral("/lib"),
        QStringLiteral("/lib32"),
        QStringLiteral("/lib64"),
        QStringLiteral("/libx32"),
        QStringLiteral("/dev"),
        QStringLiteral("/proc"),
        QStringLiteral("/sys"),
        QStringLiteral("/run"),
    };
    return locations;
}

bool isProtectedSystemLocation(const QString &path)
{
    const QString item = canonical(path);
    for (const QString &location : protectedSystemLocations()) {
        if (containsCanonical(item, canonical(location)))
            return true;
    }
    return false;
}

QStringList applicationRootCandidates(const QString &home)
{
    // Linux has no domain lookup: the machine's folder is "/Applications", the user's is under $HOME.
    return {
        QStringLiteral("/Applications"),
        standardized(home + QStringLiteral("/Applications")),
        standardized(homeDirectory() + QStringLiteral("/Applications")),
    };
}

QStringList acceptedApplicationRoots(const QStringList &candidates, const FileManager &fileManager)
{
    QStringList accepted;
    for (const QString &candidate : candidates) {
        // Exact canonical paths: a canonically equivalent spelling is another folder on Linux.
        const QString c = canonical(candidate);
        if (accepted.contains(c) || !isDirectory(c, fileManager) || isSymbolicLink(candidate, fileManager)
            || isSameOrInside(c, QStringLiteral("/System")))
            continue;
        accepted.append(c);
    }
    return accepted;
}

QStringList existingApplicationRoots(const QString &home, const FileManager &fileManager)
{
    return acceptedApplicationRoots(applicationRootCandidates(home), fileManager);
}

qint64 allocatedBytesOfFile(const QString &path, const FileManager &fileManager)
{
    const std::optional<ResourceValues> values = valuesOf(path, fileManager);
    return values && values->isRegularFile ? values->allocatedSize : 0;
}

qint64 allocatedSize(const QString &path, const FileManager &fileManager)
{
    const std::optional<ResourceValues> values = valuesOf(path, fileManager);
    if (!values || values->isSymbolicLink)
        return 0;
    if (values->isRegularFile)
        return values->allocatedSize;
    if (!values->isDirectory)
        return 0;

    // The file manager's walk stats each entry relative to its open folder, as du does; a walk by full
    // paths (fts with FTS_NOCHDIR) spends half again as long resolving every path from the root. Links
    // are reported as entries and never entered; unreadable folders are passed over.
    EnumerationOptions options;
    options.sizesOnly = true;
    options.threads = EnumerationOptions::machineThreads();
    const std::unique_ptr<DirectoryEnumerator> walk = fileManager.enumerator(path, options, {});
    if (!walk)
        return 0;
    qint64 total = 0;
    // A file with several names inside the tree occupies its blocks once, as du counts it.
    FileIdentitySet linked;
    while (const FileEntry *entry = walk->nextEntry()) {
        // Folders, links, special files and entries without values add nothing.
        if (!entry->values || !entry->values->isRegularFile)
            continue;
        const ResourceValues &file = *entry->values;
        if (file.linkCount >= 2 && !linked.insert(FileIdentity { file.device, file.inode }))
            continue;
        total += file.allocatedSize;
    }
    return total;
}

AllocatedSizes::AllocatedSizes(QStringList paths, const FileManager &fileManager)
    : m_paths(std::move(paths))
    , m_fileManager(fileManager)
    , m_sizes(size_t(m_paths.size()))
{
    const int threads = int(std::min<qsizetype>(EnumerationOptions::machineThreads(), m_paths.size()));
    m_threads.reserve(size_t(threads));
    for (int i = 0; i < threads; ++i) {
        try {
            m_threads.emplace_back([this] { work(); });
        } catch (const std::system_error &) {
            break; // fewer threads; with none, take() measures on the caller's thread
        }
    }
}

AllocatedSizes::~AllocatedSizes()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    for (std::thread &thread : m_threads)
        thread.join();
}

void AllocatedSizes::work()
{
    std::unique_lock lock(m_mutex);
    while (!m_stopping && m_next < m_paths.size()) {
        const qsizetype index = m_next++;
        lock.unlock();
        // A failure (a file manager that throws) reaches the caller when it takes this item, as if
        // it had measured the item itself.
        Measured measured;
        try {
            measured.size = allocatedSize(m_paths[index], m_fileManager);
        } catch (...) {
            measured.error = std::current_exception();
        }
        lock.lock();
        m_sizes[size_t(index)] = std::move(measured);
        m_measured.notify_all();
    }
}

qint64 AllocatedSizes::take(qsizetype index)
{
    std::unique_lock lock(m_mutex);
    if (index >= m_next) {
        // Not taken by any thread yet (or there are none): measured here, the threads go on past it.
        if (m_threads.empty() || index == m_next) {
            if (index == m_next)
                ++m_next;
            lock.unlock();
            return allocatedSize(m_paths[index], m_fileManager);
        }
    }
    m_measured.wait(lock, [&] { return m_sizes[size_t(index)].has_value(); });
    const Measured &measured = *m_sizes[size_t(index)];
    if (measured.error)
        std::rethrow_exception(measured.error);
    return measured.size;
}

bool isSymbolicLink(const QString &path, const FileManager &fileManager)
{
    const std::optional<ResourceValues> values = valuesOf(path, fileManager);
    return values && values->isSymbolicLink;
}

bool isDirectory(const QString &path, const FileManager &fileManager)
{
    bool isFolder = false;
    return fileManager.fileExists(path, &isFolder) && isFolder;
}

} // namespace CleanCore::PathSafety
