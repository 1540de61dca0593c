/*
 * Runs the file manager against real temporary trees: listing, existence checks, walking, moving,
 * creating folders, and the set of file identities that closes the file. Small helpers build the
 * trees with Qt or direct system calls, and the tests then compare values, error codes and paths.
 * The WalkTree fixture serves the enumerator tests, where a caller repeatedly asks for the next
 * entry, may skip a folder's contents, and receives errors through a handler. FakeFileManager adds
 * failures that are hard to cause on a real disk. The multi-threaded walks are measured against a
 * single-threaded walk of the same tree, so the order of entries and errors is compared as well.
 */
#include "FakeFileManager.h"
#include "MountedTmpfs.h"
#include "Platform/FileIdentity.h"
#include "Platform/FileManager.h"
#include "Platform/LinuxFileManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

using namespace CleanCore;
using CleanCore::Testing::FakeFileManager;
using CleanCore::Testing::MountedTmpfs;

namespace {

// Encodes a path for the system calls. The array is a temporary, so constData() may be used only
// within the same full expression, as the calls here do.
QByteArray bytes(const QString &path)
{
    return QFile::encodeName(path);
}

// A failed ASSERT returns from this helper only. The calling test carries on with the failure
// recorded, so a later check may fail as a consequence. The default content is four bytes.
void writeFile(const QString &path, const QByteArray &content = QByteArray("data"))
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

void makeDir(const QString &path)
{
    ASSERT_TRUE(QDir().mkpath(path)) << path.toStdString();
}

// Uses symlink(2) directly, which stores the target text without checking it. The tests can
// therefore make links that lead nowhere.
void makeLink(const QString &target, const QString &link)
{
    ASSERT_EQ(::symlink(bytes(target).constData(), bytes(link).constData()), 0) << link.toStdString();
}

// A file that cannot be opened reads as empty, so comparing with non-empty content also checks
// that the file is there.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// lstat looks at the item itself, so a broken link counts as present. A check that follows links
// would report it as missing.
bool existsNoFollow(const QString &path)
{
    struct stat status;
    return ::lstat(bytes(path).constData(), &status) == 0;
}

// Names of a listing, relative to its folder.
std::map<QString, FileEntry> byName(const std::vector<FileEntry> &entries)
{
    std::map<QString, FileEntry> result;
    for (const FileEntry &entry : entries)
        result.emplace(entry.name(), entry);
    return result;
}

// Paths below root reported by a walk, in walk order.
std::vector<QString> walk(const FileManager &manager, const QString &root, EnumerationOptions options = {},
    const std::function<void(DirectoryEnumerator &, const FileEntry &)> &onEntry = {})
{
    // A root that cannot be opened gives the same empty list as a walk without entries. Tests that
    // must tell the two apart call enumerator() themselves.
    std::vector<QString> paths;
    auto enumerator = manager.enumerator(root, options, {});
    if (!enumerator)
        return paths;
    while (const FileEntry *entry = enumerator->nextEntry()) {
        // Cuts off the root and the slash after it: with root "/tmp/r", "/tmp/r/sub/b.txt" becomes
        // "sub/b.txt". The root must therefore be given without a trailing slash.
        paths.push_back(entry->path.mid(root.size() + 1));
        // Runs before the next entry is requested, which is the moment when skipDescendants() can
        // still keep the walk out of the folder just reported.
        if (onEntry)
            onEntry(*enumerator, *entry);
    }
    return paths;
}

bool contains(const std::vector<QString> &paths, const QString &path)
{
    return std::find(paths.begin(), paths.end(), path) != paths.end();
}

// The accent is a separate combining character after the "e". A file manager that normalised names
// would return a different string, and the lookup by this name would miss.
const QString kDecomposedName = QStringLiteral("cafe\u0301 Отчёт.txt");

} // namespace

TEST(FileManagerListing, ReportsEachKindOfEntryWithItsValues)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/plain.txt", QByteArray(10, 'x'));
    makeDir(root + "/folder");
    makeLink(root + "/plain.txt", root + "/link-to-file");
    makeLink(root + "/folder", root + "/link-to-folder");
    makeLink(root + "/missing", root + "/broken-link");
    writeFile(root + "/hard-a");
    ASSERT_EQ(::link(bytes(root + "/hard-a").constData(), bytes(root + "/hard-b").constData()), 0);
    writeFile(root + "/.hidden");
    makeDir(root + "/Tool.app");
    makeDir(root + "/Caps.APP");
    makeDir(root + "/Kit.framework");
    // A folder without a known suffix counts as a package when it holds Contents/Info.plist.
    // NoPlist below has only the Contents folder and must stay an ordinary one.
    makeDir(root + "/Plain/Contents");
    writeFile(root + "/Plain/Contents/Info.plist");
    makeDir(root + "/NoPlist/Contents");
    // The suffix alone is not enough: a regular file named .app and a link to a real package are
    // both expected with isPackage false.
    writeFile(root + "/file.app");
    makeLink(root + "/Tool.app", root + "/link.app");
    writeFile(root + "/" + kDecomposedName);

    // A sparse file: 8 MiB long, one block written.
    {
        const int fd = ::open(bytes(root + "/sparse.bin").constData(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "x", 1), 1);
        // Extends the file to 8388608 bytes without writing them, so the length and the space
        // taken on disk differ widely on a file system that supports holes.
        ASSERT_EQ(::ftruncate(fd, 8 << 20), 0);
        ::close(fd);
    }
    // A known modification time, with milliseconds.
    const struct timespec times[2] = { { 1577934245, 678000000 }, { 1577934245, 678000000 } };
    // Done after the file has been written, since a later write would replace the time. The value
    // is 2020-01-02 03:04:05.678 UTC, with 678000000 nanoseconds giving the 678 milliseconds
    // expected below.
    ASSERT_EQ(::utimensat(AT_FDCWD, bytes(root + "/plain.txt").constData(), times, 0), 0);

    LinuxFileManager manager;
    const auto listing = manager.contentsOfDirectory(root, {});
    ASSERT_TRUE(listing.ok());
    const auto entries = byName(listing.value());

    struct Expected {
        const char *name;
        bool regular, directory, link, package, hidden;
    };
    const Expected expected[] = {
        { "plain.txt", true, false, false, false, false },
        { "folder", false, true, false, false, false },
        { "link-to-file", false, false, true, false, false },
        { "link-to-folder", false, false, true, false, false },
        { "broken-link", false, false, true, false, false },
        { "hard-a", true, false, false, false, false },
        { "hard-b", true, false, false, false, false },
        { ".hidden", true, false, false, false, true },
        { "Tool.app", false, true, false, true, false },
        { "Caps.APP", false, true, false, true, false },
        { "Kit.framework", false, true, false, true, false },
        { "Plain", false, true, false, true, false },
        { "NoPlist", false, true, false, false, false },
        { "file.app", true, false, false, false, false },
        { "link.app", false, false, true, false, false },
        { "sparse.bin", true, false, false, false, false },
    };
    // The table has 16 rows. The one added is the file with the decomposed name, checked on its
    // own further down. An exact count also rules out "." and "..".
    EXPECT_EQ(entries.size(), std::size(expected) + 1);
    for (const Expected &e : expected) {
        SCOPED_TRACE(e.name);
        const auto found = entries.find(QString::fromUtf8(e.name));
        ASSERT_NE(found, entries.end());
        EXPECT_EQ(found->second.path, root + "/" + QString::fromUtf8(e.name));
        // The values are optional, so this must hold before the next line dereferences them.
        ASSERT_TRUE(found->second.values);
        const ResourceValues &v = *found->second.values;
        EXPECT_EQ(v.isRegularFile, e.regular);
        EXPECT_EQ(v.isDirectory, e.directory);
        EXPECT_EQ(v.isSymbolicLink, e.link);
        EXPECT_EQ(v.isPackage, e.package);
        EXPECT_EQ(v.isHidden, e.hidden);
    }

    // The name comes back byte for byte: no normalisation on the way.
    ASSERT_EQ(entries.count(kDecomposedName), 1u);
    EXPECT_EQ(entries.at(kDecomposedName).path, root + "/" + kDecomposedName);

    const ResourceValues plain = *entries.at("plain.txt").values;
    EXPECT_EQ(plain.fileSize, 10);
    EXPECT_EQ(plain.linkCount, 1u);
    // Compared to the millisecond. QDateTime equality compares instants, so a local time for the
    // same moment would pass here, and the time specification is checked separately.
    EXPECT_EQ(plain.contentModificationDate, QDateTime(QDate(2020, 1, 2), QTime(3, 4, 5, 678), Qt::UTC));
    EXPECT_EQ(plain.contentModificationDate.timeSpec(), Qt::UTC);

    const ResourceValues hardA = *entries.at("hard-a").values;
    const ResourceValues hardB = *entries.at("hard-b").values;
    EXPECT_EQ(hardA.linkCount, 2u);
    EXPECT_EQ(hardB.linkCount, 2u);
    // Two names of one file share device and inode. That pair is what identifies a file, and the
    // count of 2 shows on both names.
    EXPECT_EQ(hardA.inode, hardB.inode);
    EXPECT_EQ(hardA.device, hardB.device);
    EXPECT_NE(hardA.inode, plain.inode);

    const ResourceValues sparse = *entries.at("sparse.bin").values;
    EXPECT_EQ(sparse.fileSize, 8 << 20);
    EXPECT_GT(sparse.allocatedSize, 0);
    // The file is 8 MiB long but may occupy less than 1 MiB, so the allocated size cannot be
    // derived from the length. The next check expects a multiple of 512, the unit in which Linux
    // counts blocks in stat.
    EXPECT_LT(sparse.allocatedSize, 1 << 20);
    EXPECT_EQ(sparse.allocatedSize % 512, 0);

    // The link's own values, not its target's.
    const ResourceValues link = *entries.at("link-to-file").values;
    EXPECT_NE(link.inode, plain.inode);
    // The size of a symbolic link is the length of its target path in bytes. The path is encoded
    // first because a QString counts UTF-16 units, not bytes.
    EXPECT_EQ(link.fileSize, qint64(bytes(root + "/plain.txt").size()));
}

TEST(FileManagerListing, SkipsHiddenEntriesOnRequest)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/.config");
    makeDir(dir.path() + "/.cache");
    writeFile(dir.path() + "/visible");

    LinuxFileManager manager;
    const auto all = manager.contentsOfDirectory(dir.path(), {});
    // One hidden file and one hidden folder are present, so the single remaining entry shows that
    // both kinds are left out.
    const auto visible = manager.contentsOfDirectory(dir.path(), { .skipsHiddenFiles = true });
    ASSERT_TRUE(all.ok());
    ASSERT_TRUE(visible.ok());
    EXPECT_EQ(all.value().size(), 3u);
    ASSERT_EQ(visible.value().size(), 1u);
    EXPECT_EQ(visible.value()[0].name(), QStringLiteral("visible"));
}

TEST(FileManagerListing, FailsWithTheSystemErrorAndPath)
{
    QTemporaryDir dir;
    writeFile(dir.path() + "/file");
    makeLink(dir.path() + "/nowhere", dir.path() + "/broken");

    LinuxFileManager manager;
    struct Case {
        QString path;
        int code;
    };
    const Case cases[] = {
        { dir.path() + "/missing", ENOENT },
        { dir.path() + "/file", ENOTDIR },
        { dir.path() + "/broken", ENOENT },
        { QString(), ENOENT },
    };
    // A broken link fails with its missing target's error, as listing follows the link. The path
    // in the error is the one the caller passed, even when that is empty.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto listing = manager.contentsOfDirectory(c.path, {});
        ASSERT_FALSE(listing.ok());
        EXPECT_EQ(listing.error().errorCode(), c.code);
        EXPECT_EQ(listing.error().path(), c.path);
        EXPECT_FALSE(listing.error().localizedDescription().isEmpty());
    }
}

TEST(FileManagerListing, ListsThroughALinkAndBuildsPathsUnderTheRoot)
{
    QTemporaryDir dir;
    makeDir(dir.path() + "/real");
    writeFile(dir.path() + "/real/inside");
    makeLink(dir.path() + "/real", dir.path() + "/alias");

    LinuxFileManager manager;
    const auto listing = manager.contentsOfDirectory(dir.path() + "/alias", {});
    ASSERT_TRUE(listing.ok());
    // Stops the test before the element access below, which needs a first entry.
    ASSERT_EQ(listing.value().size(), 1u);
    // The entry is named under the path that was listed, as given.
    EXPECT_EQ(listing.value()[0].path, dir.path() + "/alias/inside");

    const auto top = manager.contentsOfDirectory(QStringLiteral("/"), {});
    ASSERT_TRUE(top.ok());
    ASSERT_FALSE(top.value().empty());
    for (const FileEntry &entry : top.value()) {
        EXPECT_TRUE(entry.path.startsWith('/'));
        // The root already ends in a slash, so joining it with a name in the usual way would give
        // "//usr" instead of "/usr".
        EXPECT_FALSE(entry.path.startsWith(QStringLiteral("//"))) << entry.path.toStdString();
    }
}

TEST(FileManagerExistence, FollowsLinksAndTellsFolders)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/file");
    makeDir(root + "/folder");
    makeLink(root + "/folder", root + "/link-to-folder");
    makeLink(root + "/file", root + "/link-to-file");
    makeLink(root + "/missing", root + "/broken");

    LinuxFileManager manager;
    struct Case {
        QString path;
        bool exists, isDirectory;
    };
    const Case cases[] = {
        { root + "/file", true, false },
        { root + "/folder", true, true },
        { root + "/link-to-folder", true, true },
        { root + "/link-to-file", true, false },
        { root + "/broken", false, false },
        { root + "/missing", false, false },
        { QString(), false, false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        // Starts as the opposite of the expected answer, so a call that never writes the parameter
        // fails the check. For a missing path the value is not examined.
        bool isDirectory = !c.isDirectory;
        EXPECT_EQ(manager.fileExists(c.path, &isDirectory), c.exists);
        // The output parameter may be left out, and the answer must be the same without it.
        EXPECT_EQ(manager.fileExists(c.path), c.exists);
        if (c.exists) {
            EXPECT_EQ(isDirectory, c.isDirectory);
        }
    }
}

TEST(ResourceValuesRead, ReadsTheItemItselfAndFailsWhenMissing)
{
    QTemporaryDir dir;
    makeDir(dir.path() + "/Bundle.app/Contents");
    // The link's own name begins with a dot and its target is a package, so each flag shows
    // whether it was taken from the link or from the target. Only the link's own are expected.
    makeLink(dir.path() + "/Bundle.app", dir.path() + "/.alias");

    const auto bundle = ResourceValues::read(dir.path() + "/Bundle.app");
    ASSERT_TRUE(bundle);
    EXPECT_TRUE(bundle->isDirectory);
    EXPECT_TRUE(bundle->isPackage);

    const auto alias = ResourceValues::read(dir.path() + "/.alias");
    ASSERT_TRUE(alias);
    EXPECT_TRUE(alias->isSymbolicLink);
    EXPECT_TRUE(alias->isHidden);
    EXPECT_FALSE(alias->isDirectory);
    EXPECT_FALSE(alias->isPackage);

    EXPECT_FALSE(ResourceValues::read(dir.path() + "/missing"));
    EXPECT_FALSE(ResourceValues::read(QString()));
    const auto top = ResourceValues::read(QStringLiteral("/"));
    ASSERT_TRUE(top);
    EXPECT_TRUE(top->isDirectory);
    // The root folder has no name of its own to begin with a dot, and must not be taken for
    // hidden.
    EXPECT_FALSE(top->isHidden);
}

namespace {

// root/ a.txt, sub/{b.txt, deeper/c.txt}, skipme/x.txt, Pack.app/Contents/Info.plist, .hid/h.txt,
// .dotfile, link-dir -> outside folder holding "outside.txt".
class WalkTree : public ::testing::Test {
protected:
    // Only a.txt is created here. Some tests count on this small tree, such as the deep walk's
    // total and the flat walk's four entries, so a file added here changes their numbers.
    void SetUp() override
    {
        root = dir.path() + "/root";
        makeDir(root);
        writeFile(root + "/a.txt");
    }
    // Called by the tests that need the full tree. The folder "outside" lies beside the root, so
    // its file could appear in a walk only if link-dir were followed.
    void buildTree()
    {
        makeDir(root + "/sub/deeper");
        makeDir(root + "/skipme");
        makeDir(root + "/Pack.app/Contents");
        makeDir(root + "/.hid");
        makeDir(dir.path() + "/outside");
        writeFile(root + "/sub/b.txt");
        writeFile(root + "/sub/deeper/c.txt");
        writeFile(root + "/skipme/x.txt");
        writeFile(root + "/Pack.app/Contents/Info.plist");
        writeFile(root + "/.hid/h.txt");
        writeFile(root + "/.dotfile");
        writeFile(dir.path() + "/outside/outside.txt");
        makeLink(dir.path() + "/outside", root + "/link-dir");
    }

    QTemporaryDir dir;
    QString root;
    LinuxFileManager manager;
};

} // namespace

TEST_F(WalkTree, ReportsEveryEntryDepthFirstAndNeverFollowsLinks)
{
    buildTree();
    std::map<QString, ResourceValues> values;
    std::vector<QString> paths;
    auto enumerator = manager.enumerator(root, {}, {});
    ASSERT_TRUE(enumerator);
    while (const FileEntry *entry = enumerator->nextEntry()) {
        paths.push_back(entry->path.mid(root.size() + 1));
        ASSERT_TRUE(entry->values) << entry->path.toStdString();
        // The values are copied because the entry pointer is used only until the next call to
        // nextEntry().
        values.emplace(paths.back(), *entry->values);
    }
    // Asking again after the end must still give null instead of starting over or reading on.
    EXPECT_EQ(enumerator->nextEntry(), nullptr);

    const std::set<QString> expected = {
        "a.txt",
        "sub",
        "sub/b.txt",
        "sub/deeper",
        "sub/deeper/c.txt",
        "skipme",
        "skipme/x.txt",
        "Pack.app",
        "Pack.app/Contents",
        "Pack.app/Contents/Info.plist",
        ".hid",
        ".hid/h.txt",
        ".dotfile",
        "link-dir",
    };
    EXPECT_EQ(std::set<QString>(paths.begin(), paths.end()), expected);
    // The set comparison cannot see repeats. Equal sizes add that no path was reported twice.
    EXPECT_EQ(paths.size(), expected.size());
    EXPECT_TRUE(values.at("link-dir").isSymbolicLink);
    EXPECT_TRUE(values.at("Pack.app").isPackage);

    // Depth-first: each folder's contents come right after it, as one run.
    for (const QString &folder :
        { QStringLiteral("sub"), QStringLiteral("sub/deeper"), QStringLiteral("Pack.app") }) {
        const auto start = std::find(paths.begin(), paths.end(), folder) - paths.begin();
        // Counts the entries below the folder, then requires that many entries right after it to
        // be below it. For "sub" there are three, so positions start+1 to start+3 must all begin
        // with "sub/". The order of siblings stays free, since the file system decides it.
        size_t inside = 0;
        for (const QString &p : paths)
            inside += p.startsWith(folder + "/") ? 1 : 0;
        for (size_t i = 1; i <= inside; ++i)
            EXPECT_TRUE(paths[start + i].startsWith(folder + "/")) << folder.toStdString();
    }
}

TEST_F(WalkTree, SkipDescendantsLeavesOutOnlyTheCurrentFolder)
{
    buildTree();
    const auto paths = walk(manager, root, {}, [](DirectoryEnumerator &e, const FileEntry &entry) {
        // "deeper" lies next to sub/b.txt. The file must still appear whichever of the two comes
        // first, so skipping applies to the reported folder and not to the rest of its parent.
        if (entry.name() == QStringLiteral("skipme") || entry.name() == QStringLiteral("deeper"))
            e.skipDescendants();
    });
    EXPECT_TRUE(contains(paths, "skipme"));
    EXPECT_FALSE(contains(paths, "skipme/x.txt"));
    EXPECT_TRUE(contains(paths, "sub/deeper"));
    EXPECT_FALSE(contains(paths, "sub/deeper/c.txt"));
    EXPECT_TRUE(contains(paths, "sub/b.txt"));
    EXPECT_TRUE(contains(paths, "Pack.app/Contents/Info.plist"));
}

TEST_F(WalkTree, OptionsSkipPackageContentsAndHiddenEntries)
{
    buildTree();
    struct Case {
        EnumerationOptions options;
        std::vector<QString> present, absent;
    };
    const Case cases[] = {
        { { .skipsPackageDescendants = true }, { "Pack.app", ".hid/h.txt", "sub/deeper/c.txt" },
            { "Pack.app/Contents", "Pack.app/Contents/Info.plist" } },
        { { .skipsHiddenFiles = true }, { "Pack.app/Contents/Info.plist", "sub/deeper/c.txt" },
            { ".hid", ".hid/h.txt", ".dotfile" } },
        { { .skipsPackageDescendants = true, .skipsHiddenFiles = true }, { "Pack.app", "a.txt" },
            { "Pack.app/Contents", ".hid", ".dotfile" } },
    };
    // A package itself stays in the walk and only its contents go. A hidden folder disappears with
    // everything in it, so .hid/h.txt is absent although its own name has no dot.
    for (const Case &c : cases) {
        const auto paths = walk(manager, root, c.options);
        for (const QString &p : c.present)
            EXPECT_TRUE(contains(paths, p)) << p.toStdString();
        for (const QString &p : c.absent)
            EXPECT_FALSE(contains(paths, p)) << p.toStdString();
    }
}

TEST_F(WalkTree, NoEnumeratorWhenTheRootCannotBeOpened)
{
    EXPECT_EQ(manager.enumerator(root + "/a.txt", {}, {}), nullptr);
    EXPECT_EQ(manager.enumerator(root + "/missing", {}, {}), nullptr);
    EXPECT_EQ(manager.enumerator(QString(), {}, {}), nullptr);
    // A link as the root itself is followed; links below it never are.
    makeDir(dir.path() + "/target");
    writeFile(dir.path() + "/target/t");
    makeLink(dir.path() + "/target", dir.path() + "/root-link");
    // The link is followed and its contents appear as paths below the link, which is why cutting
    // off the root's length leaves just "t".
    EXPECT_EQ(walk(manager, dir.path() + "/root-link"), std::vector<QString> { "t" });
}

TEST_F(WalkTree, AFolderThatCannotBeOpenedGoesToTheHandler)
{
    // A real failure: the folder vanishes between being reported and being entered.
    for (const bool goOn : { true, false }) {
        SCOPED_TRACE(goOn);
        // Built anew in each pass, since the first pass deletes the folder during its walk.
        makeDir(root + "/gone/inner");
        writeFile(root + "/gone/inner/file");
        writeFile(root + "/other");
        std::vector<FileError> errors;
        // The handler's return value decides what follows: true continues with the remaining
        // entries, false ends the walk.
        auto enumerator = manager.enumerator(root, {}, [&](const FileError &error) {
            errors.push_back(error);
            return goOn;
        });
        ASSERT_TRUE(enumerator);
        std::vector<QString> seen;
        size_t seenAfterError = 0;
        while (const FileEntry *entry = enumerator->nextEntry()) {
            seen.push_back(entry->name());
            // The handler runs inside nextEntry(), so an entry returned by that call or a later
            // one is counted here. After a handler that answers false the count must stay at zero.
            if (!errors.empty())
                ++seenAfterError;
            if (entry->name() == QStringLiteral("gone")) {
                // The folder has been reported but its contents have not been asked for yet.
                // Deleting it now makes the attempt to enter it fail with ENOENT, and that error
                // must carry the folder's own path.
                ASSERT_TRUE(QDir(entry->path).removeRecursively());
            }
        }
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].errorCode(), ENOENT);
        EXPECT_EQ(errors[0].path(), root + "/gone");
        EXPECT_FALSE(contains(seen, "inner"));
        if (goOn) {
            EXPECT_TRUE(contains(seen, "other") && contains(seen, "a.txt"));
        } else {
            EXPECT_EQ(seenAfterError, 0u);
        }
        EXPECT_EQ(enumerator->nextEntry(), nullptr);
    }
}

TEST_F(WalkTree, WalksVeryDeepTrees)
{
    QString path = root;
    // The path grows by two characters a level, 800 in all, which stays below the system's path
    // limit. The walk must report 402 entries.
    const int depth = 400;
    for (int i = 0; i < depth; ++i)
        path += QStringLiteral("/d");
    makeDir(path);
    writeFile(path + "/leaf");
    const auto paths = walk(manager, root);
    // a.txt, 400 folders and the leaf.
    EXPECT_EQ(paths.size(), size_t(depth + 2));
    EXPECT_TRUE(contains(paths, path.mid(root.size() + 1) + "/leaf"));
}

TEST_F(WalkTree, EveryFolderItOpensIsClosedWhenTheWalkEndsOrIsDropped)
{
    // Counting opens a descriptor too, but it does so in each measurement, so the difference is
    // unaffected. QDir::System is needed because many items here are links to pipes or sockets,
    // which have no ordinary file behind them.
    const auto openDescriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd"))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
            .size();
    };
    QString path = root;
    for (int i = 0; i < 20; ++i)
        path += QStringLiteral("/d");
    makeDir(path);
    writeFile(path + "/leaf");
    const qsizetype before = openDescriptors();

    for (const bool toTheEnd : { true, false }) {
        SCOPED_TRACE(toTheEnd);
        auto enumerator = manager.enumerator(root, {}, {});
        ASSERT_TRUE(enumerator);
        while (const FileEntry *entry = enumerator->nextEntry()) {
            // Dropped at the leaf, with every folder above it still open.
            if (!toTheEnd && entry->name() == QStringLiteral("leaf"))
                break;
        }
        // A finished walk has closed its folders already; a dropped one holds the branch until it goes.
        if (toTheEnd)
            EXPECT_EQ(openDescriptors(), before);
        else
            EXPECT_GE(openDescriptors(), before + 21);
        // Destroying the enumerator must release whatever it still holds. This is the step that
        // matters for a walk abandoned halfway.
        enumerator.reset();
        EXPECT_EQ(openDescriptors(), before);
    }
}

TEST(FileManagerMove, NeverReplacesAnExistingItem)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/a", "first");
    writeFile(root + "/b", "second");
    makeDir(root + "/full");
    writeFile(root + "/full/inside");
    makeDir(root + "/empty");

    LinuxFileManager manager;
    struct Case {
        QString from, to;
    };
    // A plain rename(2) would replace the file and the empty folder without a word.
    const Case cases[] = { { root + "/a", root + "/b" }, { root + "/full", root + "/empty" } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.to.toStdString());
        const auto result = manager.moveItem(c.from, c.to);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().errorCode(), EEXIST);
        // When the destination is taken the error names the destination. A missing source, checked
        // in the next test, is reported under the source path instead.
        EXPECT_EQ(result.error().path(), c.to);
    }
    // Both sides are checked: a refused move must leave the source in place as well as the
    // destination.
    EXPECT_EQ(readFile(root + "/a"), "first");
    EXPECT_EQ(readFile(root + "/b"), "second");
    EXPECT_TRUE(QFile::exists(root + "/full/inside"));
    EXPECT_TRUE(QDir(root + "/empty").isEmpty());
}

TEST(FileManagerMove, MovesFilesFoldersAndLinksThemselves)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/file", "content");
    makeDir(root + "/folder/sub");
    writeFile(root + "/target", "target");
    makeLink(root + "/target", root + "/link");
    makeDir(root + "/dest");

    LinuxFileManager manager;
    EXPECT_TRUE(manager.moveItem(root + "/file", root + "/dest/file").ok());
    EXPECT_TRUE(manager.moveItem(root + "/folder", root + "/dest/folder").ok());
    EXPECT_TRUE(manager.moveItem(root + "/link", root + "/dest/link").ok());
    EXPECT_EQ(readFile(root + "/dest/file"), "content");
    EXPECT_TRUE(QFileInfo(root + "/dest/folder/sub").isDir());
    // The link must arrive as a link. Its target is an absolute path, so it still points to the
    // same file, and that file has not moved.
    EXPECT_TRUE(QFileInfo(root + "/dest/link").isSymLink());
    EXPECT_EQ(readFile(root + "/target"), "target");
    EXPECT_FALSE(existsNoFollow(root + "/file"));

    const auto missingParent = manager.moveItem(root + "/target", root + "/nowhere/target");
    ASSERT_FALSE(missingParent.ok());
    EXPECT_EQ(missingParent.error().errorCode(), ENOENT);
    const auto missingSource = manager.moveItem(root + "/absent", root + "/dest/absent");
    ASSERT_FALSE(missingSource.ok());
    EXPECT_EQ(missingSource.error().errorCode(), ENOENT);
    EXPECT_EQ(missingSource.error().path(), root + "/absent");
}

TEST(FileManagerMove, AcrossFileSystemsIsRefusedNeverCopied)
{
    MountedTmpfs volume;
    // Mounting may be impossible where the test runs. It is then skipped, because without a second
    // file system the EXDEV case cannot arise.
    if (!volume.isMounted())
        GTEST_SKIP() << volume.skipReason().toStdString();
    QTemporaryDir dir;
    writeFile(volume.path() + "/file", "on tmpfs");

    LinuxFileManager manager;
    const auto result = manager.moveItem(volume.path() + "/file", dir.path() + "/file");
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().errorCode(), EXDEV);
    EXPECT_EQ(readFile(volume.path() + "/file"), "on tmpfs");
    // No file may be left at the destination, not even a partial one. Together with the unchanged
    // source this shows that no copy was attempted in place of the move.
    EXPECT_FALSE(existsNoFollow(dir.path() + "/file"));
}

TEST(FileManagerCreateDirectory, WithAndWithoutIntermediates)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    writeFile(root + "/file");
    makeDir(root + "/existing");

    LinuxFileManager manager;
    struct Case {
        QString path;
        bool withIntermediates;
        int code; // 0: success
    };
    // The rows run in order on one tree, so the second relies on the folder the first created.
    // With intermediates an existing folder is a success, but an existing file is still EEXIST. A
    // file in the middle of the path gives ENOTDIR in both modes.
    const Case cases[] = {
        { root + "/a/b/c", true, 0 },
        { root + "/a/b/c", true, 0 }, // already there: fine
        { root + "/existing", true, 0 },
        { root + "/single", false, 0 },
        { root + "/existing", false, EEXIST },
        { root + "/x/y", false, ENOENT },
        { root + "/file", true, EEXIST },
        { root + "/file/sub", true, ENOTDIR },
        { root + "/file/sub", false, ENOTDIR },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString() + (c.withIntermediates ? " (intermediates)" : ""));
        const auto result = manager.createDirectory(c.path, c.withIntermediates);
        if (c.code == 0) {
            EXPECT_TRUE(result.ok());
            EXPECT_TRUE(QFileInfo(c.path).isDir());
        } else {
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().errorCode(), c.code);
            EXPECT_EQ(result.error().path(), c.path);
        }
    }
}

TEST(FileManagerDefault, IsOneSharedLinuxManager)
{
    const auto first = FileManager::defaultManager();
    ASSERT_TRUE(first);
    // Two calls must return the same object, not two equal ones: the pointers are compared.
    EXPECT_EQ(first, FileManager::defaultManager());
    EXPECT_NE(dynamic_cast<LinuxFileManager *>(first.get()), nullptr);
}

TEST(FakeFileManager, FailsWhereTheTestSays)
{
    QTemporaryDir dir;
    const QString root = dir.path();
    makeDir(root + "/locked/inner");
    writeFile(root + "/locked/inner/file");
    makeDir(root + "/open");
    writeFile(root + "/open/file");
    writeFile(root + "/unreadable-file");
    writeFile(root + "/blank");

    // The fake works on the real tree and changes the outcome only for the paths named below.
    // Without an explicit code, makeUnreadable gives EACCES, as the checks show.
    FakeFileManager fake;
    fake.makeUnreadable(root + "/locked");
    fake.makeUnreadable(root + "/unreadable-file", EIO);
    fake.hideValues(root + "/blank");
    // Both answers contradict the disk: "ghost" was never created and "open" is there. The walk
    // below still enters "open", so the setting affects fileExists() and not the enumeration.
    fake.setExists(root + "/ghost", true, true);
    fake.setExists(root + "/open", false);
    fake.failTrash(root + "/open/file", EROFS);
    fake.failMove(root + "/open/file", EBUSY);

    const auto locked = fake.contentsOfDirectory(root + "/locked", {});
    ASSERT_FALSE(locked.ok());
    EXPECT_EQ(locked.error().errorCode(), EACCES);
    EXPECT_EQ(fake.enumerator(root + "/locked", {}, {}), nullptr);

    const auto listing = fake.contentsOfDirectory(root, {});
    ASSERT_TRUE(listing.ok());
    const auto entries = byName(listing.value());
    // The entry is still listed, only without values. Callers have to cope with this state, which
    // a healthy test disk does not produce.
    EXPECT_FALSE(entries.at("blank").values);
    EXPECT_TRUE(entries.at("open").values);

    // The locked folder is reported, then its error; its contents and the unreadable file are not.
    std::vector<QString> order;
    auto enumerator = fake.enumerator(root, {}, [&](const FileError &error) {
        // Errors go into the same list as entries, so their relative order can be checked. An
        // entry such as "error:locked:13" stands for EACCES on "locked".
        order.push_back(QStringLiteral("error:") + error.path().mid(root.size() + 1) + QStringLiteral(":")
            + QString::number(error.errorCode()));
        return true;
    });
    ASSERT_TRUE(enumerator);
    while (const FileEntry *entry = enumerator->nextEntry()) {
        order.push_back(entry->path.mid(root.size() + 1));
        if (entry->name() == QStringLiteral("blank")) {
            EXPECT_FALSE(entry->values);
        }
    }
    // Gives the position of a text, or the list's size when it is absent. Hence the check that
    // "locked" is present before positions are compared.
    const auto at
        = [&](const QString &s) { return std::find(order.begin(), order.end(), s) - order.begin(); };
    ASSERT_TRUE(contains(order, "locked"));
    EXPECT_EQ(at("error:locked:" + QString::number(EACCES)), at("locked") + 1);
    EXPECT_TRUE(contains(order, "error:unreadable-file:" + QString::number(EIO)));
    EXPECT_FALSE(contains(order, "unreadable-file"));
    EXPECT_FALSE(contains(order, "locked/inner"));
    EXPECT_TRUE(contains(order, "open/file"));

    bool isDirectory = false;
    EXPECT_TRUE(fake.fileExists(root + "/ghost", &isDirectory));
    EXPECT_TRUE(isDirectory);
    EXPECT_FALSE(fake.fileExists(root + "/open"));
    EXPECT_TRUE(fake.fileExists(root + "/blank"));

    const auto trashed = fake.trashItem(root + "/open/file");
    ASSERT_FALSE(trashed.ok());
    EXPECT_EQ(trashed.error().errorCode(), EROFS);
    const auto moved = fake.moveItem(root + "/open/file", root + "/moved");
    ASSERT_FALSE(moved.ok());
    EXPECT_EQ(moved.error().errorCode(), EBUSY);
    // The refused calls must not have touched the file. Both attempts are still recorded, so a
    // test can see what was asked for even when it failed.
    EXPECT_TRUE(QFile::exists(root + "/open/file"));
    EXPECT_EQ(fake.trashRequests(), QStringList { root + "/open/file" });
    ASSERT_EQ(fake.moveRequests().size(), 1);
    EXPECT_EQ(fake.moveRequests()[0].second, root + "/moved");
}

namespace {

// What a walk reported, in its order: each entry with its values, each error where it came.
std::vector<std::string> walkRecord(const FileManager &manager, const QString &root,
    EnumerationOptions options, const QStringList &skipped, const QString &stopAt)
{
    std::vector<std::string> record;
    auto enumerator = manager.enumerator(root, options, [&](const FileError &error) {
        record.push_back("error " + std::to_string(error.errorCode()) + " " + error.path().toStdString());
        // Returning false ends the walk at this path. With an empty stopAt no reported path
        // matches, and the walk runs on.
        return error.path() != stopAt;
    });
    if (!enumerator)
        return { "no walk" };
    while (const FileEntry *entry = enumerator->nextEntry()) {
        std::string line = entry->path.toStdString();
        // The five digits are regular, directory, link, package and hidden, in that order: a
        // visible package folder reads "f01010". Having all values in one line lets a plain string
        // comparison catch any difference.
        if (const auto &v = entry->values) {
            line += " f" + std::to_string(v->isRegularFile) + std::to_string(v->isDirectory)
                + std::to_string(v->isSymbolicLink) + std::to_string(v->isPackage)
                + std::to_string(v->isHidden) + " " + std::to_string(v->fileSize) + " "
                + std::to_string(v->allocatedSize) + " " + std::to_string(v->linkCount) + " "
                + std::to_string(v->device) + ":" + std::to_string(v->inode) + " "
                + std::to_string(v->contentModificationDate.toMSecsSinceEpoch());
        } else {
            line += " no values";
        }
        record.push_back(line);
        // Comes after the entry has been recorded, so a skipped folder shows up in the record and
        // only its contents are missing.
        if (skipped.contains(entry->name()))
            enumerator->skipDescendants();
    }
    // Asks once more after the end, so a walk that resumes shows up as a different last line.
    record.push_back(enumerator->nextEntry() ? "more after the end" : "end");
    return record;
}

} // namespace

TEST_F(WalkTree, ManyThreadsWalkExactlyAsOne)
{
    buildTree();
    // Wide and deep enough for the workers to run ahead of the caller, and every kind of entry.
    for (int i = 0; i < 30; ++i) {
        for (int j = 0; j < 6; ++j) {
            const QString folder = root + QString("/wide%1/mid%2").arg(i).arg(j);
            makeDir(folder + "/low");
            // Sizes vary with i, j and k, starting from an empty file, so values attached to the
            // wrong folder's entry are likely to show up in the record.
            for (int k = 0; k < 5; ++k)
                writeFile(folder + QString("/f%1").arg(k), QByteArray(i + j + k, 'x'));
            writeFile(folder + "/low/leaf");
        }
    }
    makeDir(root + "/empty");
    makeDir(root + "/Plain/Contents");
    writeFile(root + "/Plain/Contents/Info.plist"); // a package by its contents, not its name
    writeFile(root + "/Plain/other");
    writeFile(root + "/sub/target");
    ASSERT_EQ(::link(bytes(root + "/sub/target").constData(), bytes(root + "/wide3/hard").constData()), 0);
    makeLink(root + "/sub/target", root + "/wide4/to-file");
    makeLink(root + "/missing", root + "/wide5/broken");
    // A FIFO is neither a regular file, a folder nor a link, so it covers entries for which all
    // three flags are false.
    ASSERT_EQ(::mkfifo(bytes(root + "/wide6/fifo").constData(), 0644), 0);
    makeDir(root + "/wide7/.hidden-folder/inside");
    writeFile(root + "/wide7/.hidden-folder/inside/h");
    makeDir(root + "/locked/below");
    writeFile(root + "/locked/below/x");
    makeDir(root + "/wide8/locked-too");
    makeDir(root + "/volume");
    MountedTmpfs volume(root + "/volume");
    // The mount is optional here. Expected and actual records come from the same tree, so the
    // comparison holds with or without the second file system.
    if (volume.isMounted()) {
        makeDir(root + "/volume/on-tmpfs/deeper");
        writeFile(root + "/volume/on-tmpfs/deeper/v");
    }

    auto fake = std::make_shared<FakeFileManager>();
    fake->makeUnreadable(root + "/locked");
    // A different code from the first locked folder, so the record tells the two errors apart.
    // This path is also where the last case stops, which happens with the fake only: the real
    // manager can open the folder.
    fake->makeUnreadable(root + "/wide8/locked-too", ENOENT);
    fake->hideValues(root + "/wide9/mid1");

    struct Case {
        const char *name;
        EnumerationOptions options;
        QStringList skipped;
        QString stopAt;
    };
    const Case cases[] = {
        { "everything", {}, {}, {} },
        { "as the duplicate search", { .skipsPackageDescendants = true, .skipsHiddenFiles = true },
            { "mid2", "sub" }, {} },
        { "sizes only", { .sizesOnly = true }, { "wide0", "low" }, {} },
        { "stopped by the handler", { .skipsPackageDescendants = true }, {}, root + "/wide8/locked-too" },
    };
    for (const Case &c : cases) {
        for (const FileManager *walker :
            { static_cast<const FileManager *>(&manager), static_cast<const FileManager *>(fake.get()) }) {
            SCOPED_TRACE(std::string(c.name) + (walker == &manager ? ", real" : ", fake"));
            EnumerationOptions one = c.options;
            one.threads = 1;
            // The single-threaded walk is the reference, not a list written by hand, because the
            // order of siblings depends on the file system. The tree must stay unchanged between
            // the walks.
            const std::vector<std::string> expected = walkRecord(*walker, root, one, c.skipped, c.stopAt);
            // Guards against an agreement that means nothing, such as two records holding only "no
            // walk".
            ASSERT_GT(expected.size(), 100u);
            for (const int threads : { 2, 3, 8, 15 }) {
                SCOPED_TRACE(threads);
                EnumerationOptions many = c.options;
                many.threads = threads;
                EXPECT_EQ(walkRecord(*walker, root, many, c.skipped, c.stopAt), expected);
            }
        }
    }
}

TEST_F(WalkTree, ManyThreadsCloseEveryFolderAndStartNoThreadForOneFolder)
{
    const auto count = [](const char *folder) {
        return QDir(QString::fromLatin1(folder))
            .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
            .size();
    };
    for (int i = 0; i < 3; ++i)
        writeFile(root + QString("/flat%1").arg(i));
    const qsizetype threadsBefore = count("/proc/self/task");
    {
        auto enumerator = manager.enumerator(root, { .threads = 8 }, {});
        ASSERT_TRUE(enumerator);
        size_t seen = 0;
        while (enumerator->nextEntry()) {
            // With no subfolder to read ahead, eight allowed threads must not start even one. The
            // count is taken inside the loop, while the walk is still running.
            EXPECT_EQ(count("/proc/self/task"), threadsBefore);
            ++seen;
        }
        // The three flat files and a.txt from the fixture.
        EXPECT_EQ(seen, 4u);
    }

    QString path = root;
    for (int i = 0; i < 20; ++i) {
        path += QStringLiteral("/d");
        // Each level holds two folders, "side" and the next "d", so there is more than one folder
        // to read at a time.
        makeDir(path + "/side");
        writeFile(path + "/side/s");
    }
    writeFile(path + "/leaf");
    const qsizetype before = count("/proc/self/fd");
    for (const bool toTheEnd : { true, false }) {
        SCOPED_TRACE(toTheEnd);
        auto enumerator = manager.enumerator(root, { .threads = 8 }, {});
        ASSERT_TRUE(enumerator);
        while (const FileEntry *entry = enumerator->nextEntry()) {
            if (!toTheEnd && entry->name() == QStringLiteral("leaf"))
                break;
        }
        // Checked only for a finished walk. An abandoned one may still hold open folders until it
        // is destroyed.
        if (toTheEnd) {
            EXPECT_EQ(count("/proc/self/fd"), before);
        }
        enumerator.reset();
        EXPECT_EQ(count("/proc/self/fd"), before);
        // Destroying the enumerator must also end its threads. If one outlived reset(), it would
        // still be counted here.
        EXPECT_EQ(count("/proc/self/task"), threadsBefore);
    }
}

TEST(FileIdentitySet, KeepsEachIdentityOnceThroughGrowth)
{
    // Dense inodes on a few devices (as a walk meets them), the all-zero identity, and repeats of all.
    FileIdentitySet set;
    std::set<std::pair<quint64, quint64>> reference;
    const auto add = [&](quint64 device, quint64 inode) {
        // std::set serves as the reference: its answer on whether the pair was new must match the
        // tested set on each insertion, not only at the end.
        const bool added = reference.insert({ device, inode }).second;
        EXPECT_EQ(set.insert(FileIdentity { device, inode }), added) << device << ":" << inode;
    };
    // In the second round each pair is already present, so each insertion must return false,
    // including for pairs stored before the set grew.
    for (int round = 0; round < 2; ++round) {
        add(0, 0);
        for (quint64 inode = 0; inode < 5000; ++inode) {
            add(2049, inode);
            // Inodes spaced 4096 apart share their low bits, an arrangement that crowds a hash
            // using only those. For inode 0 this repeats the all-zero pair already in the first
            // round.
            add(0, inode * 4096);
            if (inode % 7 == 0)
                add(inode, 2049);
        }
    }
    // 10715 pairs remain: 5000 on device 2049, 5000 on device 0 including the all-zero one, and
    // 715 from the multiples of seven.
    EXPECT_EQ(set.size(), reference.size());
    EXPECT_TRUE(set.contains(FileIdentity { 0, 0 }));
    EXPECT_TRUE(set.contains(FileIdentity { 2049, 4999 }));
    // One past the last inode inserted for this device, so a lookup that matched on the device
    // alone would fail here.
    EXPECT_FALSE(set.contains(FileIdentity { 2049, 5000 }));
    // A set that has never held anything must answer a lookup too, before any insertion has taken
    // place.
    EXPECT_FALSE(FileIdentitySet().contains(FileIdentity { 1, 1 }));
}
