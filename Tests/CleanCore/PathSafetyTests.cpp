/*
 * Tests the path rules that decide what may be touched and the measuring of disk space. The path
 * tests go from text clean-up through link resolution to containment, protected locations and
 * application folders, each building on the one before. The size tests build real files, links and
 * pipes in a temporary folder and compare the results with what lstat reports. Substitute file
 * managers then show that the answers come from the manager passed in and not from the disk
 * directly.
 */
#include "FakeFileManager.h"
#include "ForwardingFileManager.h"
#include "PathSafety.h"

#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CleanCore;

namespace {

// Turns Qt text into a type that GoogleTest messages can stream.
std::string s(const QString &text)
{
    return text.toStdString();
}

// A temporary folder with helpers to build files, links and fake bundles inside it. base() is the
// folder's real path, so expectations need no link resolution of their own.
class PathSafetyFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        m_base = QFileInfo(m_dir.path()).canonicalFilePath();
        // canonicalFilePath() returns an empty text for a path that does not exist. A failed
        // assertion in SetUp keeps the test body from running on a wrong base.
        ASSERT_FALSE(m_base.isEmpty());
    }

    QString base() const { return m_base; }
    // Joins without tidying up, so a test can pass a relative part such as "./link//sub" and have
    // it reach the tested code as written.
    QString at(const QString &relative) const { return m_base + QLatin1Char('/') + relative; }

    // Creates missing parents too and accepts a folder that already exists. The check is an EXPECT
    // because an ASSERT cannot be used in a function that returns a value.
    QString makeDir(const QString &relative)
    {
        const QString path = at(relative);
        EXPECT_TRUE(QDir().mkpath(path)) << s(path);
        return path;
    }

    // Writes real bytes rather than only setting a length, so the file occupies blocks. The file
    // is closed when the function returns, so a later lstat sees its full size.
    QString writeFile(const QString &relative, qint64 size)
    {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << s(path);
        file.write(QByteArray(size, 'x'));
        return path;
    }

    // The target is stored exactly as given: it may be relative, in which case it counts from the
    // link's own folder, or name nothing at all.
    QString makeLink(const QString &relative, const QString &target)
    {
        const QString path = at(relative);
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0)
            << s(path);
        return path;
    }

    // A file of logicalSize bytes holding a single written byte in its middle.
    QString writeSparseFile(const QString &relative, qint64 logicalSize, bool writeOneByte)
    {
        const QString path = at(relative);
        // No parent folder is created here, unlike in writeFile(), so the caller must have made it
        // already.
        const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        // Extends the length without writing, which leaves a hole where the file system supports
        // one.
        EXPECT_EQ(::ftruncate(fd, logicalSize), 0);
        // Without the byte the whole file remains a hole. With it, a file of 64 MiB has data only
        // around the offset of 32 MiB.
        if (writeOneByte) {
            EXPECT_EQ(::pwrite(fd, "x", 1, logicalSize / 2), 1);
        }
        ::close(fd);
        return path;
    }

    QString makeFakeApp(const QString &relative, qint64 executableSize)
    {
        const QString bundle = makeDir(relative);
        QFile plist(bundle + QStringLiteral("/Contents/Info.plist"));
        // Also creates Contents, so it has to come before the property list is opened.
        QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
        EXPECT_TRUE(plist.open(QIODevice::WriteOnly));
        plist.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<plist version=\"1.0\"><dict>\n"
                    "<key>CFBundleIdentifier</key><string>com.example.fake</string>\n"
                    "<key>CFBundleExecutable</key><string>Fake</string>\n"
                    "</dict></plist>\n");
        plist.close();
        // Takes the relative path, not bundle, because writeFile() adds the base itself.
        writeFile(relative + QStringLiteral("/Contents/MacOS/Fake"), executableSize);
        return bundle;
    }

    // What the file system says the file occupies; the expected value of every size below.
    static qint64 blocksOf(const QString &path)
    {
        struct stat info { };
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << s(path);
        // On Linux st_blocks counts units of 512 bytes, whatever block size the file system uses.
        // A 5000-byte file stored in two blocks of 4096 has 16 units, which gives 8192.
        return static_cast<qint64>(info.st_blocks) * 512;
    }

    // The length as opposed to the space used, needed to show that a sparse file really is long.
    static qint64 logicalSizeOf(const QString &path)
    {
        struct stat info { };
        EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &info), 0) << s(path);
        return info.st_size;
    }

private:
    QTemporaryDir m_dir;
    // Set once in SetUp(); every path the helpers build starts with it.
    QString m_base;
};

} // namespace

TEST(PathSafety, StandardizedRemovesDotsAndRepeatedSeparators)
{
    struct Case {
        const char *input;
        const char *expected;
    };
    // Works on text alone. In "/a/./b//c/../d" the dot and the empty part vanish and ".." removes
    // "c", leaving "/a/b/d". At the root ".." has nothing to remove, so "/a/../../b" ends as "/b".
    // The empty path stays empty and does not become the root.
    const Case cases[] = {
        { "/a/./b//c/../d", "/a/b/d" },
        { "/a/b/", "/a/b" },
        { "//", "/" },
        { "/", "/" },
        { "/..", "/" },
        { "/../usr/x", "/usr/x" },
        { "/a/../../b", "/b" },
        { "", "" },
        { "/Applications/../etc", "/etc" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathSafety::standardized(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(PathSafety, HomeDirectoryFollowsHomeAndIsStandardised)
{
    QTemporaryDir dir;
    // The folders below the temporary one are never created, so "fake/./home/x/.." can only be
    // shortened as text.
    ScopedEnvironmentVariable home("HOME", QFile::encodeName(dir.path()) + "//fake/./home/x/../");
    EXPECT_EQ(PathSafety::homeDirectory(), dir.path() + QStringLiteral("/fake/home"));
}

// The path is standardised first, then its longest existing part is resolved, then the missing
// rest is appended. For "link/sub/missing/deeper" the part "link/sub" exists and becomes
// "real/sub", and "missing/deeper" follows unchanged.
TEST_F(PathSafetyFiles, CanonicalResolvesLinksInTheExistingPart)
{
    makeDir(QStringLiteral("real/sub"));
    makeLink(QStringLiteral("link"), at(QStringLiteral("real")));
    makeLink(QStringLiteral("relative-link"), QStringLiteral("real/sub"));
    makeLink(QStringLiteral("dangling"), at(QStringLiteral("nowhere")));
    writeFile(QStringLiteral("real/file"), 10);
    // Leads from real/sub back to real, so that "up/file" is real/file. It also makes the order of
    // standardising and resolving visible in the case with "up/..".
    makeLink(QStringLiteral("real/sub/up"), QStringLiteral(".."));

    struct Case {
        QString input;
        QString expected;
    };
    const Case cases[] = {
        { at(QStringLiteral("link")), at(QStringLiteral("real")) },
        { at(QStringLiteral("link/sub/missing/deeper")), at(QStringLiteral("real/sub/missing/deeper")) },
        { at(QStringLiteral("./link//sub/../sub/.")), at(QStringLiteral("real/sub")) },
        { at(QStringLiteral("relative-link")), at(QStringLiteral("real/sub")) },
        { at(QStringLiteral("real/sub/up/file")), at(QStringLiteral("real/file")) },
        // Standardised before resolving: ".." removes the link's name, not its target's last folder.
        { at(QStringLiteral("link/sub/up/..")), at(QStringLiteral("real/sub")) },
        // Nothing behind a dangling link exists, so the link stays where it lies.
        { at(QStringLiteral("dangling")), at(QStringLiteral("dangling")) },
        { at(QStringLiteral("missing/a/b/")), at(QStringLiteral("missing/a/b")) },
        { QStringLiteral("/"), QStringLiteral("/") },
        { QStringLiteral("/../usr"), QStringLiteral("/usr") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathSafety::canonical(c.input), c.expected) << s(c.input);
}

TEST(PathSafety, IsSameOrInsideByPathText)
{
    // For containment the two spellings count as one folder. acceptedApplicationRoots() below
    // treats them as two, so the comparison cannot simply be shared between them.
    const QString precomposed = QStringLiteral("/Apps/Caf\u00E9.app");
    const QString decomposed = QStringLiteral("/Apps/Cafe\u0301.app");
    struct Case {
        QString item, root;
        bool sameOrInside, inside;
    };
    // Whole components are compared, so "/ApplicationsOld" is not in "/Applications" although the
    // text begins the same. A trailing slash on the root makes no difference, and ".." is removed
    // before comparing. The two answers differ only when item and root are the same: then
    // isInside() is false.
    const Case cases[] = {
        { QStringLiteral("/Applications/A.app"), QStringLiteral("/Applications/A.app"), true, false },
        { QStringLiteral("/Applications/A.app"), QStringLiteral("/Applications"), true, true },
        { QStringLiteral("/Applications/A.app"), QStringLiteral("/Applications/"), true, true },
        { QStringLiteral("/ApplicationsOld/A.app"), QStringLiteral("/Applications"), false, false },
        { QStringLiteral("/Applications"), QStringLiteral("/Applications/A.app"), false, false },
        { QStringLiteral("/Applications/../Other/A.app"), QStringLiteral("/Applications"), false, false },
        { QStringLiteral("/any/where/at/all"), QStringLiteral("/"), true, true },
        { QStringLiteral("/"), QStringLiteral("/"), true, false },
        // Canonically equivalent names are the same folder.
        { decomposed, precomposed, true, false },
        { decomposed + QStringLiteral("/Contents"), precomposed, true, true },
        { precomposed + QStringLiteral("/Contents"), decomposed, true, true },
        // A name that begins with a combining mark still lies inside its folder.
        { QStringLiteral("/Applications/\u0301x.app"), QStringLiteral("/Applications"), true, true },
        // "é" is not "e" followed by more text.
        { precomposed, QStringLiteral("/Apps/Cafe"), false, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PathSafety::isSameOrInside(c.item, c.root), c.sameOrInside)
            << s(c.item) << " in " << s(c.root);
        EXPECT_EQ(PathSafety::isInside(c.item, c.root), c.inside) << s(c.item) << " in " << s(c.root);
    }
}

// Both arguments are resolved before they are compared. A link lying in the root but leading out
// is therefore outside, and a link lying elsewhere but leading in is inside.
TEST_F(PathSafetyFiles, ContainmentJudgesLinksByWhereTheyLead)
{
    const QString root = makeDir(QStringLiteral("root"));
    const QString target = writeFile(QStringLiteral("root/target"), 1);
    const QString outside = makeDir(QStringLiteral("outside"));
    const QString linkIntoRoot = makeLink(QStringLiteral("outside/link"), target);
    const QString linkOutOfRoot = makeLink(QStringLiteral("root/escape"), outside);
    const QString linkToRoot = makeLink(QStringLiteral("alias"), root);

    EXPECT_TRUE(PathSafety::isSameOrInside(linkIntoRoot, root));
    EXPECT_TRUE(PathSafety::isInside(linkIntoRoot, root));
    EXPECT_FALSE(PathSafety::isSameOrInside(linkOutOfRoot, root));
    EXPECT_TRUE(PathSafety::isSameOrInside(linkOutOfRoot, outside));
    // The root may be reached through a link too.
    EXPECT_TRUE(PathSafety::isSameOrInside(linkToRoot, root));
    EXPECT_FALSE(PathSafety::isInside(linkToRoot, root));
    // Here the root is given as the link and the item by its real path; they match only if the
    // root is resolved as well.
    EXPECT_TRUE(PathSafety::isInside(target, linkToRoot));
}

TEST(PathSafety, ProtectedSystemLocations)
{
    QTemporaryDir home;
    struct Case {
        QString path;
        bool isProtected;
    };
    // Names match as whole components: "/lib32" is protected but "/libfoo" is not, "/var/lib" is
    // but "/var/library" is not. ".." is removed first, so "/Library/../Users/me" is judged as
    // "/Users/me" and "/../System/x" as "/System/x". The folder itself is protected along with
    // everything below it, and the paths need not exist.
    const Case cases[] = {
        { QStringLiteral("/usr/local/bin/tool"), true },
        { QStringLiteral("/usr"), true },
        { QStringLiteral("/Library/Caches/com.example"), true },
        { QStringLiteral("/Applications/Some.app"), true },
        { QStringLiteral("/Applications"), true },
        { QStringLiteral("/System"), true },
        { QStringLiteral("/System/Library/CoreServices"), true },
        { QStringLiteral("/bin/sh"), true },
        { QStringLiteral("/sbin"), true },
        { QStringLiteral("/private/etc/hosts"), true },
        { QStringLiteral("/private/var/db/receipts"), true },
        { QStringLiteral("/private/var/root"), true },
        { QStringLiteral("/../System/x"), true },
        { QStringLiteral("/Library/\u0301name"), true },
        { home.path() + QStringLiteral("/Documents/folder"), false },
        { home.path(), false },
        { QStringLiteral("/private/var/folders/ab/cd"), false },
        { QStringLiteral("/Systemic/file"), false },
        { QStringLiteral("/ApplicationsOld/A.app"), false },
        { QStringLiteral("/Library/../Users/me"), false },
        { QStringLiteral("/etc"), true },
        { QStringLiteral("/etc/passwd"), true },
        { QStringLiteral("/var/lib/dpkg/status"), true },
        { QStringLiteral("/boot/vmlinuz"), true },
        { QStringLiteral("/opt/vendor/tool"), true },
        { QStringLiteral("/lib/x86_64-linux-gnu"), true },
        { QStringLiteral("/lib32/file"), true },
        { QStringLiteral("/lib64/ld-linux-x86-64.so.2"), true },
        { QStringLiteral("/libx32/file"), true },
        { QStringLiteral("/dev/null"), true },
        { QStringLiteral("/proc/self/status"), true },
        { QStringLiteral("/sys/kernel"), true },
        { QStringLiteral("/run/user"), true },
        { QStringLiteral("/var/run/x"), true },
        { QStringLiteral("/root"), false },
        { QStringLiteral("/root/Downloads/file"), false },
        { QStringLiteral("/etcetera/file"), false },
        { QStringLiteral("/var/library/file"), false },
        { QStringLiteral("/var/tmp/file"), false },
        { QStringLiteral("/libfoo/file"), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathSafety::isProtectedSystemLocation(c.path), c.isProtected) << s(c.path);
}

// The second path does not exist, yet its existing part resolves to /usr/lib. The missing rest is
// appended to that, so the whole still lies under /usr.
TEST_F(PathSafetyFiles, ProtectedLocationReachedThroughALink)
{
    const QString link = makeLink(QStringLiteral("looks-harmless"), QStringLiteral("/usr/lib"));
    EXPECT_TRUE(PathSafety::isProtectedSystemLocation(link));
    EXPECT_TRUE(PathSafety::isProtectedSystemLocation(link + QStringLiteral("/missing/file")));
}

// A candidate is accepted when it is a folder and not itself a link. Accepted ones are returned as
// real paths, without repeats and in the order given.
TEST_F(PathSafetyFiles, AcceptedApplicationRoots)
{
    const QString machine = makeDir(QStringLiteral("machine/Applications"));
    const QString user = makeDir(QStringLiteral("home/Applications"));
    // The last component is the link here, while in the next line only the parent is. The two are
    // judged differently.
    const QString linked = makeLink(QStringLiteral("linked-home/Applications"), user);
    const QString aliasOfMachine = makeLink(QStringLiteral("alias"), at(QStringLiteral("machine")));
    const QString file = writeFile(QStringLiteral("file-home/Applications"), 3);
    const QString missing = at(QStringLiteral("missing/Applications"));
    // "café" precomposed and decomposed: two folders on Linux.
    const QString composed = makeDir(QStringLiteral("caf\u00e9/Applications"));
    const QString decomposed = makeDir(QStringLiteral("cafe\u0301/Applications"));

    struct Case {
        const char *name;
        QStringList candidates;
        QStringList expected;
    };
    // Repeats are found by the real path, so user and user with "/./" appended give one entry.
    // Through the alias, "alias/Applications" comes back as "machine/Applications". A trailing
    // slash must not hide that the last component is a link.
    const Case cases[] = {
        { "no user folder: the machine's folder alone", { machine, missing, missing }, { machine } },
        { "home and user-domain candidates name one folder", { machine, user, user }, { machine, user } },
        { "written differently, still one folder", { machine, user, user + QStringLiteral("/./") },
            { machine, user } },
        // The candidate is judged itself; its parent may be a link.
        { "reached through a linked parent", { aliasOfMachine + QStringLiteral("/Applications") },
            { machine } },
        { "a linked candidate is left out though its target is a folder", { machine, linked, linked },
            { machine } },
        { "a linked candidate written with a trailing slash", { linked + QStringLiteral("/") }, {} },
        { "a file is not a folder", { file, user }, { user } },
        { "nothing exists", { missing, missing, missing }, {} },
        { "candidate order is kept", { user, machine }, { user, machine } },
        { "canonically equivalent names are two folders", { composed, decomposed },
            { composed, decomposed } },
    };
    for (const Case &c : cases)
        EXPECT_EQ(PathSafety::acceptedApplicationRoots(c.candidates), c.expected) << c.name;
}

TEST_F(PathSafetyFiles, ExistingApplicationRootsLooksUnderHome)
{
    // The machine's "/Applications" is whatever this computer has; only the home part is faked.
    const QString machine = QStringLiteral("/Applications");
    QStringList machineRoots;
    // Applies the same rule to the real folder, so the expectation holds on a computer with or
    // without /Applications, or where it is a link.
    if (PathSafety::isDirectory(machine) && !PathSafety::isSymbolicLink(machine))
        machineRoots.append(PathSafety::canonical(machine));

    const QString home = makeDir(QStringLiteral("home"));
    // The third candidate comes from HOME, so it has to point into the temporary folder before the
    // first call; otherwise the real user's folder would enter the results.
    ScopedEnvironmentVariable homeVariable("HOME", QFile::encodeName(home));
    // The given home and $HOME are the same here, so the candidate list names that folder twice.
    // Repeats are only dropped when the existing roots are worked out.
    EXPECT_EQ(PathSafety::applicationRootCandidates(home),
        QStringList(
            { machine, home + QStringLiteral("/Applications"), home + QStringLiteral("/Applications") }));
    // No Applications folder has been made under home yet, so only the machine's can appear.
    EXPECT_EQ(PathSafety::existingApplicationRoots(home), machineRoots);

    const QString user = makeDir(QStringLiteral("home/Applications"));
    EXPECT_EQ(PathSafety::existingApplicationRoots(home), machineRoots + QStringList { user });

    // A home folder other than $HOME adds its own Applications folder before the user's.
    const QString other = makeDir(QStringLiteral("other/Applications"));
    EXPECT_EQ(PathSafety::existingApplicationRoots(at(QStringLiteral("other"))),
        machineRoots + QStringList({ other, user }));

    // The real folder has to go first, since symlink() fails when the name is already taken.
    ASSERT_TRUE(QDir(user).removeRecursively());
    makeDir(QStringLiteral("elsewhere"));
    makeLink(QStringLiteral("home/Applications"), at(QStringLiteral("elsewhere")));
    // The link leads to a proper folder and is still left out, because the candidate itself must
    // not be a link.
    EXPECT_EQ(PathSafety::existingApplicationRoots(home), machineRoots);
}

// The fake contradicts the disk in both directions, so a check that went to the disk directly
// would give a different result.
TEST_F(PathSafetyFiles, ApplicationRootsAreJudgedByTheFileManagerGiven)
{
    const QString home = makeDir(QStringLiteral("home"));
    const QString user = makeDir(QStringLiteral("home/Applications"));
    const QString file = writeFile(QStringLiteral("file.bin"), 10);
    ScopedEnvironmentVariable homeVariable("HOME", QFile::encodeName(home));

    Testing::FakeFileManager files;
    files.setExists(user, false);
    // Hides the machine's folder as well, so the empty list is expected on any computer.
    files.setExists(QStringLiteral("/Applications"), false);
    EXPECT_EQ(PathSafety::existingApplicationRoots(home, files), QStringList());
    // A plain file on disk that the fake reports as a folder; it is accepted because only the
    // manager's answer counts.
    files.setExists(file, true, true);
    EXPECT_EQ(PathSafety::acceptedApplicationRoots({ user, file }, files), QStringList { file });
}

// The tree mixes items that count (files, hidden ones, a sparse file, the contents of a bundle)
// with items that add nothing: links, a pipe, an empty folder and the folders themselves.
TEST_F(PathSafetyFiles, AllocatedSizeOfAFolderCountsOnlyItsRealFiles)
{
    const QString tree = makeDir(QStringLiteral("tree"));
    const QStringList counted = {
        writeFile(QStringLiteral("tree/a.bin"), 5000),
        writeFile(QStringLiteral("tree/.hidden"), 3000),
        writeFile(QStringLiteral("tree/.hidden-dir/inside"), 2000),
        writeFile(QStringLiteral("tree/sub/nested/deep/deep.bin"), 70000),
        writeFile(QStringLiteral("tree/empty"), 0),
        writeSparseFile(QStringLiteral("tree/sparse"), 16 * 1024 * 1024, true),
    };
    const QString bundle = makeFakeApp(QStringLiteral("tree/Fake.app"), 20000);
    const QStringList bundleFiles = { bundle + QStringLiteral("/Contents/Info.plist"),
        bundle + QStringLiteral("/Contents/MacOS/Fake") };
    makeDir(QStringLiteral("tree/empty-dir"));

    const QString big = makeDir(QStringLiteral("big"));
    const QString bigFile = writeFile(QStringLiteral("big/big.bin"), 4 * 1024 * 1024);
    makeLink(QStringLiteral("tree/link-to-file"), bigFile);
    makeLink(QStringLiteral("tree/link-to-folder"), big);
    makeLink(QStringLiteral("tree/dangling"), at(QStringLiteral("nowhere")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(at(QStringLiteral("tree/fifo"))).constData(), 0644), 0);

    // The expected total is the sum of what lstat reports for each file, so the test does not
    // depend on the file system's block size.
    qint64 expected = 0;
    for (const QString &path : counted + bundleFiles)
        expected += blocksOf(path);
    ASSERT_GT(expected, 0);
    // Makes sure that the linked file alone outweighs the whole tree, so following either link
    // could not go unnoticed.
    ASSERT_LT(expected, blocksOf(bigFile));

    EXPECT_EQ(PathSafety::allocatedSize(tree), expected);
    EXPECT_EQ(PathSafety::allocatedSize(bundle), blocksOf(bundleFiles[0]) + blocksOf(bundleFiles[1]));
}

TEST_F(PathSafetyFiles, AllocatedSizeCountsAFileWithSeveralNamesOnce)
{
    const qint64 fourMiB = 4 * 1024 * 1024;
    const QString bundle = makeFakeApp(QStringLiteral("Twice.app"), 1000);
    const QString file = writeFile(QStringLiteral("Twice.app/Contents/Resources/data.bin"), fourMiB);
    // Measured before any second name exists; the later results are compared with this.
    const qint64 once = PathSafety::allocatedSize(bundle);
    // The file must really occupy its 4 MiB, otherwise counting it twice would not change the
    // total noticeably.
    ASSERT_GE(blocksOf(file), fourMiB);
    const auto link = [&](const QString &relative) {
        // The folder "elsewhere" does not exist before the last link, and link() does not create
        // parents.
        QDir().mkpath(QFileInfo(at(relative)).path());
        ASSERT_EQ(
            ::link(QFile::encodeName(file).constData(), QFile::encodeName(at(relative)).constData()), 0);
    };
    // A second and a third name inside the bundle add nothing, as du counts them.
    link(QStringLiteral("Twice.app/Contents/Resources/same data.bin"));
    EXPECT_EQ(PathSafety::allocatedSize(bundle), once);
    link(QStringLiteral("Twice.app/Contents/MacOS/again.bin"));
    EXPECT_EQ(PathSafety::allocatedSize(bundle), once);
    // A name outside the walked folder does not take the file's blocks away from it.
    link(QStringLiteral("elsewhere/outside.bin"));
    EXPECT_EQ(PathSafety::allocatedSize(bundle), once);
    // Each call remembers only the files of its own walk, so the same file counts in full here
    // although the bundle has counted it too.
    EXPECT_EQ(PathSafety::allocatedSize(at(QStringLiteral("elsewhere"))), blocksOf(file));
    // Another file of the same content is another file.
    writeFile(QStringLiteral("Twice.app/Contents/Resources/copy.bin"), fourMiB);
    // Repeats are recognised by the file's identity, not by its content, so an equal copy adds its
    // own blocks.
    EXPECT_EQ(PathSafety::allocatedSize(bundle), once + blocksOf(file));
}

// Unreadable parts are left out rather than making the call fail, so a size can be lower than the
// real one. 0 may mean "empty" as well as "could not be read".
TEST_F(PathSafetyFiles, AllocatedSizeReadsThroughTheFileManagerItIsGiven)
{
    const QString tree = makeDir(QStringLiteral("tree"));
    const QString kept = writeFile(QStringLiteral("tree/kept.bin"), 10000);
    const QString locked = makeDir(QStringLiteral("tree/locked"));
    writeFile(QStringLiteral("tree/locked/inside.bin"), 30000);
    const QString blank = writeFile(QStringLiteral("tree/blank.bin"), 50000);

    Testing::FakeFileManager files;
    files.makeUnreadable(locked);
    files.hideValues(blank);
    // The unreadable folder and the file without values add nothing; the real disk would count both.
    EXPECT_EQ(PathSafety::allocatedSize(tree, files), blocksOf(kept));
    // The same tree read from the real disk is larger, which proves that the difference came from
    // the fake.
    EXPECT_GT(PathSafety::allocatedSize(tree), blocksOf(kept));
    // An item whose own values cannot be read has no size, and a walk that cannot start gives none.
    EXPECT_EQ(PathSafety::allocatedSize(blank, files), 0);
    EXPECT_EQ(PathSafety::allocatedBytesOfFile(blank, files), 0);
    EXPECT_EQ(PathSafety::allocatedBytesOfFile(kept, files), blocksOf(kept));
    // Now the top folder itself cannot be listed, so even the readable file in it is no longer
    // counted.
    files.makeUnreadable(tree);
    EXPECT_EQ(PathSafety::allocatedSize(tree, files), 0);
}

// Shows where the two functions differ: allocatedSize() adds up a folder's contents, while
// allocatedBytesOfFile() gives 0 for anything but a regular file.
TEST_F(PathSafetyFiles, AllocatedSizeOfSingleItems)
{
    const QString file = writeFile(QStringLiteral("file.bin"), 10000);
    const QString bigFolder = makeDir(QStringLiteral("big"));
    writeFile(QStringLiteral("big/big.bin"), 2 * 1024 * 1024);
    const QString linkToFolder = makeLink(QStringLiteral("link-to-folder"), bigFolder);
    const QString linkToFile = makeLink(QStringLiteral("link-to-file"), file);
    const QString emptyFolder = makeDir(QStringLiteral("empty"));
    const QString fifo = at(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    ASSERT_GE(blocksOf(file), 10000);

    struct Case {
        const char *name;
        QString path;
        qint64 allocatedSize, allocatedBytesOfFile;
    };
    // A link gives 0 whatever it leads to, and an empty folder gives 0 because a folder's own
    // blocks are not counted. Missing and empty paths give 0 too, without an error.
    const Case cases[] = {
        { "regular file", file, blocksOf(file), blocksOf(file) },
        { "folder", bigFolder, blocksOf(bigFolder + QStringLiteral("/big.bin")), 0 },
        { "link to a large folder", linkToFolder, 0, 0 },
        { "link to a file", linkToFile, 0, 0 },
        { "empty folder", emptyFolder, 0, 0 },
        { "missing path", at(QStringLiteral("missing")), 0, 0 },
        { "special file", fifo, 0, 0 },
        { "empty path", QString(), 0, 0 },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PathSafety::allocatedSize(c.path), c.allocatedSize) << c.name;
        EXPECT_EQ(PathSafety::allocatedBytesOfFile(c.path), c.allocatedBytesOfFile) << c.name;
    }
}

TEST_F(PathSafetyFiles, SparseFilesCountTheirBlocksNotTheirLength)
{
    const qint64 logical = 64 * 1024 * 1024;
    const QString partly = writeSparseFile(QStringLiteral("partly"), logical, true);
    const QString hole = writeSparseFile(QStringLiteral("hole"), logical, false);
    // Confirms the length, so that the small results below really come from counting blocks.
    ASSERT_EQ(logicalSizeOf(partly), logical);

    EXPECT_EQ(PathSafety::allocatedBytesOfFile(partly), blocksOf(partly));
    // The limit is 1 MiB: far above the few blocks one byte needs, far below the 64 MiB that the
    // length would give.
    EXPECT_LT(PathSafety::allocatedBytesOfFile(partly), logical / 64);
    // A file that is one hole occupies nothing; its length is never used in its place.
    EXPECT_EQ(PathSafety::allocatedBytesOfFile(hole), blocksOf(hole));
    EXPECT_LT(PathSafety::allocatedSize(hole), logical / 64);
}

// isDirectory() follows links to their end, while isSymbolicLink() looks at the item itself. Both
// are therefore true for a link to a folder, and a dangling link is a link but no folder.
TEST_F(PathSafetyFiles, FileTypeTests)
{
    const QString file = writeFile(QStringLiteral("file"), 1);
    const QString folder = makeDir(QStringLiteral("folder"));
    const QString fifo = at(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    struct Case {
        const char *name;
        QString path;
        bool isDirectory, isSymbolicLink;
    };
    // The links are created while this table is built, from top to bottom, so rows that use
    // l-folder must stay below the one that makes it. For "l-folder/" the slash has to be dropped
    // before asking, because lstat on a path ending in a slash follows the link.
    const Case cases[] = {
        { "regular file", file, false, false },
        { "folder", folder, true, false },
        { "link to a folder", makeLink(QStringLiteral("l-folder"), folder), true, true },
        { "link to a file", makeLink(QStringLiteral("l-file"), file), false, true },
        { "link to a link to a folder",
            makeLink(QStringLiteral("l-l-folder"), at(QStringLiteral("l-folder"))), true, true },
        { "link written with a trailing slash", at(QStringLiteral("l-folder/")), true, true },
        { "dangling link", makeLink(QStringLiteral("l-none"), at(QStringLiteral("none"))), false, true },
        { "missing path", at(QStringLiteral("none")), false, false },
        { "special file", fifo, false, false },
        { "empty path", QString(), false, false },
    };
    for (const Case &c : cases) {
        EXPECT_EQ(PathSafety::isDirectory(c.path), c.isDirectory) << c.name;
        EXPECT_EQ(PathSafety::isSymbolicLink(c.path), c.isSymbolicLink) << c.name;
    }
}

TEST_F(PathSafetyFiles, AllocatedSizesMeasuredAheadAreEachItemsOwn)
{
    // Bundles of different sizes, one large enough for its walk to share its folders among threads
    // (with a file named twice inside it), a link, a missing path and a file.
    QStringList paths;
    for (int i = 0; i < 40; ++i)
        paths << makeFakeApp(QStringLiteral("App %1.app").arg(i), 1000 * (i + 1));
    // Spreads 200 files over 20 folders, d0 to d19, with ten subfolders each. Number 1 lands in
    // d1/e1, the file that gets its second name below.
    for (int i = 0; i < 200; ++i)
        writeFile(QStringLiteral("Big.app/Contents/d%1/e%2/f.bin").arg(i % 20).arg(i), 5000 + i);
    ASSERT_EQ(::link(QFile::encodeName(at(QStringLiteral("Big.app/Contents/d1/e1/f.bin"))).constData(),
                  QFile::encodeName(at(QStringLiteral("Big.app/Contents/d2/again.bin"))).constData()),
        0);
    // Placed among the small bundles, so the items after it are waiting while a much longer walk
    // is under way. App 7 moves to index 8.
    paths.insert(7, at(QStringLiteral("Big.app")));
    paths << makeLink(QStringLiteral("link.app"), at(QStringLiteral("App 3.app")))
          << at(QStringLiteral("missing.app")) << writeFile(QStringLiteral("file.bin"), 70000);

    // One separate call per path gives the reference; measuring ahead must not change any value or
    // assign it to another item.
    std::vector<qint64> expected;
    for (const QString &path : paths)
        expected.push_back(PathSafety::allocatedSize(path));
    // Checks that the large bundle is really the one at index 7.
    ASSERT_GT(expected[7], expected[6]);

    // Taken in order, with some never taken (their turn comes and goes), and dropped before the end.
    for (const qsizetype step : { 1, 3 }) {
        SCOPED_TRACE(step);
        PathSafety::AllocatedSizes sizes(paths, *FileManager::defaultManager());
        for (qsizetype i = 0; i < paths.size(); i += step)
            EXPECT_EQ(sizes.take(i), expected[size_t(i)]) << paths[i].toStdString();
    }
    // Goes out of scope with only the first size taken, so its destruction has to cope with all
    // the remaining ones.
    PathSafety::AllocatedSizes dropped(paths, *FileManager::defaultManager());
    EXPECT_EQ(dropped.take(0), expected[0]);
}

namespace {
// Throws from its lstat of one path: a fault of the file manager, not of the disk.
class ThrowingFileManager final : public Testing::ForwardingFileManager {
public:
    explicit ThrowingFileManager(QString faulty)
        : ForwardingFileManager(FileManager::defaultManager())
        , m_faulty(std::move(faulty))
    { }
    std::optional<ResourceValues> resourceValues(const QString &path) const override
    {
        // Compares the exact text, so only the bundle's own folder fails; the items inside it and
        // the other bundles are passed on to the real file manager.
        if (path == m_faulty)
            throw std::runtime_error("file manager fault");
        return ForwardingFileManager::resourceValues(path);
    }

private:
    QString m_faulty;
};
} // namespace

TEST_F(PathSafetyFiles, AllocatedSizesHandTheFaultOfOneItemToItsTaker)
{
    QStringList paths;
    for (int i = 0; i < 6; ++i)
        paths << makeFakeApp(QStringLiteral("App %1.app").arg(i), 1000 * (i + 1));
    // Declared before sizes, so it is destroyed after it and stays valid for as long as sizes may
    // use it.
    const ThrowingFileManager files(paths[3]);
    PathSafety::AllocatedSizes sizes(paths, files);
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // The exception appears in take(3), the call for the faulty item, and not in the
        // constructor or in another item's call. Items 4 and 5 still give their sizes, so one
        // fault does not end the measuring of the rest.
        if (i == 3)
            EXPECT_THROW(sizes.take(i), std::runtime_error);
        else
            EXPECT_EQ(sizes.take(i), PathSafety::allocatedSize(paths[i])) << i;
    }
}
