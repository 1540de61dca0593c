/*
 * Answers identifier lookups from an index that maps each normalised identifier to one path. The
 * constructor only settles which folders count; the first applicationPath() call with a non-blank
 * identifier walks them through buildIndex(), and later calls read the finished hash. Bundles come
 * from folders ending in ".app", desktop entries from the XDG folders, and both walks rest on
 * listFolder(). Its fixed name order decides which of two duplicates wins.
 */
#include "Platform/ApplicationRegister.h"

#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/PathBytes.h"

#include "Platform/PropertyList.h"
#include "TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace CleanCore {

namespace {

// Bundles are looked for in a root and up to this many folder levels below it, as the scan does.
constexpr int kMaxBundleDepth = 3;
// Desktop entries may sit in sub-folders; symbolic links to folders are not followed, so this
// only bounds unusually deep trees.
constexpr int kMaxDesktopDepth = 8;

// The one spelling used both to store and to look up, so "Org.Example.App" finds
// "org.example.app". Normalising comes last because lower-casing may itself leave a character
// decomposed.
QString key(const QString &identifier)
{
    return TextRules::nfc(TextRules::lowercased(identifier));
}

// A link to a file sets both isSymbolicLink and isRegularFile, a link to a folder sets
// isSymbolicLink alone, and a socket or device sets none.
struct Entry {
    QString name;
    bool isDirectory = false; // the entry itself, not followed
    bool isSymbolicLink = false;
    bool isRegularFile = false; // links followed
};

// The entries of a folder in file-browser order; nothing for a folder that cannot be read.
std::vector<Entry> listFolder(const QString &folder)
{
    std::vector<Entry> entries;
    DIR *dir = ::opendir(PathBytes::encoded(folder).constData());
    if (!dir)
        return entries;
    // The descriptor belongs to dir and is closed by closedir(); closing it separately would break
    // the stream.
    const int fd = ::dirfd(dir);
    while (const dirent *item = ::readdir(dir)) {
        if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
            continue;
        // An entry that vanishes between readdir() and this call is left out, and the listing goes
        // on.
        struct stat own { };
        if (::fstatat(fd, item->d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        Entry entry;
        entry.name = PathBytes::decoded(item->d_name);
        entry.isDirectory = S_ISDIR(own.st_mode);
        entry.isSymbolicLink = S_ISLNK(own.st_mode);
        struct stat followed { };
        // Only a link needs the second stat; a dangling one fails it and counts as no regular
        // file.
        entry.isRegularFile = entry.isSymbolicLink
            ? ::fstatat(fd, item->d_name, &followed, 0) == 0 && S_ISREG(followed.st_mode)
            : S_ISREG(own.st_mode);
        entries.push_back(std::move(entry));
    }
    ::closedir(dir);
    // readdir() gives no particular order. Sorting makes the choice between duplicate identifiers
    // repeatable.
    TextRules::stableSortByName(entries, [](const Entry &e) { return e.name; });
    return entries;
}

// The root is depth 0 and depth 3 is still listed: root/a/b/c/X.app is found, while root/a/b/c/d
// is not opened.
void collectBundles(const QString &folder, int depth, QStringList &bundles)
{
    if (depth > kMaxBundleDepth)
        return;
    for (const Entry &entry : listFolder(folder)) {
        if (entry.name.startsWith(QLatin1Char('.')) || entry.isSymbolicLink || !entry.isDirectory)
            continue;
        const QString path = PathNames::childPath(folder, entry.name);
        // Letter case is ignored, so "X.APP" is a bundle too. A bundle is not descended into,
        // which keeps applications nested inside it out of the index.
        if (TextRules::hasSuffix(TextRules::lowercased(entry.name), QStringLiteral(".app")))
            bundles.append(path);
        else
            collectBundles(path, depth + 1, bundles);
    }
}

// Desktop file IDs: the path below the applications folder with "/" turned into "-".
void collectDesktopEntries(
    const QString &folder, const QString &prefix, int depth, QHash<QString, QString> &index)
{
    if (depth > kMaxDesktopDepth)
        return;
    static const QString suffix = QStringLiteral(".desktop");
    for (const Entry &entry : listFolder(folder)) {
        const QString path = PathNames::childPath(folder, entry.name);
        if (entry.isDirectory) {
            // The prefix grows by one folder name per level: "a/b/c.desktop" passes "a-" and then
            // "a-b-", and ends as "a-b-c".
            collectDesktopEntries(path, prefix + entry.name + QLatin1Char('-'), depth + 1, index);
        } else if (entry.isRegularFile && entry.name.size() > suffix.size() && entry.name.endsWith(suffix)) {
            const QString identifier = prefix + entry.name.chopped(suffix.size());
            index.insert(key(identifier), path); // a later insertion replaces an earlier one
        }
    }
}

// XDG base-directory rules: unset or empty takes the default, relative paths are ignored.
QString dataHome(const QString &homeDirectory)
{
    const QString value = qEnvironmentVariable("XDG_DATA_HOME");
    if (!value.isEmpty() && QDir::isAbsolutePath(value))
        return QDir::cleanPath(value);
    return QDir::cleanPath(homeDirectory + QStringLiteral("/.local/share"));
}

QStringList dataDirs()
{
    // The defaults stand in only for an unset or empty variable; a value holding nothing but
    // relative paths gives an empty list.
    const QString value = qEnvironmentVariable("XDG_DATA_DIRS");
    if (value.isEmpty())
        return { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") };
    QStringList dirs;
    for (const QString &dir : value.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(dir))
            dirs.append(QDir::cleanPath(dir));
    return dirs;
}

} // namespace

// Only an absent applicationFolders triggers the lookup of the usual folders; a list that is
// present but empty means that no bundles are searched for.
LinuxApplicationRegister::LinuxApplicationRegister(const QString &homeDirectory,
    std::optional<QStringList> applicationFolders, QHash<QString, QString> scannedIdentifiers)
    : m_applicationFolders(
        applicationFolders ? *applicationFolders : PathSafety::existingApplicationRoots(homeDirectory))
    , m_scannedIdentifiers(std::move(scannedIdentifiers))
{
    QStringList dataFolders = { dataHome(homeDirectory) };
    dataFolders += dataDirs();
    for (const QString &folder : dataFolders)
        m_desktopEntryFolders.append(PathNames::childPath(folder, QStringLiteral("applications")));
}

// Fills the mutable m_index from a const method, so it must run only inside the call_once of
// applicationPath().
void LinuxApplicationRegister::buildIndex() const
{
    QStringList bundles;
    for (const QString &folder : m_applicationFolders)
        collectBundles(folder, 0, bundles);
    for (const QString &bundle : bundles) {
        QString trimmed;
        // The match is on the exact path string, so the caller's keys must be spelled as
        // childPath() builds them from the application folder. A blank scanned identifier still
        // counts as read: the plist is not opened and the bundle stays unregistered.
        if (const auto scanned = m_scannedIdentifiers.constFind(bundle);
            scanned != m_scannedIdentifiers.constEnd()) {
            trimmed = TextRules::trimmed(*scanned);
        } else {
            const std::optional<QVariantMap> info = PropertyList::readInfoPlist(bundle);
            if (!info)
                continue;
            const std::optional<QString> identifier
                = PropertyList::text(*info, QStringLiteral("CFBundleIdentifier"));
            trimmed = identifier ? TextRules::trimmed(*identifier) : QString();
        }
        // The first bundle with an identifier keeps it: the earlier application folder wins, then
        // the earlier name within a folder.
        if (!trimmed.isEmpty() && !m_index.contains(key(trimmed)))
            m_index.insert(key(trimmed), bundle);
    }
    // Lowest precedence first, so that an earlier folder's entry replaces a later folder's...
    QHash<QString, QString> desktopEntries;
    // With the default folders, /usr/share is read first, then /usr/local/share, and the user's
    // own folder last, so the user's entry overwrites the others.
    for (auto it = m_desktopEntryFolders.crbegin(); it != m_desktopEntryFolders.crend(); ++it)
        collectDesktopEntries(*it, QString(), 0, desktopEntries);
    // ...and bundles keep precedence over desktop entries.
    for (auto it = desktopEntries.cbegin(); it != desktopEntries.cend(); ++it)
        if (!m_index.contains(it.key()))
            m_index.insert(it.key(), it.value());
}

std::optional<QString> LinuxApplicationRegister::applicationPath(const QString &bundleIdentifier) const
{
    // A blank identifier is answered before the index is built and so costs no disk walk.
    if (TextRules::trimmed(bundleIdentifier).isEmpty())
        return std::nullopt;
    // Threads that arrive during the build wait here until it ends. Nothing changes m_index
    // afterwards, which is why the lookup below takes no lock.
    std::call_once(m_indexOnce, [this] { buildIndex(); });
    const auto it = m_index.constFind(key(bundleIdentifier));
    if (it == m_index.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace CleanCore
