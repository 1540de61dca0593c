/*
 * Builds real folder trees in temporary directories, searches them with DuplicateScanner and
 * compares groups, counts, warnings and progress reports with what the tree was built to give.
 * Tree writes files whose content follows from size and seed, so a test decides which files are
 * equal by reusing a seed. scan() runs one search and gathers its outcome in a ScanRun, whether it
 * finished or was cancelled. File managers put in front of the disk make items unreadable or watch
 * the walk. Many tests repeat a search with several thread counts, since the result must not
 * depend on them.
 */
#include "DuplicateScanner.h"

#include "DisplayFormat.h"
#include "FakeFileManager.h"
#include "Hashing.h"
#include "MountedTmpfs.h"
#include "PathSafety.h"
#include "Platform/ErrorText.h"
#include "Platform/LinuxFileManager.h"
#include "Platform/PathBytes.h"
#include "ScopedEnvironmentVariable.h"
#include "TableCases.h"
#include "TextRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace CleanCore;
using CleanCore::Testing::FakeFileManager;
using CleanCore::Testing::MountedTmpfs;

namespace {

constexpr qint64 MiB = 1024 * 1024;

// A folder tree built by each test in a temporary folder.
class Tree {
public:
    // EXPECT is used because ASSERT returns from the function, which a constructor does not allow.
    Tree() { EXPECT_TRUE(m_dir.isValid() && m_outside.isValid()); }

    // A folder outside the tree, for links that lead out of it.
    QString outside() const { return PathSafety::canonical(m_outside.path()); }

    // The canonical path of the tree's root, or of a path inside it.
    QString path(const QString &relative = QString()) const
    {
        // The scanner reports canonical paths, so expected paths must be canonical too; otherwise
        // a temporary folder reached through a symbolic link would make each comparison fail.
        const QString root = PathSafety::canonical(m_dir.path());
        return relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    }

    // Writes `size` bytes made from `seed`; equal (size, seed) give equal content. `differAt` changes one
    // byte there so that same-size files differ only late in the file.
    QString file(const QString &relative, qint64 size, int seed, qint64 differAt = -1)
    {
        return writeAt(path(relative), size, seed, differAt);
    }
    // Takes a full path, so it can also write outside the tree. Missing parent folders are created
    // and an existing file is replaced.
    QString writeAt(const QString &full, qint64 size, int seed, qint64 differAt = -1)
    {
        QDir().mkpath(QFileInfo(full).absolutePath());
        // The bytes need no initial value, as the loop below sets each of them.
        QByteArray data(size, Qt::Uninitialized);
        // A small generator with 32-bit wrap-around, the same on each run. Multiplying by an odd
        // number maps different seeds to different starting values, and seed 0 starts from 1.
        quint32 x = quint32(seed) * 2654435761u + 1;
        for (qint64 i = 0; i < size; ++i) {
            x = x * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of such a generator repeat after a short
            // period.
            data[i] = char(x >> 24);
        }
        // XOR with a non-zero value is sure to change the byte. The default of -1, or a position
        // at or past the end, leaves the content as it is.
        if (differAt >= 0 && differAt < size)
            data[differAt] = char(data[differAt] ^ 0x5a);
        QFile out(full);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_EQ(out.write(data), size);
        return full;
    }
    QString folder(const QString &relative)
    {
        QDir().mkpath(path(relative));
        return path(relative);
    }
    // Both names are relative to the tree. The folder of the new name must exist already and the
    // name must be free, or link() fails.
    QString hardLink(const QString &existing, const QString &relative)
    {
        EXPECT_EQ(::link(QFile::encodeName(path(existing)).constData(),
                      QFile::encodeName(path(relative)).constData()),
            0);
        return path(relative);
    }
    // The target is a full path and may lie outside the tree; only the link itself is placed by a
    // relative path.
    QString symlink(const QString &target, const QString &relative)
    {
        EXPECT_TRUE(QFile::link(target, path(relative)));
        return path(relative);
    }

private:
    // Two separate temporary folders, so that nothing in the second can be met by walking the
    // first. Both are deleted with the Tree object.
    QTemporaryDir m_dir;
    QTemporaryDir m_outside;
};

// A copy of one progress message, kept because the messages are compared after the search has
// ended.
struct Report {
    DuplicateScanPhase phase;
    QString title;
    QString detail;
    std::optional<double> fraction;
    // The thread that made the report, so tests can check that worker threads do not call the
    // handler themselves.
    std::thread::id thread;
    // Compares each field, the thread and the exact value of the fraction included.
    bool operator==(const Report &) const = default;
};

// Used by GoogleTest to print reports that differ. The thread is not printed, so two reports that
// read the same in a failure differ in their thread.
std::ostream &operator<<(std::ostream &out, const Report &r)
{
    return out << int(r.phase) << " " << r.title.toStdString() << " | " << r.detail.toStdString() << " | "
               << (r.fraction ? std::to_string(*r.fraction) : std::string("none"));
}

// One search with its reports; `onReport` may change the tree or cancel, as a user or the disk might.
struct ScanRun {
    // Stays empty when the search was cancelled.
    std::optional<DuplicateScanResult> result;
    std::vector<Report> reports;
    bool cancelled = false;
};

// Runs one search on the calling thread with a scanner and a stop source of its own, so calls do
// not influence each other except through the file manager and the tree. The handler gets the stop
// source and can cancel from inside a report. Only cancellation is turned into a flag; other
// exceptions reach the test and fail it.
ScanRun scan(const std::shared_ptr<FileManager> &manager, const QStringList &roots, qint64 minSize,
    bool hidden, int threads = 1,
    const std::function<void(const DuplicateScanProgress &, StopSource &)> &onReport = {},
    ReadWaitProbe probe = {}, int walkThreads = 0)
{
    DuplicateScanner scanner(manager, PathSafety::homeDirectory());
    scanner.setHashingThreads(threads);
    scanner.setWalkThreads(walkThreads);
    scanner.setReadWaitProbe(std::move(probe));
    StopSource stop;
    ScanRun run;
    const auto progress = [&](const DuplicateScanProgress &p) {
        // Recorded before onReport runs, so the report during which a test cancels is still in the
        // list. The list has no lock and relies on reports arriving one at a time.
        run.reports.push_back(
            Report { p.phase(), p.title(), p.detail(), p.fraction(), std::this_thread::get_id() });
        if (onReport)
            onReport(p, stop);
    };
    try {
        run.result = scanner.scan(roots, minSize, hidden, progress, stop.token());
    } catch (const CancellationError &) {
        run.cancelled = true;
    }
    return run;
}

// A new manager for each call, so items marked unreadable for one search do not affect another.
std::shared_ptr<FakeFileManager> fake()
{
    return std::make_shared<FakeFileManager>();
}

// Each group as its file paths, in the scanner's order.
std::vector<QStringList> groupPaths(const DuplicateScanResult &result)
{
    // The order of groups and of files is kept as it is, since the tests check the order as well
    // as the content.
    std::vector<QStringList> groups;
    for (const DuplicateGroup &group : result.groups()) {
        QStringList paths;
        for (const DuplicateFile &file : group.files())
            paths << file.path();
        groups.push_back(paths);
    }
    return groups;
}

// Computes the digest with Qt, apart from the scanner, and gives it as lower-case hex.
QString sha256(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return QString::fromLatin1(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex());
}

// --- chosen folders ---------------------------------------------------------------------------------------

struct RootsCase {
    const char *name;
    // Relative to the tree; "@link" is a symbolic link to "a", "missing" does not exist.
    QStringList chosen;
    // What remains after links are resolved and folders inside other chosen folders are dropped. A
    // missing folder stays in the list.
    QStringList expectedRoots;
    QStringList expectedWarnings; // "%1" stands for the tree's root
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. Without it a failing case would be printed as raw bytes.
void PrintTo(const RootsCase &c, std::ostream *out)
{
    CaseFields(out, c.name)
        .field("chosen", c.chosen)
        .field("expectedRoots", c.expectedRoots)
        .field("expectedWarnings", c.expectedWarnings);
}

class ChosenFolders : public testing::TestWithParam<RootsCase> { };

TEST_P(ChosenFolders, AreSearchedOnceAndListedCanonically)
{
    const RootsCase &c = GetParam();
    Tree tree;
    // Two equal files, one of them in the inner folder. Were a folder searched twice, the count
    // would go above two.
    tree.file("a/one.bin", 5000, 1);
    tree.file("a/inner/two.bin", 5000, 1);
    tree.symlink(tree.path("a"), "@link");
    QStringList chosen;
    for (const QString &relative : c.chosen)
        chosen << tree.path(relative);
    QStringList expectedRoots;
    for (const QString &relative : c.expectedRoots)
        expectedRoots << tree.path(relative);
    QStringList expectedWarnings;
    // Warnings show paths in abbreviated form, so the tree's root must go through the same
    // abbreviation before it replaces the placeholder.
    for (const QString &warning : c.expectedWarnings)
        expectedWarnings << warning.arg(DisplayFormat::abbreviatedPath(tree.path()));

    const ScanRun run = scan(fake(), chosen, 1, false);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->roots(), expectedRoots);
    EXPECT_EQ(run.result->warnings(), expectedWarnings);
    // Each file once, whatever way its folder was chosen.
    EXPECT_EQ(run.result->scannedFileCount(), 2);
    ASSERT_EQ(run.result->groups().size(), 1u);
    // The file in the inner folder comes first because whole paths are compared, and "inner" sorts
    // before "one.bin".
    EXPECT_EQ(
        groupPaths(*run.result)[0], (QStringList { tree.path("a/inner/two.bin"), tree.path("a/one.bin") }));
}

// The link resolves to "a" and so counts as a repeat of it, and "@link/inner" as a folder inside
// it. Choosing the inner folder first makes no difference: the outer one still replaces it.
INSTANTIATE_TEST_SUITE_P(DuplicateScanner, ChosenFolders,
    testing::Values(RootsCase { "Nested", { "a", "a/inner" }, { "a" }, {} },
        RootsCase { "InnerFirst", { "a/inner", "a" }, { "a" }, {} },
        RootsCase { "Repeated", { "a", "a" }, { "a" }, {} },
        RootsCase { "ThroughLink", { "@link", "a" }, { "a" }, {} },
        RootsCase { "LinkInside", { "a", "@link/inner" }, { "a" }, {} },
        RootsCase { "MissingStillListed", { "missing", "a" }, { "missing", "a" },
            { "Папка не найдена: %1/missing" } }),
    CaseName());

TEST(DuplicateScanner, FolderWarningsComeInTheirOrderAndTheOtherFoldersAreStillSearched)
{
    // One chosen folder for each kind of warning, then one that can be searched. The binary files
    // all have the same size and seed, so a file from a folder that should have been passed over
    // would show up as a third member of the group.
    Tree tree;
    tree.file("good/x.bin", 3000, 7);
    tree.file("good/y.bin", 3000, 7);
    const QString plainFile = tree.file("plain.txt", 10, 1);
    const QString package = tree.folder("Tool.app");
    tree.file("Tool.app/a.bin", 3000, 7);
    // Has no telling extension; the Contents/Info.plist inside is what makes it a package.
    const QString infoPlistPackage = tree.folder("Bundle Without Extension");
    tree.file("Bundle Without Extension/Contents/Info.plist", 10, 2);
    const QString locked = tree.folder("locked");
    tree.file("locked/z.bin", 3000, 7);
    auto manager = fake();
    // The refusal comes from the file manager and not from permission bits, which would not stop a
    // run as root.
    manager->makeUnreadable(locked);

    const QStringList chosen { tree.path("missing"), plainFile, package, infoPlistPackage, locked, "/usr",
        tree.path("good") };
    const ScanRun run = scan(manager, chosen, 1, false);
    ASSERT_TRUE(run.result);
    const QString shown = DisplayFormat::abbreviatedPath(tree.path());
    // "/usr" has the fewest components and comes first; the others keep their order.
    EXPECT_EQ(run.result->warnings(),
        (QStringList { "Системная папка пропущена: /usr", "Папка не найдена: " + shown + "/missing",
            "Это не папка и она пропущена: " + shown + "/plain.txt",
            "Пакеты приложений и библиотек не сканируются: " + shown + "/Tool.app",
            "Пакеты приложений и библиотек не сканируются: " + shown + "/Bundle Without Extension",
            "Нет доступа к папке: " + shown + "/locked" }));
    // All seven chosen folders stay listed, although six of them only led to a warning.
    EXPECT_EQ(run.result->roots().size(), 7);
    ASSERT_EQ(run.result->groups().size(), 1u);
    EXPECT_EQ(groupPaths(*run.result)[0], (QStringList { tree.path("good/x.bin"), tree.path("good/y.bin") }));
}

// --- which files take part --------------------------------------------------------------------------------

struct FilesCase {
    const char *name;
    // Fills the tree before the first search; both thread counts then search the same files.
    std::function<void(Tree &)> build;
    qint64 minSize;
    // Non-empty files met by the walk, those below the minimum included. Each name of a
    // hard-linked file counts.
    qint64 scanned;
    // Summed per name, so a 4000-byte file with two names adds 8000.
    qint64 scannedBytes;
    // Files whose content was read: those at or above the minimum that share their size with
    // another one that qualifies.
    qint64 hashed;
    std::vector<QStringList> groups; // relative paths
};

void PrintTo(const FilesCase &c, std::ostream *out)
{
    CaseFields(out, c.name)
        .field("minSize", c.minSize)
        .field("scanned", c.scanned)
        .field("scannedBytes", c.scannedBytes)
        .field("hashed", c.hashed)
        .field("groups", c.groups);
}

class WhichFiles : public testing::TestWithParam<FilesCase> { };

// Checks the counters, the groups and the number of hashing reports together, with one hashing
// thread and with three. A file that is counted but not hashed must not be announced either.
TEST_P(WhichFiles, AreCountedHashedAndGrouped)
{
    const FilesCase &c = GetParam();
    Tree tree;
    c.build(tree);
    for (const int threads : { 1, 3 }) {
        SCOPED_TRACE(threads);
        const ScanRun run = scan(fake(), { tree.path() }, c.minSize, false, threads);
        ASSERT_TRUE(run.result);
        EXPECT_EQ(run.result->scannedFileCount(), c.scanned);
        EXPECT_EQ(run.result->scannedBytes(), c.scannedBytes);
        EXPECT_EQ(run.result->hashedFileCount(), c.hashed);
        EXPECT_EQ(run.result->minSizeBytes(), c.minSize);
        std::vector<QStringList> expected;
        for (const QStringList &group : c.groups) {
            QStringList paths;
            for (const QString &relative : group)
                paths << tree.path(relative);
            expected.push_back(paths);
        }
        EXPECT_EQ(groupPaths(*run.result), expected);
        EXPECT_TRUE(run.result->warnings().isEmpty()) << run.result->warnings().join("\n").toStdString();
        // Every candidate is announced once, just before it is hashed.
        const auto hashingReports = std::count_if(run.reports.begin(), run.reports.end(),
            [](const Report &r) { return r.phase == DuplicateScanPhase::hashing; });
        EXPECT_EQ(hashingReports, c.hashed);
    }
}

INSTANTIATE_TEST_SUITE_P(DuplicateScanner, WhichFiles,
    testing::Values(FilesCase { "EmptyFilesNeverCount",
                        [](Tree &tree) {
                            // Empty files are left out of the count itself, unlike files that are
                            // merely below the minimum.
                            tree.file("e1", 0, 0);
                            tree.file("e2", 0, 0);
                            tree.file("sub/e3", 0, 0);
                        },
                        1, 0, 0, 0, {} },
        FilesCase { "BelowTheMinimumCountedNotHashed",
            [](Tree &tree) {
                // With a minimum of 1500 the three files are counted, 1000 + 1000 + 2000 = 4000
                // bytes. The equal pair is too small, and the large file has no other of its size,
                // so nothing is hashed.
                tree.file("a.bin", 1000, 1);
                tree.file("b.bin", 1000, 1);
                tree.file("big.bin", 2000, 1);
            },
            1500, 3, 4000, 0, {} },
        FilesCase { "TwoHardLinksNeverFormAGroup",
            [](Tree &tree) {
                // Two names of one inode hold the same data once, so deleting one of them would
                // free no space.
                tree.file("original.bin", 4000, 3);
                tree.hardLink("original.bin", "second name.bin");
            },
            1, 2, 8000, 0, {} },
        FilesCase { "HardLinkedFileLeavesItsCopyAlone",
            [](Tree &tree) {
                // All three names count, 3 × 4000 = 12000 bytes, but a file with more than one
                // link is no candidate. The real copy is then alone with its size and is not even
                // hashed.
                tree.file("original.bin", 4000, 3);
                tree.hardLink("original.bin", "second name.bin");
                tree.file("copy.bin", 4000, 3);
            },
            1, 3, 12000, 0, {} },
        FilesCase { "SameSizeDifferentContent",
            [](Tree &tree) {
                // The first two differ only in their very last byte, so comparing just the start
                // of the files would group them. All three are hashed and no group results.
                tree.file("a.bin", 3 * MiB, 5);
                tree.file("b.bin", 3 * MiB, 5, 3 * MiB - 1);
                tree.file("c.bin", 3 * MiB, 6);
            },
            1, 3, 9 * MiB, 3, {} },
        FilesCase { "LinksAreNeverFollowed",
            [](Tree &tree) {
                // Only these two real files count, 2 × 3000 bytes. The links in the tree's root
                // lead to a file, to a folder inside and to places outside; none of them adds to
                // the count.
                tree.file("real/a.bin", 3000, 9);
                tree.file("real/b.bin", 3000, 9);
                tree.symlink(tree.path("real/a.bin"), "link to a.bin");
                tree.symlink(tree.path("real"), "link to real");
                // The folder outside holds two more copies; the walk never gets there.
                tree.writeAt(tree.outside() + "/c.bin", 3000, 9);
                tree.writeAt(tree.outside() + "/d.bin", 3000, 9);
                tree.symlink(tree.outside(), "link out");
                tree.symlink(tree.outside() + "/c.bin", "link to c.bin");
            },
            1, 2, 6000, 2, { { "real/a.bin", "real/b.bin" } } },
        FilesCase { "PackagesAreNotEntered",
            [](Tree &tree) {
                // One package is known by its extension, the other by its Contents/Info.plist.
                // Nothing inside either is counted, so of the five files only the two in the root
                // remain.
                tree.file("a.bin", 3000, 4);
                tree.file("Tool.app/Contents/b.bin", 3000, 4);
                tree.file("Plain/Contents/Info.plist", 5, 1);
                tree.file("Plain/Contents/c.bin", 3000, 4);
                tree.file("d.bin", 3000, 4);
            },
            1, 2, 6000, 2, { { "a.bin", "d.bin" } } },
        FilesCase { "FileBrowserOrderInsideAGroup",
            [](Tree &tree) {
                // Numbers compare by value, so 2 comes before 10, and case does not separate
                // "File1" from "file2". Byte order would put file10.bin ahead of file2.bin.
                tree.file("file10.bin", 2000, 8);
                tree.file("file2.bin", 2000, 8);
                tree.file("File1.bin", 2000, 8);
                tree.file("sub/file.bin", 2000, 8);
            },
            1, 4, 8000, 4, { { "File1.bin", "file2.bin", "file10.bin", "sub/file.bin" } } }),
    CaseName());

TEST(DuplicateScanner, GroupsComeByLargerSavingsThenByDigest)
{
    // Savings are the size times the number of copies beyond the first: 3000 for each pair, 2 ×
    // 2000 = 4000 for the triple. The triple therefore comes first although its files are smaller.
    Tree tree;
    // Three pairs of 3000 bytes (equal savings) and a triple of 2000 bytes (savings 4000).
    for (int seed = 1; seed <= 3; ++seed) {
        tree.file(QString("pair%1/a.bin").arg(seed), 3000, seed);
        tree.file(QString("pair%1/b.bin").arg(seed), 3000, seed);
    }
    for (const char *name : { "t/1.bin", "t/2.bin", "t/3.bin" })
        tree.file(name, 2000, 10);
    const ScanRun run = scan(fake(), { tree.path() }, 1, false);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.result->groups().size(), 4u);
    const auto &groups = run.result->groups();
    EXPECT_EQ(groups[0].files().size(), 3u);
    EXPECT_EQ(groups[0].potentialSavingsBytes(), 4000);
    // Equal savings are ordered by ascending digest, so the order does not depend on where the
    // files lie or when they were hashed.
    EXPECT_LT(groups[1].hash(), groups[2].hash());
    EXPECT_LT(groups[2].hash(), groups[3].hash());
    for (const DuplicateGroup &group : groups) {
        // The digest is the plain SHA-256 of the whole content as text, two hex characters for
        // each of its 32 bytes.
        EXPECT_EQ(group.hash(), sha256(group.files().front().path()));
        EXPECT_EQ(group.hash().size(), 64);
    }
    // 4000 for the triple and 3000 for each of the three pairs, 13000 in all.
    EXPECT_EQ(run.result->reclaimableBytes(), 4000 + 3 * 3000);
}

// --- hidden entries ---------------------------------------------------------------------------------------

struct HiddenCase {
    bool includeHidden;
    QStringList group;
};

void PrintTo(const HiddenCase &c, std::ostream *out)
{
    CaseFields(out, "HiddenCase").field("includeHidden", c.includeHidden).field("group", c.group);
}

class HiddenEntries : public testing::TestWithParam<HiddenCase> { };

TEST_P(HiddenEntries, AreSkippedUnlessAskedAndTrashIsNeverEntered)
{
    Tree tree;
    // All files of this tree have the same size and seed, so the one resulting group lists exactly
    // the files that the walk reached. That is why the file count at the end must equal the size
    // of the group.
    tree.file("visible.bin", 4000, 1);
    tree.file("sub/visible copy.bin", 4000, 1);
    tree.file(".hidden folder/copy.bin", 4000, 1);
    tree.file("sub/.hidden file.bin", 4000, 1);
    tree.file(".Trash/trashed copy.bin", 4000, 1);
    tree.file("sub/.Trash/trashed copy.bin", 4000, 1);
    // Skipped at any depth, even when hidden entries are asked for. The dash form is skipped with
    // a number after it, whereas ".Trash-old" below is an ordinary hidden folder.
    for (const char *skipped : { ".Trashes", ".Spotlight-V100", ".fseventsd", ".Trash-1000", "sub/.Trash-0" })
        tree.file(QString(skipped) + "/files/copy.bin", 4000, 1);
    // Only the exact names are skipped.
    tree.file(".trash/lower-case copy.bin", 4000, 1);
    tree.file(".Trash-old/copy.bin", 4000, 1);
    // The home Trash has an ordinary name and need not be hidden; it is still never entered.
    const ScopedEnvironmentVariable dataHome("XDG_DATA_HOME", QFile::encodeName(tree.path("data")));
    tree.file("data/Trash/files/copy.bin", 4000, 1);
    tree.file("data/kept copy.bin", 4000, 1);

    const ScanRun run = scan(fake(), { tree.path() }, 1, GetParam().includeHidden);
    ASSERT_TRUE(run.result);
    QStringList expected;
    for (const QString &relative : GetParam().group)
        expected << tree.path(relative);
    ASSERT_EQ(run.result->groups().size(), 1u);
    EXPECT_EQ(groupPaths(*run.result)[0], expected);
    EXPECT_EQ(run.result->scannedFileCount(), expected.size());
}

INSTANTIATE_TEST_SUITE_P(DuplicateScanner, HiddenEntries,
    testing::Values(HiddenCase { false, { "data/kept copy.bin", "sub/visible copy.bin", "visible.bin" } },
        HiddenCase { true,
            { ".hidden folder/copy.bin", ".Trash-old/copy.bin", ".trash/lower-case copy.bin",
                "data/kept copy.bin", "sub/.hidden file.bin", "sub/visible copy.bin", "visible.bin" } }),
    [](const testing::TestParamInfo<HiddenCase> &test) {
        // The cases have no name field, so the flag supplies one; GoogleTest needs the names
        // within a suite to be unique.
        return std::string(test.param.includeHidden ? "Included" : "Excluded");
    });

// --- unreadable items -------------------------------------------------------------------------------------

struct UnreadableCase {
    int walkErrors; // files the walk cannot read
    int readErrors; // candidates that vanish just before they are hashed
    // The Russian noun that agrees with the sum of both error counts.
    QString form;
};

void PrintTo(const UnreadableCase &c, std::ostream *out)
{
    CaseFields(out, "UnreadableCase")
        .field("walkErrors", c.walkErrors)
        .field("readErrors", c.readErrors)
        .field("form", c.form);
}

class UnreadableItems : public testing::TestWithParam<UnreadableCase> { };

TEST_P(UnreadableItems, AreCountedWithAtMostEightSamplesInTheOrderMet)
{
    // Each row mixes two sources of errors: files the walk is refused and files that disappear
    // between the walk and the hashing. Both go into one total and share one list of samples.
    const UnreadableCase &c = GetParam();
    Tree tree;
    auto manager = fake();
    QStringList walkErrorPaths;
    for (int i = 0; i < c.walkErrors; ++i) {
        // One folder per file, so the walk meets them in the order of the folder names.
        const QString path = tree.file(QString("w/%1/f.bin").arg(i, 2, 10, QLatin1Char('0')), 100, i);
        manager->makeUnreadable(path);
        walkErrorPaths << path;
    }
    // Same size as the two kept files below, so these become candidates and are announced for
    // hashing.
    QStringList vanishing;
    for (int i = 0; i < c.readErrors; ++i)
        vanishing << tree.file(QString("r/gone%1.bin").arg(i), 5000, 1);
    tree.file("r/kept a.bin", 5000, 1);
    tree.file("r/kept b.bin", 5000, 1);

    const ScanRun run
        = scan(manager, { tree.path() }, 1, false, 1, [&](const DuplicateScanProgress &p, StopSource &) {
              // A report names the file about to be hashed, so deleting it here makes the opening
              // that follows fail with ENOENT. The leading ": " makes the whole file name match
              // and not just the end of a longer one.
              for (const QString &path : vanishing) {
                  if (p.detail().endsWith(": " + QFileInfo(path).fileName()))
                      QFile::remove(path);
              }
          });
    ASSERT_TRUE(run.result);
    const int total = c.walkErrors + c.readErrors;
    const QStringList &warnings = run.result->warnings();
    // One line with the total, then up to eight samples. For 7 walk errors and 2 read errors the
    // total says 9, and the samples are the 7 walk errors and the first read error.
    ASSERT_EQ(warnings.size(), 1 + std::min(total, 8));
    EXPECT_EQ(warnings[0], QString("Не удалось прочитать %1 %2.").arg(total).arg(c.form));
    // The walk's errors come first (in the order the walk meets them, which the folder listing decides),
    // then the hashing errors in candidate order.
    QStringList walkSamples;
    for (const QString &path : walkErrorPaths)
        walkSamples << DisplayFormat::abbreviatedPath(path) + ": " + ErrorText::description(EACCES);
    QStringList readSamples;
    for (const QString &path : vanishing)
        readSamples << DisplayFormat::abbreviatedPath(path) + ": " + ErrorText::description(ENOENT);
    const int shownWalk = std::min(c.walkErrors, 8);
    const QStringList actualWalk = warnings.mid(1, shownWalk);
    // The samples must be different files, but which order the walk met them in is not checked
    // here.
    EXPECT_EQ(QSet<QString>(actualWalk.begin(), actualWalk.end()).size(), shownWalk);
    for (const QString &sample : actualWalk)
        EXPECT_TRUE(walkSamples.contains(sample)) << sample.toStdString();
    // Read errors only fill the places that the walk errors left free; with eight or more walk
    // errors none of them is shown.
    EXPECT_EQ(warnings.mid(1 + shownWalk), readSamples.mid(0, 8 - shownWalk));
    // The files that disappeared do not count as hashed; the two kept ones still form their group.
    EXPECT_EQ(run.result->hashedFileCount(), 2);
    ASSERT_EQ(run.result->groups().size(), 1u);
    EXPECT_EQ(run.result->groups()[0].files().size(), 2u);
}

// The rows cover all three forms of the noun: 20 + 1 = 21 takes the form for one, 22 the form for
// a few, and 9 and 11 the form for many. They also stay below and go above the limit of eight
// samples.
INSTANTIATE_TEST_SUITE_P(DuplicateScanner, UnreadableItems,
    testing::Values(UnreadableCase { 9, 0, "объектов" }, UnreadableCase { 1, 0, "объект" },
        UnreadableCase { 0, 1, "объект" }, UnreadableCase { 7, 2, "объектов" },
        UnreadableCase { 2, 1, "объекта" }, UnreadableCase { 11, 0, "объектов" },
        UnreadableCase { 20, 1, "объект" }, UnreadableCase { 22, 0, "объекта" }),
    [](const testing::TestParamInfo<UnreadableCase> &test) {
        return "Walk" + std::to_string(test.param.walkErrors) + "Read"
            + std::to_string(test.param.readErrors);
    });

TEST(DuplicateScanner, ChosenFoldersAreJudgedByTheFileManager)
{
    Tree tree;
    const QString gone = tree.folder("gone");
    tree.file("gone/a.bin", 3000, 5);
    tree.file("gone/b.bin", 3000, 5);
    const QString kept = tree.folder("kept");
    tree.file("kept/c.bin", 3000, 5);
    tree.file("kept/d.bin", 3000, 5);
    auto manager = fake();
    // A chosen folder that the file manager finds to be a file by now.
    manager->setExists(gone, true, false);

    const ScanRun run = scan(manager, { gone, kept }, 1, false);
    ASSERT_TRUE(run.result);
    EXPECT_EQ(run.result->warnings(),
        QStringList { "Это не папка и она пропущена: " + DisplayFormat::abbreviatedPath(gone) });
    EXPECT_EQ(groupPaths(*run.result),
        (std::vector<QStringList> { { tree.path("kept/c.bin"), tree.path("kept/d.bin") } }));
}

TEST(DuplicateScanner, UnreadableFolderLosesOnlyItsContents)
{
    Tree tree;
    tree.file("open/a.bin", 3000, 2);
    tree.file("open/b.bin", 3000, 2);
    const QString locked = tree.folder("locked");
    tree.file("locked/c.bin", 3000, 2);
    // Equal to the other files, so it would join the group if it were not passed over.
    const QString noValues = tree.file("open/no values.bin", 3000, 2);
    auto manager = fake();
    manager->makeUnreadable(locked);
    manager->hideValues(noValues);

    const ScanRun run = scan(manager, { tree.path() }, 1, false);
    ASSERT_TRUE(run.result);
    // An item whose values cannot be read is passed over without a warning.
    EXPECT_EQ(run.result->warnings(),
        (QStringList { "Не удалось прочитать 1 объект.",
            DisplayFormat::abbreviatedPath(locked) + ": " + ErrorText::description(EACCES) }));
    EXPECT_EQ(run.result->scannedFileCount(), 2);
    ASSERT_EQ(run.result->groups().size(), 1u);
    EXPECT_EQ(groupPaths(*run.result)[0], (QStringList { tree.path("open/a.bin"), tree.path("open/b.bin") }));
}

// --- progress and cancellation ----------------------------------------------------------------------------

TEST(DuplicateScanner, ReportsEachStageOnTheScanningThread)
{
    // Three files share the size 3000 and become candidates; the small one is alone with its size,
    // so the reports count to 3. The files are written in another order than the one they are
    // announced in, which follows their paths.
    Tree tree;
    tree.file("b/second.bin", 3000, 1);
    tree.file("a/first.bin", 3000, 1);
    tree.file("c/other.bin", 3000, 2);
    tree.file("small.bin", 10, 3);
    const std::thread::id self = std::this_thread::get_id();
    for (const int threads : { 1, 3 }) {
        SCOPED_TRACE(threads);
        const ScanRun run = scan(fake(), { tree.path() }, 1, false, threads);
        ASSERT_TRUE(run.result);
        const std::vector<Report> expected {
            { DuplicateScanPhase::enumerating, "Просматриваю папки", "Сравниваю размеры файлов", std::nullopt,
                self },
            { DuplicateScanPhase::hashing, "Сравниваю содержимое", "Файл 1 из 3: first.bin", 0.0, self },
            { DuplicateScanPhase::hashing, "Сравниваю содержимое", "Файл 2 из 3: second.bin", 1.0 / 3, self },
            { DuplicateScanPhase::hashing, "Сравниваю содержимое", "Файл 3 из 3: other.bin", 2.0 / 3, self },
            { DuplicateScanPhase::finished, "Готово", "Найдено групп: 1", 1.0, self },
        };
        // The fraction is the share of files finished before the announced one, so the first
        // starts at 0. With three threads the list must be identical, which means the workers
        // leave reporting to the calling thread.
        EXPECT_EQ(run.reports, expected);
    }
}

TEST(DuplicateScanner, NothingToHashGoesStraightToFinished)
{
    Tree tree;
    tree.file("a.bin", 100, 1);
    tree.file("b.bin", 100, 1);
    // The two files are equal but smaller than the minimum, so no hashing report stands between
    // the first and the last.
    const ScanRun run = scan(fake(), { tree.path() }, 1000, false);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.reports.size(), 2u);
    EXPECT_EQ(run.reports[0].phase, DuplicateScanPhase::enumerating);
    EXPECT_EQ(run.reports[1].detail, "Найдено групп: 0");
    EXPECT_TRUE(run.result->groups().empty());
}

TEST(DuplicateScanner, WithoutProgressHandlerTheResultIsTheSame)
{
    Tree tree;
    tree.file("a.bin", 3000, 1);
    tree.file("b.bin", 3000, 1);
    DuplicateScanner scanner(fake(), PathSafety::homeDirectory());
    // Called without a handler and without a stop token, both of which may be left out.
    const DuplicateScanResult silent = scanner.scan({ tree.path() }, 1, false);
    const ScanRun reported = scan(fake(), { tree.path() }, 1, false);
    ASSERT_TRUE(reported.result);
    EXPECT_EQ(silent.groups(), reported.result->groups());
    EXPECT_EQ(silent.scannedFileCount(), reported.result->scannedFileCount());
}

struct CancelCase {
    const char *name;
    int threads;
    // Report 0 announces the walk, and 1 to 8 announce the eight files, so 3 stops at the third
    // file and 8 at the last.
    int cancelAtReport; // index of the report during which the search is cancelled
    bool fileVanishes = false; // the file announced by that report is removed too, so it cannot be read
    // The probe then answers true for every file.
    bool throughReader = false; // every file waits for "the disk", so its reader hashes it
};

void PrintTo(const CancelCase &c, std::ostream *out)
{
    CaseFields(out, c.name)
        .field("threads", c.threads)
        .field("cancelAtReport", c.cancelAtReport)
        .field("fileVanishes", c.fileVanishes)
        .field("throughReader", c.throughReader);
}

class Cancellation : public testing::TestWithParam<CancelCase> { };

// A stop must win over whatever else happens at that moment: the last file being reached or a file
// that can no longer be read. The search then ends with the exception and not with a result that
// looks complete.
TEST_P(Cancellation, EndsWithTheErrorAndNoFinishedReport)
{
    const CancelCase &c = GetParam();
    Tree tree;
    // Files of several chunks, so that workers are mid-file when the stop comes.
    for (int i = 0; i < 8; ++i)
        tree.file(QString("f%1.bin").arg(i), 3 * MiB + 17, i % 4);
    // Counts the reports and is raised on each one, whether or not it is the one to stop at.
    int index = 0;
    const ScanRun run = scan(
        fake(), { tree.path() }, 1, false, c.threads,
        [&](const DuplicateScanProgress &p, StopSource &stop) {
            if (index++ != c.cancelAtReport)
                return;
            // The text after ": " is the file name, for example f2.bin in the report for file 3 of
            // 8. The file is removed before the stop is requested, so a read error and the stop
            // meet at the same file.
            if (c.fileVanishes)
                QFile::remove(tree.path(p.detail().section(QStringLiteral(": "), 1)));
            stop.requestStop();
        },
        c.throughReader ? ReadWaitProbe([](const HashSource &) { return true; }) : ReadWaitProbe());
    EXPECT_TRUE(run.cancelled);
    EXPECT_FALSE(run.result);
    ASSERT_FALSE(run.reports.empty());
    EXPECT_NE(run.reports.back().phase, DuplicateScanPhase::finished);
    // The cancelled report is the last one: nothing more is announced after the stop.
    EXPECT_EQ(int(run.reports.size()), c.cancelAtReport + 1);
}

INSTANTIATE_TEST_SUITE_P(DuplicateScanner, Cancellation,
    testing::Values(CancelCase { "BeforeTheWalk", 1, 0 }, CancelCase { "WhileHashing", 1, 3 },
        CancelCase { "AtTheLastFile", 1, 8 }, CancelCase { "AtAFileThatCannotBeRead", 1, 3, true },
        CancelCase { "PoolBeforeTheWalk", 4, 0 }, CancelCase { "PoolWhileHashing", 4, 3 },
        CancelCase { "PoolAtTheLastFile", 4, 8 }, CancelCase { "PoolAtAFileThatCannotBeRead", 4, 3, true },
        CancelCase { "ReaderWhileHashing", 4, 3, false, true },
        CancelCase { "ReaderAtTheLastFile", 4, 8, false, true }),
    CaseName());

// Hands the walk out through a hook that sees every entry and the end of each walk, so a test can stop
// the search in the middle of the folders, where no progress report is made.
class WalkWatchingFileManager final : public FileManager {
public:
    // Called with the entry about to be handed out, or nullptr at the end of a walk.
    std::function<void(const FileEntry *)> onEntry;
    // Raised when the walk of a chosen folder begins. The hook uses it to tell the first folder's
    // walk from the second.
    int walksStarted = 0;
    // Raised before the hook runs, so during the first walk the hook sees the 1-based number of
    // the entry it is given.
    int entriesHandedOut = 0;

    using FileManager::fileExists;
    bool fileExists(const QString &path, bool *isDirectory) const override
    {
        return m_real.fileExists(path, isDirectory);
    }
    std::optional<ResourceValues> resourceValues(const QString &path) const override
    {
        return m_real.resourceValues(path);
    }
    FileResult<std::vector<FileEntry>> contentsOfDirectory(
        const QString &path, ListingOptions options) const override
    {
        return m_real.contentsOfDirectory(path, options);
    }
    std::unique_ptr<DirectoryEnumerator> enumerator(
        const QString &path, EnumerationOptions options, EnumerationErrorHandler handler) const override
    {
        // The interface declares this method const, but the walk has to be counted. The cast is
        // allowed because the object itself is not created const.
        auto *self = const_cast<WalkWatchingFileManager *>(this);
        ++self->walksStarted;
        std::unique_ptr<DirectoryEnumerator> inner = m_real.enumerator(path, options, std::move(handler));
        // A walk that could not be started stays null for the caller. The wrapper keeps a
        // reference to this manager, so the manager must outlive it.
        return inner ? std::make_unique<Watched>(std::move(inner), *self) : nullptr;
    }
    FileResult<QString> trashItem(const QString &path, const std::optional<FileIdentity> &expected) override
    {
        return m_real.trashItem(path, expected);
    }
    FileResult<QString> trashEntry(int folder, const QByteArray &folderPath, const QByteArray &name,
        const FileIdentity &expected, const QString &path) override
    {
        return m_real.trashEntry(folder, folderPath, name, expected, path);
    }
    FileResult<void> moveItem(const QString &from, const QString &to) override
    {
        return m_real.moveItem(from, to);
    }
    FileResult<void> createDirectory(const QString &path, bool withIntermediates) override
    {
        return m_real.createDirectory(path, withIntermediates);
    }

private:
    class Watched final : public DirectoryEnumerator {
    public:
        Watched(std::unique_ptr<DirectoryEnumerator> inner, WalkWatchingFileManager &owner)
            : m_inner(std::move(inner))
            , m_owner(owner)
        { }
        const FileEntry *nextEntry() override
        {
            // The entry belongs to the inner enumerator and is passed on unchanged.
            const FileEntry *entry = m_inner->nextEntry();
            if (entry)
                ++m_owner.entriesHandedOut;
            if (m_owner.onEntry)
                m_owner.onEntry(entry);
            return entry;
        }
        // Has to be passed on, or the inner walk would go down into folders that the scanner
        // wanted to leave out.
        void skipDescendants() override { m_inner->skipDescendants(); }

    private:
        std::unique_ptr<DirectoryEnumerator> m_inner;
        WalkWatchingFileManager &m_owner;
    };

    LinuxFileManager m_real;
};

struct WalkCancelCase {
    const char *name;
    // No progress report is made inside the walk, so the place of the stop is given in entries.
    int stopAtEntry; // 1-based entry of the first folder's walk; 0 stops when that walk ends
    int walksStarted;
    int entriesHandedOut;
};

void PrintTo(const WalkCancelCase &c, std::ostream *out)
{
    CaseFields(out, c.name)
        .field("stopAtEntry", c.stopAtEntry)
        .field("walksStarted", c.walksStarted)
        .field("entriesHandedOut", c.entriesHandedOut);
}

class CancellationWhileWalking : public testing::TestWithParam<WalkCancelCase> { };

TEST_P(CancellationWhileWalking, IsTestedPerEnumeratedItemAndPerFolder)
{
    const WalkCancelCase &c = GetParam();
    Tree tree;
    // Six entries in the first folder and one in the second, so the number handed out shows where
    // the search ended.
    for (int i = 0; i < 6; ++i)
        tree.file(QString("first/f%1.bin").arg(i), 3000, 1);
    tree.file("second/g.bin", 3000, 1);
    auto manager = std::make_shared<WalkWatchingFileManager>();
    StopSource stop;
    manager->onEntry = [&](const FileEntry *entry) {
        // Only the first walk can trigger the stop. With an entry its number is compared; at the
        // end of the walk there is no entry, and only the case with 0 matches.
        if (manager->walksStarted == 1
            && (entry ? manager->entriesHandedOut == c.stopAtEntry : c.stopAtEntry == 0))
            stop.requestStop();
    };
    DuplicateScanner scanner(manager, PathSafety::homeDirectory());
    scanner.setHashingThreads(1);
    std::vector<DuplicateScanPhase> phases;
    EXPECT_THROW(scanner.scan(
                     { tree.path("first"), tree.path("second") }, 1, false,
                     [&](const DuplicateScanProgress &p) { phases.push_back(p.phase()); }, stop.token()),
        CancellationError);
    // The walk was announced before the stop; neither hashing nor the end may be announced after
    // it.
    EXPECT_EQ(phases, std::vector<DuplicateScanPhase> { DuplicateScanPhase::enumerating });
    EXPECT_EQ(manager->walksStarted, c.walksStarted);
    EXPECT_EQ(manager->entriesHandedOut, c.entriesHandedOut);
}

INSTANTIATE_TEST_SUITE_P(DuplicateScanner, CancellationWhileWalking,
    testing::Values(
        // The stop comes while the third entry is handed out; the scanner notices it at that entry.
        WalkCancelCase { "AtAnEntry", 3, 1, 3 },
        // The stop comes as the first walk ends; the second folder is never looked at.
        WalkCancelCase { "BetweenFolders", 0, 1, 6 }),
    CaseName());

// --- the hashing pool -------------------------------------------------------------------------------------

TEST(DuplicateScanner, PoolAndParallelWalkGiveExactlyTheOneThreadResult)
{
    Tree tree;
    auto manager = fake();
    // Many groups of 2 to 5 copies, sizes from a few bytes to several chunks, spread over folders; some
    // sizes shared by groups of different content and by files that differ only in their last byte.
    int seed = 100;
    for (int g = 0; g < 60; ++g) {
        // Groups 40 apart share a size unless either is a multiple of 7: groups 1 and 41 both have
        // files of 1037 bytes. Their seeds differ, so they must still end up as separate groups.
        const qint64 size = (g % 7 == 0) ? 2 * MiB + g : 1000 + (g % 40) * 37;
        const int copies = 2 + g % 4;
        ++seed;
        for (int k = 0; k < copies; ++k)
            tree.file(QString("d%1/g%2/copy %3.bin").arg(k % 3).arg(g).arg(k), size, seed);
        // Same size and seed as the group but another last byte, so this file has to be hashed to
        // the end and then stay outside the group.
        if (g % 5 == 0)
            tree.file(QString("d9/late%1.bin").arg(g), size, seed, size - 1);
    }
    // Each of these sizes occurs once, so the files are counted but not hashed.
    for (int i = 0; i < 40; ++i)
        tree.file(QString("unique/u%1.bin").arg(i), 50000 + i, 7000 + i);
    // Together with the locked folder and the files that vanish, this gives more errors than the
    // eight that are shown, so the choice of samples has to agree between runs too.
    for (int i = 0; i < 12; ++i)
        manager->makeUnreadable(tree.file(QString("d%1/bad%2.bin").arg(i % 3).arg(i), 1500, 1));
    manager->makeUnreadable(tree.folder("d1/locked"));
    QStringList vanishing;
    // The sizes run from 1000 to 1148 and match those of groups 40 and 1 to 4, which makes these
    // files candidates that are announced and then removed.
    for (int i = 0; i < 5; ++i)
        vanishing << tree.file(QString("d2/vanishing%1.bin").arg(i), 1000 + i * 37, 555);
    const auto removeVanishing = [&](const DuplicateScanProgress &p, StopSource &) {
        for (const QString &path : vanishing) {
            if (p.detail().endsWith(": " + QFileInfo(path).fileName()))
                QFile::remove(path);
        }
    };

    // Each search deletes the vanishing files, so they must be written again with the same content
    // before the next one; otherwise later searches would not meet them at all.
    const auto recreate = [&] {
        for (int i = 0; i < 5; ++i)
            tree.file(QString("d2/vanishing%1.bin").arg(i), 1000 + i * 37, 555);
    };
    // The reference for all later comparisons: one hashing thread, one walk thread and no probe.
    const ScanRun single = scan(manager, { tree.path() }, 1, false, 1, removeVanishing, {}, 1);
    ASSERT_TRUE(single.result);
    // The comparisons below would prove little on an almost empty result, so the reference must
    // contain many groups and several warnings.
    ASSERT_GT(single.result->groups().size(), 50u);
    ASSERT_GT(single.result->warnings().size(), 5);

    // Where the bytes are decides who reads them: none, some or all files "wait for a rotational disk"
    // and go to its one reader while the workers hash the cached ones.
    struct Placement {
        const char *name;
        std::function<bool(const QString &path)> waits;
    };
    // The mixed choice depends only on the path, so a file gets the same answer each time it is
    // asked about.
    const Placement placements[] = {
        { "all cached", [](const QString &) { return false; } },
        { "mixed", [](const QString &path) { return qHash(path) % 3 == 0; } },
        { "none cached", [](const QString &) { return true; } },
    };
    for (const int threads : { 2, 4, 8, 15 })
        for (const Placement &placement : placements) {
            SCOPED_TRACE(std::to_string(threads) + " threads, " + placement.name);
            recreate();
            // Atomic, so that the probe may be called from several threads at once.
            std::atomic<int> waited = 0;
            std::atomic<int> probed = 0;
            const ReadWaitProbe probe = [&](const HashSource &source) {
                ++probed;
                const bool waits = placement.waits(source.path());
                waited += waits ? 1 : 0;
                return waits;
            };
            const ScanRun pooled
                = scan(manager, { tree.path() }, 1, false, threads, removeVanishing, probe, threads);
            ASSERT_TRUE(pooled.result);
            EXPECT_GT(probed, 0);
            if (placement.name == std::string("mixed")) {
                // Both kinds must really occur, or this placement would only repeat one of the
                // other two.
                EXPECT_GT(waited, 0);
                EXPECT_LT(waited, probed);
            }
            EXPECT_EQ(pooled.result->roots(), single.result->roots());
            EXPECT_EQ(pooled.result->groups(), single.result->groups());
            EXPECT_EQ(pooled.result->scannedFileCount(), single.result->scannedFileCount());
            EXPECT_EQ(pooled.result->hashedFileCount(), single.result->hashedFileCount());
            EXPECT_EQ(pooled.result->scannedBytes(), single.result->scannedBytes());
            EXPECT_EQ(pooled.result->minSizeBytes(), single.result->minSizeBytes());
            EXPECT_EQ(pooled.result->warnings(), single.result->warnings());
            // Equal reports mean the same files in the same order with the same fractions, made on
            // this thread, however the work was shared out.
            EXPECT_EQ(pooled.reports, single.reports);
        }
}

TEST(DuplicateScanner, ThousandsOfCandidatesComeInFileBrowserOrder)
{
    // Enough equal files for the order to be sorted in several slices and merged in two rounds, one run
    // left over in the first; names where byte order, case and numbers would each order differently.
    Tree tree;
    // 13 folders with 1000 files each. They all hold one identical byte, so the whole set forms a
    // single group of 13000 paths.
    QStringList paths;
    for (int folder = 0; folder < 13; ++folder) {
        const QString name = folder % 2 ? QString("Папка %1").arg(folder) : QString("папка %1").arg(folder);
        ASSERT_TRUE(QDir().mkpath(tree.path(name)));
        for (int i = 0; i < 1000; ++i) {
            const QString file = tree.path(name + QString(i % 3 ? "/файл %1.txt" : "/Файл %1.TXT").arg(i));
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            ASSERT_EQ(out.write("x"), 1);
            paths << file;
        }
    }
    // The expected order comes from one plain sort with the project's own comparison, so this
    // checks that the scanner's order agrees with that comparison and not the comparison itself.
    std::sort(paths.begin(), paths.end(),
        [](const QString &a, const QString &b) { return TextRules::localizedStandardCompare(a, b) < 0; });
    for (const int threads : { 1, 4, 15 }) {
        SCOPED_TRACE(std::to_string(threads) + " threads");
        const ScanRun run = scan(fake(), { tree.path() }, 1, false, threads, {}, {}, threads);
        ASSERT_TRUE(run.result);
        ASSERT_EQ(groupPaths(*run.result), std::vector<QStringList> { paths });
    }
}

// --- one file reached twice -------------------------------------------------------------------------------

// `mount --bind` for one test; skipped where mounting is not allowed. Detached on the way out, so a
// failed test cannot leave it behind.
class BindMount {
public:
    // The target must exist and be of the same kind as the source, a file on a file or a folder on
    // a folder. The encoded target is kept because the destructor needs it again. A refused mount
    // only leaves isMounted() false, and the test decides what to do.
    BindMount(const QString &source, const QString &target)
        : m_target(QFile::encodeName(target))
    {
        m_mounted
            = ::mount(QFile::encodeName(source).constData(), m_target.constData(), nullptr, MS_BIND, nullptr)
            == 0;
    }
    // Must run before the tree is deleted, or deleting the temporary folder would reach the source
    // through the mount. Tests therefore declare the mount after the Tree, as objects are
    // destroyed in reverse order. MNT_DETACH takes the mount away even while something still uses
    // it.
    ~BindMount()
    {
        if (m_mounted)
            ::umount2(m_target.constData(), MNT_DETACH);
    }
    // A copy would detach the same target a second time.
    BindMount(const BindMount &) = delete;
    BindMount &operator=(const BindMount &) = delete;
    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_target;
    bool m_mounted = false;
};

struct ReachedTwiceCase {
    const char *name;
    QString bindSource; // relative to the tree ("" is the tree itself)
    QString bindTarget;
    // An empty string stands for the tree itself.
    QStringList chosen;
    qint64 scanned; // files counted: each (device, inode) once
};

void PrintTo(const ReachedTwiceCase &c, std::ostream *out)
{
    CaseFields(out, c.name)
        .field("bindSource", c.bindSource)
        .field("bindTarget", c.bindTarget)
        .field("chosen", c.chosen)
        .field("scanned", c.scanned);
}

class ReachedTwice : public testing::TestWithParam<ReachedTwiceCase> { };

// Uses lstat, so for a symbolic link it would give the link's own inode.
quint64 inodeOf(const QString &path)
{
    struct stat status { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status.st_ino;
}

TEST_P(ReachedTwice, IsOneFileCountedOnce)
{
    const ReachedTwiceCase &c = GetParam();
    Tree tree;
    tree.file("a/one.bin", 5000, 1);
    tree.file("a/inner/two.bin", 5000, 1);
    tree.file("plain.bin", 700, 3);
    // The placeholder must match the kind of the source. Its 10 bytes are covered by the mount, so
    // the search sees the mounted file in its place.
    if (c.bindTarget.endsWith(".bin"))
        tree.file(c.bindTarget, 10, 9);
    else
        tree.folder(c.bindTarget);
    const BindMount mount(tree.path(c.bindSource), tree.path(c.bindTarget));
    if (!mount.isMounted())
        GTEST_SKIP() << "cannot bind-mount here; run as root where mounting is allowed";
    QStringList chosen;
    for (const QString &relative : c.chosen)
        chosen << tree.path(relative);

    for (const int threads : { 1, 3 }) {
        SCOPED_TRACE(threads);
        const ScanRun run = scan(fake(), chosen, 1, false, threads);
        ASSERT_TRUE(run.result);
        // Which name comes first is the walk's business; a file never forms a group with itself.
        ASSERT_EQ(run.result->groups().size(), 1u);
        const QStringList group = groupPaths(*run.result)[0];
        ASSERT_EQ(group.size(), 2);
        // The two members must be different files. Without this check, one file listed under both
        // of its names could pass as a group of two.
        EXPECT_NE(inodeOf(group[0]), inodeOf(group[1])) << group.join(", ").toStdString();
        EXPECT_EQ(run.result->scannedFileCount(), c.scanned);
        EXPECT_EQ(run.result->hashedFileCount(), 2);
        EXPECT_TRUE(run.result->warnings().isEmpty()) << run.result->warnings().join("\n").toStdString();
    }
}

// The tree holds three files, and the second name given by a mount adds none. Where only "a" and
// "z" are chosen the count is 2, because plain.bin lies outside both. Either name may be chosen
// first.
INSTANTIATE_TEST_SUITE_P(DuplicateScanner, ReachedTwice,
    testing::Values(ReachedTwiceCase { "FolderMountedInsideTheTree", "a", "z", { "" }, 3 },
        ReachedTwiceCase { "FolderChosenUnderTwoNames", "a", "z", { "a", "z" }, 2 },
        ReachedTwiceCase { "MountedNameChosenFirst", "a", "z", { "z", "a" }, 2 },
        ReachedTwiceCase { "FileMountedOnAnother", "a/one.bin", "z.bin", { "" }, 3 },
        // The tree inside itself: without the identity test the walk would never end.
        ReachedTwiceCase { "TreeMountedInsideItself", "", "a/inner/loop", { "" }, 3 }),
    CaseName());

} // namespace

TEST(DuplicateScanner, LinuxSystemFoldersAreNotSearched)
{
    const QStringList chosen { "/etc", "/var/lib", "/boot", "/proc", "/sys", "/dev", "/run", "/lib" };
    const ScanRun run = scan(fake(), chosen, 1, false);
    ASSERT_TRUE(run.result);
    // Listed canonically ("/lib" is "/usr/lib" on merged systems), fewest components first.
    QStringList expected;
    // Chosen folders are resolved first, so the warning carries the resolved name.
    for (const QString &folder : chosen)
        expected << "Системная папка пропущена: " + PathSafety::canonical(folder);
    // Both lists are sorted because the scanner orders folders by their number of components,
    // which depends on how this system's links resolve.
    QStringList warnings = run.result->warnings();
    warnings.sort();
    expected.sort();
    EXPECT_EQ(warnings, expected);
    EXPECT_EQ(run.result->scannedFileCount(), 0);
    EXPECT_TRUE(run.result->groups().empty());
}

TEST(DuplicateScanner, EachCopyKeepsTheIdentityTheSearchSaw)
{
    Tree tree;
    tree.file("a/one.bin", 3000, 7);
    tree.file("b/two.bin", 3000, 7);
    const ScanRun run = scan(fake(), { tree.path() }, 1, false);
    ASSERT_TRUE(run.result);
    ASSERT_EQ(run.result->groups().size(), 1u);
    for (const DuplicateFile &file : run.result->groups()[0].files()) {
        // Read afresh from the disk after the search and compared with what the search stored; the
        // files have not changed in between, so both must agree.
        const std::optional<FileIdentity> expected = FileIdentity::of(file.path());
        ASSERT_TRUE(expected && file.identity());
        EXPECT_EQ(file.identity()->inode, expected->inode);
        EXPECT_EQ(file.identity()->device, expected->device);
        // The type holds only the file-type bits, without the permissions.
        EXPECT_EQ(file.identity()->type, quint32(S_IFREG));
    }
}

TEST(DuplicateScanner, FileBindMountedFromAnotherDeviceKeepsItsOwnIdentity)
{
    // Files of one folder mostly share their device; one bind-mounted from a second file system, between
    // two of the first, has its own device, and the ones after it the folder's again.
    MountedTmpfs volume;
    if (!volume.isMounted())
        GTEST_SKIP() << volume.skipReason().toStdString();
    Tree tree;
    tree.file("d/a.bin", 3000, 7);
    // Has other content than its neighbours. It can only join the group if the mounted file is
    // what gets read at this path.
    tree.file("d/b.bin", 3000, 1);
    tree.file("d/c.bin", 3000, 7);
    tree.writeAt(volume.path() + "/other.bin", 3000, 7);
    // Declared after both the volume and the tree, so it is detached before either goes away.
    const BindMount bind(volume.path() + "/other.bin", tree.path("d/b.bin"));
    if (!bind.isMounted())
        GTEST_SKIP() << "cannot bind-mount a file here";
    const ScanRun run = scan(fake(), { tree.path() }, 1, false);
    ASSERT_TRUE(run.result);
    const QStringList all { tree.path("d/a.bin"), tree.path("d/b.bin"), tree.path("d/c.bin") };
    ASSERT_EQ(groupPaths(*run.result), std::vector<QStringList> { all });
    for (const DuplicateFile &file : run.result->groups()[0].files()) {
        const std::optional<FileIdentity> expected = FileIdentity::of(file.path());
        ASSERT_TRUE(expected && file.identity());
        EXPECT_EQ(file.identity()->device, expected->device) << file.path().toStdString();
        EXPECT_EQ(file.identity()->inode, expected->inode) << file.path().toStdString();
    }
    // Makes sure the middle file really has another device; otherwise the comparisons above could
    // not tell a kept identity from one copied from a neighbour.
    EXPECT_NE(run.result->groups()[0].files()[1].identity()->device,
        run.result->groups()[0].files()[0].identity()->device);
}

TEST(DuplicateScanner, NamesOfEveryKindComeBackCharacterForCharacter)
{
    // Found files keep their names packed; each form must come back exactly, in the groups and in the
    // hashing reports: ASCII, Latin-1, Cyrillic, a character beyond 16 bits, bytes that are not UTF-8
    // (lone surrogates in the text), and names long enough for a longer length field.
    Tree tree;
    // The long names stay within the usual limit of 255 bytes: 204 for the Latin one, and 240 for
    // the Cyrillic one, whose 120 letters take two bytes each in UTF-8.
    QStringList names { "plain.bin", QString::fromUtf8("café.bin"), QString::fromUtf8("файл.bin"),
        QString::fromUtf8("\xF0\x9F\x98\x80.bin"), QString(200, QLatin1Char('a')) + ".bin",
        QString(120, QChar(0x0436)), PathBytes::decoded(QByteArray("\xff\xfe-\xc3.bin")) };
    QStringList paths;
    // The temporary folder cannot remove a name that is not UTF-8 by itself.
    struct Removal {
        // Refers to the list and does not copy it, so files added later are removed as well, even
        // when an ASSERT leaves the test early. It is declared after the tree and therefore runs
        // before the temporary folder is deleted.
        const QStringList &paths;
        ~Removal()
        {
            for (const QString &path : paths)
                ::unlink(PathBytes::encoded(path).constData());
        }
    } removal { paths };
    for (const QString &name : std::as_const(names)) {
        const QString path = tree.path("d/" + name);
        QDir().mkpath(tree.path("d"));
        // Opened by its raw bytes, so the name that is not UTF-8 reaches the disk as intended.
        // O_EXCL makes the call fail if two of the names turned out to be the same.
        const int fd = ::open(PathBytes::encoded(path).constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        ASSERT_GE(fd, 0) << path.toStdString();
        ASSERT_EQ(::write(fd, "same", 4), 4);
        ::close(fd);
        paths << path;
    }
    // Alone with its size, so it is not hashed and does not raise the total in the reports.
    tree.file("e/unique.bin", 10, 1);
    std::sort(paths.begin(), paths.end(),
        [](const QString &a, const QString &b) { return TextRules::localizedStandardCompare(a, b) < 0; });
    for (const int threads : { 1, 3 }) {
        SCOPED_TRACE(threads);
        const ScanRun run = scan(fake(), { tree.path() }, 1, false, threads);
        ASSERT_TRUE(run.result);
        ASSERT_EQ(groupPaths(*run.result), std::vector<QStringList> { paths });
        QStringList details;
        for (const Report &report : run.reports) {
            if (report.phase == DuplicateScanPhase::hashing)
                details << report.detail;
        }
        QStringList expected;
        // Files are announced in the same order in which the group lists them, and only with the
        // last component of the path.
        for (qsizetype i = 0; i < paths.size(); ++i)
            expected
                << QString("Файл %1 из %2: %3").arg(i + 1).arg(paths.size()).arg(paths[i].section('/', -1));
        EXPECT_EQ(details, expected);
    }
}
