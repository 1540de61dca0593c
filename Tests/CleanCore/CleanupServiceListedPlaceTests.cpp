// Only what the scan listed moves, from where it was listed, and an undo puts it back there or nowhere:
// another process swaps folders for links or renames folders in the middle of a batch (through the
// file manager's hooks, between one item's check and its move or in the middle of a check).

#include "CleanupTestHome.h"
#include "DuplicatePairs.h"
#include "Hashing.h"
#include "MountedTmpfs.h"
#include "Platform/FileIdentity.h"
#include "Platform/PathBytes.h"
#include "Platform/Trash.h"
#include "TableCases.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

// Used for leftovers and applications, which are compared by identity. Duplicate copies are
// compared by content and report the other message.
const QString kItemChanged = QStringLiteral("Пропущено: объект изменился после проверки.");
const QString kCopyChanged = QStringLiteral("Пропущено: содержимое файла изменилось после сканирования.");

// How another process changes the leftovers' folder once the first item has gone.
enum class FolderSwap {
    link, // the folder is renamed away and a link to ~/precious takes its name
    rename, // the folder is renamed away and ~/precious is renamed into its name
};

struct FolderSwapCase {
    const char *name;
    FolderSwap swap;
};

// GoogleTest finds this by the argument's type and uses it to print the parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const FolderSwapCase &c, std::ostream *os)
{
    *os << c.name;
}

// Puts two folders with the same item names side by side, the Caches and ~/precious, and lets the
// second answer at the path of the first. A path alone then no longer tells whose item it names,
// which is what the service has to notice.
class ListedPlace : public ::testing::TestWithParam<FolderSwapCase> {
protected:
    CleanupTestHome fixture;
    std::unique_ptr<CleanupService> service = fixture.service();
    QString caches = fixture.libraryFolder(ResidueKind::caches);
    QString precious = fixture.home() + QStringLiteral("/precious");

    // r0, r1, r2 in the Caches and their twins in ~/precious, each holding a file that says whose it is.
    std::vector<ResidueItem> makeTwins()
    {
        // The same three names exist in both folders, so an item moved by name from the wrong
        // folder would succeed without an error. Only the text in its owner file shows which one
        // was taken.
        std::vector<ResidueItem> items;
        for (const char *name : { "r0", "r1", "r2" }) {
            EXPECT_TRUE(writeFileAt(caches + '/' + name + "/owner", "cache"));
            EXPECT_TRUE(writeFileAt(precious + '/' + name + "/owner", "precious"));
            items.push_back(CleanupTestHome::residue(caches + '/' + name, ResidueKind::caches));
        }
        return items;
    }

    // Arms the hook for one item: nothing changes until its move is asked for, so the items before
    // it in the batch meet the real folder. It has to act once only, because a second run would
    // find the folders already renamed.
    void swapWhenMoving(const QString &moving)
    {
        fixture.files->setBeforeTrash(onceFor(moving, [=, this] {
            // Must come first: both the link and the renamed folder need the name to be free. The
            // original folder lives on under its new name with its contents untouched.
            ASSERT_TRUE(renamePath(caches, caches + QStringLiteral(".gone")));
            if (GetParam().swap == FolderSwap::link)
                ASSERT_TRUE(QFile::link(precious, caches));
            else
                ASSERT_TRUE(renamePath(precious, caches));
        }));
    }

    // Where the twins in ~/precious lie after the swap.
    QString preciousNow() const { return GetParam().swap == FolderSwap::link ? precious : caches; }
};

} // namespace

TEST_P(ListedPlace, LeftoversAfterTheSwapAreRefusedAndNothingOfTheOtherFolderMoves)
{
    const std::vector<ResidueItem> items = makeTwins();
    // The swap comes with the very first move, after r0 has been checked, so no item of the batch
    // may go.
    swapWhenMoving(caches + QStringLiteral("/r0"));

    // Asked for r0's move, the batch finds the folder it holds renamed away: r0 and the rest stay.
    const TrashReport report = service->trashResidues(items);
    EXPECT_TRUE(report.moved().empty());
    EXPECT_EQ(failuresOf(report),
        (Failures { { caches + QStringLiteral("/r0"), kItemChanged },
            { caches + QStringLiteral("/r1"), kItemChanged },
            { caches + QStringLiteral("/r2"), kItemChanged } }));
    // Checks both folders: the twins are complete wherever the swap left them, and the real
    // leftovers are still in the folder that was renamed away.
    for (const char *name : { "r0", "r1", "r2" }) {
        EXPECT_EQ(readFileAt(preciousNow() + '/' + name + "/owner"), "precious") << name;
        EXPECT_EQ(readFileAt(caches + ".gone/" + name + "/owner"), "cache") << name;
    }
    EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
}

TEST_P(ListedPlace, TheRecordAndTheJournalNameThePlaceTheItemWasListedAt)
{
    const std::vector<ResidueItem> items = makeTwins();
    // Here r0 has gone before the swap happens at r1, so the batch has one true move whose records
    // can be examined.
    swapWhenMoving(caches + QStringLiteral("/r1"));

    const TrashReport report = service->trashResidues(items);
    ASSERT_EQ(report.moved().size(), 1u);
    EXPECT_EQ(report.moved()[0].originalPath(), caches + QStringLiteral("/r0"));
    EXPECT_EQ(readFileAt(fixture.trashFiles() + QStringLiteral("/r0/owner")), "cache");
    // The info record stores the path percent-encoded with slashes kept. The line breaks on both
    // sides make this match the whole line, so a path with anything added before or after it would
    // fail.
    EXPECT_TRUE(readFileAt(fixture.trashInfo() + QStringLiteral("/r0.trashinfo"))
                    .contains("\nPath=" + QFile::encodeName(caches).toPercentEncoding("/") + "/r0\n"));
    for (const char *name : { "r0", "r1", "r2" })
        EXPECT_EQ(readFileAt(preciousNow() + '/' + name + "/owner"), "precious") << name;
}

TEST_P(ListedPlace, AnUndoIntoASwappedFolderFailsAndLeavesTheItemInTheTrash)
{
    const std::vector<ResidueItem> items = makeTwins();
    const QString item = caches + QStringLiteral("/r0");
    // Only r0 is moved, and no hook is set: the folders are swapped by hand below, between the
    // cleanup and the undo.
    const TrashReport report = service->trashResidues({ items[0] });
    ASSERT_EQ(report.moved().size(), 1u);
    // The twin's folder now answers at the path, without r0 of its own.
    ASSERT_TRUE(QDir(precious + QStringLiteral("/r0")).removeRecursively());
    ASSERT_TRUE(renamePath(caches, caches + QStringLiteral(".gone")));
    if (GetParam().swap == FolderSwap::link)
        ASSERT_TRUE(QFile::link(precious, caches));
    else
        ASSERT_TRUE(renamePath(precious, caches));

    // Nothing occupies the name r0 in the folder now found at the path, so putting the item back
    // would work by path alone. The folder's identity is the only ground for refusing.
    const UndoReport undo = service->undo(fixture.journal()->load().at(0).id());
    EXPECT_TRUE(undo.restored().isEmpty());
    ASSERT_EQ(undo.failures().size(), 1u);
    EXPECT_EQ(undo.failures()[0].path(), item);
    EXPECT_EQ(undo.failures()[0].message(),
        QStringLiteral("Не удалось вернуть: исходная папка заменена ссылкой или другой папкой."));
    // A failed undo must leave nothing behind in the other folder and must not lose the item,
    // which stays in the Trash with its content.
    EXPECT_FALSE(existsNoFollow(preciousNow() + QStringLiteral("/r0")));
    EXPECT_EQ(readFileAt(fixture.trashFiles() + QStringLiteral("/r0/owner")), "cache");
}

// Runs each of the three tests above once with the link and once with the renamed folder.
INSTANTIATE_TEST_SUITE_P(CleanupService, ListedPlace,
    ::testing::Values(
        FolderSwapCase { "link", FolderSwap::link }, FolderSwapCase { "rename", FolderSwap::rename }),
    CaseName());

TEST(CleanupServiceListedPlace, AListedItemMovesOnlyAsTheFileTheScanSaw)
{
    // The scan's identity decides, not the one met when the batch starts: a folder put in the item's
    // place before the batch is another folder.
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString item = fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.cache");
    ASSERT_TRUE(writeFileAt(item + QStringLiteral("/data"), "listed"));
    // Taken while the first folder is still in place, as a scan would do.
    const std::optional<FileIdentity> listed = FileIdentity::of(item);
    ASSERT_TRUE(listed);
    // The old folder is renamed, not deleted. It keeps its inode, so the new folder made under the
    // same name is certain to have a different one.
    ASSERT_TRUE(renamePath(item, item + QStringLiteral(".old")));
    ASSERT_TRUE(writeFileAt(item + QStringLiteral("/data"), "other"));

    // Built in full because the last argument carries the identity taken above; the item and its
    // path are otherwise just what a check at the start of the batch would accept.
    const ResidueItem scanned(QStringLiteral("org.example.cache"), ResidueKind::caches, item, 0, std::nullopt,
        ResidueConfidence::orphanIdentifier, QStringLiteral("org.example.cache"), std::nullopt, std::nullopt,
        listed);
    const TrashReport report = service->trashResidues({ scanned });
    EXPECT_TRUE(report.moved().empty());
    EXPECT_EQ(failuresOf(report), (Failures { { item, kItemChanged } }));
    EXPECT_EQ(readFileAt(item + QStringLiteral("/data")), "other");
}

TEST(CleanupServiceListedPlace, AnEntryOfTheSameNumbersButAnotherTypeIsNotTheListedFile)
{
    // A new link may take the inode number of a folder just removed: the type tells them apart.
    CleanupTestHome fixture;
    const QString folder = fixture.home() + QStringLiteral("/Caches");
    const QString twin = fixture.home() + QStringLiteral("/twin");
    ASSERT_TRUE(QDir().mkpath(folder) && QDir().mkpath(twin));
    const QString link = folder + QStringLiteral("/r0");
    ASSERT_TRUE(QFile::link(twin, link));
    // Filled by lstat, which describes the link itself; stat would follow it and give the numbers
    // of the twin folder.
    struct stat status { };
    ASSERT_EQ(::lstat(QFile::encodeName(link).constData(), &status), 0);
    // The entry is named relative to this open folder, so the descriptor must stay open for all
    // the cases. O_PATH is enough for that, as the folder is only a starting point for names and
    // is not read.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QByteArray folderPath = QFile::encodeName(folder);

    struct Case {
        const char *label;
        FileIdentity expected;
        bool moves;
    };
    // The case that moves comes last, since it takes the link away and the refused ones need it in
    // place. The first differs from the link in type alone, the second in inode number alone.
    const Case cases[] = {
        { "a folder of those numbers", { quint64(status.st_dev), quint64(status.st_ino), S_IFDIR }, false },
        { "another inode", { quint64(status.st_dev), quint64(status.st_ino) + 1, S_IFLNK }, false },
        { "the link itself", { quint64(status.st_dev), quint64(status.st_ino), S_IFLNK }, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        const FileResult<QString> moved = fixture.files->trashEntry(fd, folderPath, "r0", c.expected, link);
        EXPECT_EQ(moved.ok(), c.moves);
        if (!moved.ok()) {
            // ESTALE marks an entry that is not the expected file, apart from an ordinary failure
            // of the move.
            EXPECT_EQ(moved.error().errorCode(), ESTALE);
        }
        // Holds even when the link is moved: the entry goes to the Trash, never the folder it
        // points to.
        EXPECT_TRUE(QDir(twin).exists());
    }
    EXPECT_FALSE(existsNoFollow(link));
    ::close(fd);
}

TEST(CleanupServiceListedPlace, AnApplicationFolderSwappedForALinkMovesNoBundleOfTheOtherFolder)
{
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString folder = fixture.applications() + QStringLiteral("/Tools");
    // Another folder of the application folders, whose bundles were not listed.
    const QString elsewhere = fixture.applications() + QStringLiteral("/Other");
    const QString first = fixture.makeApp(folder, QStringLiteral("A.app"), QStringLiteral("org.example.a"));
    const QString second = fixture.makeApp(folder, QStringLiteral("B.app"), QStringLiteral("org.example.b"));
    // Same bundle name and same identifier as the second application, and also below the
    // application folders. Neither its name, its identifier nor its location would give it away
    // once the link leads there.
    const QString twin = fixture.makeApp(elsewhere, QStringLiteral("B.app"), QStringLiteral("org.example.b"));
    fixture.files->setBeforeTrash(onceFor(first, [=] {
        ASSERT_TRUE(renamePath(folder, folder + QStringLiteral(".gone")));
        ASSERT_TRUE(QFile::link(elsewhere, folder));
    }));

    const TrashReport report
        = service->trashApplications({ CleanupTestHome::app(first, QStringLiteral("org.example.a")),
            CleanupTestHome::app(second, QStringLiteral("org.example.b")) });
    EXPECT_TRUE(report.moved().empty());
    // The first bundle is refused too, because its folder changed between its check and its move.
    EXPECT_EQ(failuresOf(report), (Failures { { first, kItemChanged }, { second, kItemChanged } }));
    EXPECT_TRUE(QFileInfo::exists(twin + QStringLiteral("/Contents/Info.plist")));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral(".gone/B.app/Contents/Info.plist")));
}

TEST(CleanupServiceListedPlace, ACopyWhoseFolderBecomesALinkToTheKeptCopysFolderLeavesTheKeptCopy)
{
    // Two pairs are needed: f0 goes while everything is in order, and f1 meets the swapped folder.
    DuplicatePairs pairs(2);
    // In the middle of the second copy's check, b becomes a link to a.
    const QString second = pairs.b + QStringLiteral("/f1");
    pairs.fixture.files->setOnExistenceTest(onceFor(second, [&] {
        ASSERT_TRUE(renamePath(pairs.b, pairs.b + QStringLiteral(".gone")));
        ASSERT_TRUE(QFile::link(pairs.a, pairs.b));
    }));

    const TrashReport report = pairs.service->trashDuplicates(pairs.groups, { pairs.root });
    ASSERT_EQ(report.moved().size(), 1u);
    EXPECT_EQ(report.moved()[0].originalPath(), pairs.b + QStringLiteral("/f0"));
    // Through the link this path leads to the kept f1, whose content matches perfectly. Following
    // it would pass the hash and then move the original.
    EXPECT_EQ(failuresOf(report), (Failures { { second, kCopyChanged } }));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(QFileInfo::exists(pairs.a + QStringLiteral("/f%1").arg(i))) << i;
}

TEST(CleanupServiceListedPlace, ACopyThatIsTheKeptCopysFileUnderAnotherNameNeverMoves)
{
    // Two names of one file (as a bind mount shows it): moving one would leave no copy.
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString root = fixture.home() + QStringLiteral("/Search");
    const QString keep = root + QStringLiteral("/a/f");
    const QString other = root + QStringLiteral("/b/f");
    ASSERT_TRUE(writeFileAt(keep, "only copy"));
    ASSERT_TRUE(QDir().mkpath(root + QStringLiteral("/b")));
    // A hard link: both names share one device and inode number, so comparing paths, sizes or
    // hashes cannot reveal that they are one file.
    ASSERT_EQ(::link(QFile::encodeName(keep).constData(), QFile::encodeName(other).constData()), 0);

    // The size 9 is the length of "only copy", so the group is valid in every other respect.
    const TrashReport report = service->trashDuplicates(
        { DuplicateCleanupGroup(keep, { other }, FileHashing::sha256Hex(keep), 9) }, { root });
    EXPECT_TRUE(report.moved().empty());
    EXPECT_EQ(failuresOf(report),
        (Failures { { other, QStringLiteral("Эту копию нельзя удалить: она выбрана как оригинал.") } }));
    EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
}

TEST(CleanupServiceListedPlace, AGroupWhoseKeptCopyGoesDuringTheCleanupMovesNothingMore)
{
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString root = fixture.home() + QStringLiteral("/Search");
    const QString keep = root + QStringLiteral("/keep");
    const QString first = root + QStringLiteral("/c1");
    const QString second = root + QStringLiteral("/c2");
    for (const QString &path : { keep, first, second })
        ASSERT_TRUE(writeFileAt(path, "same"));
    // Once the first copy has gone, the kept copy is removed by someone else.
    fixture.files->setOnExistenceTest(onceFor(second, [=] { ASSERT_TRUE(QFile::remove(keep)); }));

    // The kept copy passes before the first move and is gone when the second copy's turn comes. It
    // therefore has to be checked again for each copy, not once for the group.
    const TrashReport report = service->trashDuplicates(
        { DuplicateCleanupGroup(keep, { first, second }, FileHashing::sha256Hex(keep), 4) }, { root });
    ASSERT_EQ(report.moved().size(), 1u);
    EXPECT_EQ(failuresOf(report),
        (Failures { { second,
            QStringLiteral(
                "Группа пропущена: копия для сохранения не прошла проверку — Файл уже отсутствует.") } }));
    // The only one of the three files still at its place; moving it too would have left none
    // outside the Trash.
    EXPECT_EQ(readFileAt(second), "same");
}

namespace {

// How a volume's Trash folder is made before the move; the user is root (uid 0), "another" is uid 4242.
struct VolumeTrashCase {
    // The prepare function gets the volume before the cleanup runs, and used tells whether the
    // copy is then expected to move or to be refused.
    const char *name;
    std::function<void(const QString &volume)> prepare;
    bool used;
};

void PrintTo(const VolumeTrashCase &c, std::ostream *os)
{
    *os << c.name;
}

// The mode is set separately because the one given at creation is narrowed by the umask. Handing a
// folder to another owner needs root. A failed ASSERT leaves only this helper, not the test that
// called it.
void makeFolder(const QString &path, mode_t mode, uid_t owner)
{
    ASSERT_TRUE(QDir().mkpath(path));
    const QByteArray bytes = QFile::encodeName(path);
    ASSERT_EQ(::chmod(bytes.constData(), mode), 0);
    ASSERT_EQ(::chown(bytes.constData(), owner, owner), 0);
}

// The per-user Trash folder at the top of a volume, named with the numeric user id, for example
// .Trash-0 for root.
QString ownTrash(const QString &volume)
{
    return volume + QStringLiteral("/.Trash-") + QString::number(::getuid());
}

class VolumeTrash : public ::testing::TestWithParam<VolumeTrashCase> { };

} // namespace

TEST_P(VolumeTrash, IsUsedOnlyWhenItIsTheUsersOwn)
{
    // A mounted tmpfs is a file system of its own, so its files go to a Trash on that volume and
    // not to the one in the home folder. Where it cannot be mounted, the test is skipped.
    MountedTmpfs volume;
    if (!volume.isMounted())
        GTEST_SKIP() << volume.skipReason().toStdString();
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString roots = volume.path() + QStringLiteral("/Search");
    const QString keep = roots + QStringLiteral("/keep");
    const QString copy = roots + QStringLiteral("/copy");
    ASSERT_TRUE(writeFileAt(keep, "same") && writeFileAt(copy, "same"));
    // Has to run before the cleanup, which must judge the Trash folder as it finds it.
    GetParam().prepare(volume.path());

    const TrashReport report = service->trashDuplicates(
        { DuplicateCleanupGroup(keep, { copy }, FileHashing::sha256Hex(keep), 4) }, { roots });
    if (GetParam().used) {
        EXPECT_TRUE(report.failures().empty());
        EXPECT_EQ(report.moved().size(), 1u);
        return;
    }
    EXPECT_TRUE(report.moved().empty());
    // The message names the top Trash folder in every refused case, even when only the folders
    // inside it belong to someone else.
    EXPECT_EQ(failuresOf(report),
        (Failures { { copy,
            QStringLiteral("Не удалось переместить в Корзину: Корзина «") + ownTrash(volume.path())
                + QStringLiteral("» не принадлежит вам или открыта для записи другим пользователям.") } }));
    EXPECT_EQ(readFileAt(copy), "same");
}

// The first two cases are accepted: no folder at all, which the cleanup then makes itself, and a
// private one of the user's own. Each of the other four breaks ownership, permissions or the kind
// of entry.
INSTANTIATE_TEST_SUITE_P(CleanupService, VolumeTrash,
    ::testing::Values(VolumeTrashCase { "madeByUs", [](const QString &) {}, true },
        VolumeTrashCase { "ownPrivate",
            [](const QString &v) {
                makeFolder(ownTrash(v), 0700, ::getuid());
                makeFolder(ownTrash(v) + "/files", 0700, ::getuid());
                makeFolder(ownTrash(v) + "/info", 0700, ::getuid());
            },
            true },
        VolumeTrashCase {
            "writableByOthers", [](const QString &v) { makeFolder(ownTrash(v), 0777, ::getuid()); }, false },
        VolumeTrashCase {
            "ownedByAnother", [](const QString &v) { makeFolder(ownTrash(v), 0700, 4242); }, false },
        VolumeTrashCase { "filesOfAnother",
            [](const QString &v) {
                // The top folder is in order here; only the two inside are foreign and open to
                // everyone. Checking the top one alone would accept it.
                makeFolder(ownTrash(v), 0700, ::getuid());
                makeFolder(ownTrash(v) + "/files", 0777, 4242);
                makeFolder(ownTrash(v) + "/info", 0777, 4242);
            },
            false },
        VolumeTrashCase { "aLink",
            [](const QString &v) {
                // The target is private and owned by the user, so being a link is the only thing
                // wrong with this Trash folder.
                makeFolder(v + "/elsewhere", 0700, ::getuid());
                ASSERT_TRUE(QFile::link(v + "/elsewhere", ownTrash(v)));
            },
            false }),
    CaseName());

TEST(CleanupServiceListedPlace, ANameOf255BytesGoesToTheTrashAndComesBackByteForByte)
{
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString caches = fixture.libraryFolder(ResidueKind::caches);
    ASSERT_TRUE(QDir().mkpath(caches));
    struct Case {
        const char *label;
        QByteArray name;
    };
    // All three reach exactly 255 bytes: 1 + 254, 2 × 127 + 1, and 255. The first is not valid
    // UTF-8, and cutting the second at an odd byte would split a letter.
    const Case cases[] = {
        { "k and 254 bytes 0x80", "k" + QByteArray(254, '\x80') },
        { "255 bytes of a two-byte letter and one more", QByteArray("\xd0\xb6").repeated(127) + "x" },
        { "255 plain bytes", QByteArray(255, 'p') },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        ASSERT_EQ(c.name.size(), 255);
        const QByteArray item = QFile::encodeName(caches) + '/' + c.name;
        // Created from the raw bytes, so no text conversion can alter the name. O_EXCL makes the
        // call fail if the file already exists.
        const int fd = ::open(item.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const QString path = PathBytes::decoded(item);

        const TrashReport report
            = service->trashResidues({ CleanupTestHome::residue(path, ResidueKind::caches) });
        EXPECT_TRUE(report.failures().empty());
        ASSERT_EQ(report.moved().size(), 1u);
        ASSERT_TRUE(report.moved()[0].trashedPath());
        // Turned back into bytes before measuring, because the limit on a file name counts bytes,
        // not characters.
        const QByteArray trashedName
            = PathNames::lastComponent(PathBytes::encoded(*report.moved()[0].trashedPath()));
        EXPECT_FALSE(trashedName.isEmpty());
        // The info record's name is the trashed name plus ".trashinfo". Here sizeof gives 11 with
        // the closing zero, less 1 is 10, so at most 245 bytes remain and a name of 255 has to be
        // shortened.
        EXPECT_LE(trashedName.size() + qsizetype(sizeof ".trashinfo" - 1), 255);

        // The name in the Trash is shorter than the original, so the undo cannot derive the old
        // name from it and must use the recorded path.
        const UndoReport undo = service->undo(fixture.journal()->load().at(0).id());
        EXPECT_TRUE(undo.failures().empty());
        struct stat status { };
        // Looks for the exact original bytes; a name damaged on its way through text would not be
        // found here.
        EXPECT_EQ(::lstat(item.constData(), &status), 0);
        ASSERT_EQ(::unlink(item.constData()), 0);
    }
}
