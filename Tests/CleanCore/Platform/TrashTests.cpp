/*
 * Moves real files to the Trash and back through LinuxFileManager and checks what is left on disk.
 * trashItem puts an item into a trash's files folder and its former place into a .trashinfo record
 * in the info folder; moveItem out of the files folder checks that record and removes it when the
 * item is back. TrashTest works with a home trash of its own, and VolumeTrashTest with a mounted
 * tmpfs whose items stay on that file system. The helpers look at the disk directly, so results
 * don't rest on the manager's own account.
 */
#include "MountedTmpfs.h"
#include "Platform/LinuxFileManager.h"
#include "Platform/Trash.h"
#include "ScopedTrashHome.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace CleanCore;
using CleanCore::Testing::MountedTmpfs;
using CleanCore::Testing::ScopedTrashHome;

namespace {

// Cyrillic letters, spaces and a percent sign all have to be encoded in a record, while the item
// keeps this name in the files folder.
const QString kReportName = QStringLiteral("Мой отчёт 100%.txt");
// Each UTF-8 byte outside the unreserved set is written as a percent sign and two hex digits: the
// first letter becomes %D0%9C, a space %20 and the percent sign itself %25. Digits, letters of
// ASCII and the dot stay.
const QString kReportEncoded
    = QStringLiteral("%D0%9C%D0%BE%D0%B9%20%D0%BE%D1%82%D1%87%D1%91%D1%82%20100%25.txt");

// Creates missing parent folders and replaces existing content. A failed ASSERT here only leaves
// this function: the test is marked as failed but goes on.
void writeFile(const QString &path, const QByteArray &content = QByteArray("data"))
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(content), content.size());
}

// A file that can't be opened reads as empty, so the tests compare against content that is not
// empty.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Uses lstat, so a link is described itself and not its target. If the call fails, the result
// stays all zero.
struct stat statOf(const QString &path)
{
    struct stat status { };
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Unlike QFile::exists, this doesn't follow links: a link whose target is gone still counts as
// present.
bool existsNoFollow(const QString &path)
{
    struct stat status;
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

// Hidden and system entries are included so that leftovers of such kinds show up too. The list is
// sorted for comparison, and a folder that doesn't exist gives an empty list.
QStringList namesIn(const QString &folder)
{
    QStringList names
        = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

// The real user id as text, as it appears in the names of per-volume trash folders.
QString uid()
{
    return QString::number(::getuid());
}

// The Path= and DeletionDate= values of a record, checking its exact layout.
struct Record {
    // Still percent-encoded, just as it stands in the file.
    QString path;
    QDateTime deletionDate;
};

Record parseRecord(const QString &file)
{
    // \A and \z tie the pattern to the whole text, so an extra line, another order of keys or a
    // missing last newline fails. Only the line with the folder inode may be absent.
    static const QRegularExpression layout(QStringLiteral(
        "\\A\\[Trash Info\\]\nPath=([^\n]*)\nDeletionDate=(\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d)\n"
        "(?:X-Tavio-FolderInode=\\d+\n)?\\z"));
    const QString text = QString::fromUtf8(readFile(file));
    const auto match = layout.match(text);
    // An EXPECT, because ASSERT can't be used in a function that returns a value. On a mismatch
    // the captures are empty and the date is invalid.
    EXPECT_TRUE(match.hasMatch()) << text.toStdString();
    // The text has no time zone, so Qt reads it as local time, which makes it comparable with
    // currentDateTime().
    return { match.captured(1), QDateTime::fromString(match.captured(2), Qt::ISODate) };
}

// The folder must exist, since canonicalFilePath() is empty otherwise. Slashes are exempt from the
// encoding and stay as separators.
QString encodedFolder(const QString &folder)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(folder).canonicalFilePath(), "/"));
}

// Each test gets a trash home and a work folder of its own. Members are built in the order of
// declaration, so home is set up before manager exists and outlives it.
class TrashTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(work.isValid());
    }
    // An item and its record are paired by name: files()/a.txt belongs with
    // info()/a.txt.trashinfo.
    QString files() const { return home.trashPath() + "/files"; }
    QString info() const { return home.trashPath() + "/info"; }

    ScopedTrashHome home;
    QTemporaryDir work;
    LinuxFileManager manager;
};

} // namespace

TEST_F(TrashTest, RoundTripRecordsTheEncodedPathAndPutsBack)
{
    const QString original = work.path() + "/" + kReportName;
    writeFile(original, "report");
    // Records hold whole seconds. An item trashed at 12:00:05.7 is dated 12:00:05, which would lie
    // before a start time of 12:00:05.6; taking off one second makes the lower bound hold.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);

    const auto trashed = manager.trashItem(original);
    ASSERT_TRUE(trashed.ok()) << trashed.error().localizedDescription().toStdString();
    const QDateTime after = QDateTime::currentDateTime().addSecs(1);

    EXPECT_EQ(trashed.value(), files() + "/" + kReportName);
    EXPECT_FALSE(existsNoFollow(original));
    EXPECT_EQ(readFile(trashed.value()), "report");
    EXPECT_EQ(namesIn(files()), QStringList { kReportName });
    EXPECT_EQ(namesIn(info()), QStringList { kReportName + ".trashinfo" });

    const Record record = parseRecord(info() + "/" + kReportName + ".trashinfo");
    EXPECT_EQ(record.path, encodedFolder(work.path()) + "/" + kReportEncoded);
    EXPECT_GE(record.deletionDate, before);
    EXPECT_LE(record.deletionDate, after);

    // The mask drops the file type and keeps the permission and special bits; 0700 leaves access
    // to the owner alone.
    for (const QString &folder : { home.trashPath(), files(), info() })
        EXPECT_EQ(statOf(folder).st_mode & 07777, 0700u) << folder.toStdString();

    // Putting back is an ordinary moveItem out of the files folder. The empty folders checked
    // below show that the record went together with the item.
    const auto back = manager.moveItem(trashed.value(), original);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(readFile(original), "report");
    EXPECT_TRUE(namesIn(files()).isEmpty());
    EXPECT_TRUE(namesIn(info()).isEmpty());
}

// Numbers start at 2 and follow the whole name, extension included. A name counts as taken when
// either its file or its record exists: b has only a file and c only a record, yet both new items
// get ".2".
TEST_F(TrashTest, TakenNamesGiveNumberedNames)
{
    // Each file holds the name of its folder, which later tells the three a.txt apart.
    for (const char *folder : { "x", "y", "z" })
        writeFile(work.path() + "/" + folder + "/a.txt", folder);
    // Left by another program: a file without a record, a record without a file.
    writeFile(files() + "/b");
    writeFile(info() + "/c.trashinfo");
    writeFile(work.path() + "/b");
    writeFile(work.path() + "/c");

    QStringList trashedNames;
    for (const char *path : { "x/a.txt", "y/a.txt", "z/a.txt", "b", "c" }) {
        const auto trashed = manager.trashItem(work.path() + "/" + path);
        ASSERT_TRUE(trashed.ok()) << path;
        trashedNames << QFileInfo(trashed.value()).fileName();
    }
    EXPECT_EQ(trashedNames, (QStringList { "a.txt", "a.txt.2", "a.txt.3", "b.2", "c.2" }));
    EXPECT_EQ(readFile(files() + "/a.txt.2"), "y");
    EXPECT_EQ(parseRecord(info() + "/a.txt.3.trashinfo").path, encodedFolder(work.path()) + "/z/a.txt");
    // Nothing of the others was touched.
    EXPECT_EQ(readFile(files() + "/b"), "data");
    // The other program's file must not gain a record, which would claim a former place for it
    // that nobody knows.
    EXPECT_FALSE(existsNoFollow(info() + "/b.trashinfo"));
    EXPECT_EQ(readFile(info() + "/c.trashinfo"), "data");
}

TEST_F(TrashTest, FoldersMoveWholeAndLinksMoveThemselves)
{
    writeFile(work.path() + "/Bundle.app/Contents/Info.plist", "plist");
    writeFile(work.path() + "/target", "target");
    ASSERT_EQ(::symlink("target", QFile::encodeName(work.path() + "/link").constData()), 0);
    // Noted before the move: a rename keeps the inode number, whereas a copy would get a new one.
    const ino_t folderInode = statOf(work.path() + "/Bundle.app").st_ino;

    const auto folder = manager.trashItem(work.path() + "/Bundle.app");
    ASSERT_TRUE(folder.ok());
    EXPECT_EQ(statOf(folder.value()).st_ino, folderInode); // renamed, not copied
    EXPECT_EQ(readFile(folder.value() + "/Contents/Info.plist"), "plist");

    const auto link = manager.trashItem(work.path() + "/link");
    ASSERT_TRUE(link.ok());
    // The link is relative, so it no longer leads to its target from the files folder. isSymLink()
    // looks at the link itself and holds even then.
    EXPECT_TRUE(QFileInfo(link.value()).isSymLink());
    EXPECT_EQ(readFile(work.path() + "/target"), "target");
}

// The new file takes the original place, so putting back must fail with EEXIST. Both contents and
// the record stay, which leaves the trashed item ready for another attempt.
TEST_F(TrashTest, PuttingBackNeverOverwrites)
{
    const QString original = work.path() + "/notes.txt";
    writeFile(original, "old");
    const auto trashed = manager.trashItem(original);
    ASSERT_TRUE(trashed.ok());
    writeFile(original, "new");

    const auto back = manager.moveItem(trashed.value(), original);
    ASSERT_FALSE(back.ok());
    EXPECT_EQ(back.error().errorCode(), EEXIST);
    EXPECT_EQ(readFile(original), "new");
    EXPECT_EQ(readFile(trashed.value()), "old");
    EXPECT_TRUE(existsNoFollow(info() + "/notes.txt.trashinfo"));
}

// The same path in the files folder can stand for different items over time. The record, not the
// caller's memory of the path, decides where the present item may go back to.
TEST_F(TrashTest, AReusedNameIsNotPutBackAtTheFormerItemsPlace)
{
    const QString first = work.path() + "/x/a.txt";
    const QString second = work.path() + "/y/a.txt";
    writeFile(first, "first");
    writeFile(second, "second");
    const auto trashedFirst = manager.trashItem(first);
    ASSERT_TRUE(trashedFirst.ok());
    // A file manager puts the first item back by itself (item out, record gone), and later the second
    // one takes the freed name.
    ASSERT_EQ(
        ::rename(QFile::encodeName(trashedFirst.value()).constData(), QFile::encodeName(first).constData()),
        0);
    ASSERT_TRUE(QFile::remove(info() + "/a.txt.trashinfo"));
    // Empties the first item's place, so the refusal below can't be put down to an occupied
    // destination.
    ASSERT_TRUE(QFile::remove(first));
    const auto trashedSecond = manager.trashItem(second);
    ASSERT_TRUE(trashedSecond.ok());
    // The rest of the test means something only if the second item really got the same path as the
    // first.
    ASSERT_EQ(trashedSecond.value(), trashedFirst.value());

    // The record now says y/a.txt, so a request for x/a.txt is answered as if the item were gone,
    // although a file lies at that path. File and record both stay.
    const auto wrong = manager.moveItem(trashedFirst.value(), first);
    ASSERT_FALSE(wrong.ok());
    EXPECT_EQ(wrong.error().errorCode(), ENOENT);
    EXPECT_FALSE(existsNoFollow(first));
    EXPECT_EQ(readFile(trashedSecond.value()), "second");
    EXPECT_TRUE(existsNoFollow(info() + "/a.txt.trashinfo"));

    // Its own place, also reached through a link to its folder.
    const QString alias = work.path() + "/alias";
    // alias leads to y, so alias/a.txt and the recorded y/a.txt are one place under two spellings.
    // Comparing the plain text would refuse this move.
    ASSERT_EQ(::symlink("y", QFile::encodeName(alias).constData()), 0);
    ASSERT_TRUE(manager.moveItem(trashedSecond.value(), alias + "/a.txt").ok());
    EXPECT_EQ(readFile(second), "second");
    EXPECT_TRUE(namesIn(info()).isEmpty());
}

// Places a file and a handwritten record in the trash for each case, then moves the file to "f g"
// in the work folder. Only a record that names another place may stop the move.
TEST_F(TrashTest, RecordsOfOtherProgramsArePutBackWhereTheySay)
{
    struct Case {
        const char *label;
        QByteArray record; // %1: the work folder, percent-encoded
        bool allowed;
    };
    const QString link = work.path() + "/link";
    // The link points to its own folder, so link/f g is the same file as f g beside it.
    ASSERT_EQ(::symlink(".", QFile::encodeName(link).constData()), 0);
    const QByteArray folder = QUrl::toPercentEncoding(work.path(), "/");
    const QByteArray linked = QUrl::toPercentEncoding(link, "/");
    // The first Path key of the [Trash Info] group counts, with spaces round the key ignored, so
    // the later /elsewhere changes nothing. Where that group has no Path, or the text is no record
    // at all, nothing contradicts the destination and the move is allowed.
    const Case cases[] = {
        { "the same place", "[Trash Info]\nPath=" + folder + "/f%20g\nDeletionDate=2026-01-01T00:00:00\n",
            true },
        { "through a link", "[Trash Info]\nPath=" + linked + "/f%20g\nDeletionDate=2026-01-01T00:00:00\n",
            true },
        { "spaces round the key",
            "[Trash Info]\nDeletionDate=2026-01-01T00:00:00\nPath = " + folder + "/f%20g\nPath=/elsewhere\n",
            true },
        { "another place", "[Trash Info]\nPath=" + folder + "/other\n", false },
        { "no Path", "[Trash Info]\nDeletionDate=2026-01-01T00:00:00\n", true },
        { "not a record", "something else\nPath=/elsewhere\n", true },
        { "Path of another group", "[Trash Info]\n[Other]\nPath=/elsewhere\n", true },
    };
    QDir().mkpath(files());
    QDir().mkpath(info());
    const QString destination = work.path() + "/f g";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        writeFile(files() + "/f g", "item");
        writeFile(info() + "/f g.trashinfo", c.record);
        const auto moved = manager.moveItem(files() + "/f g", destination);
        EXPECT_EQ(moved.ok(), c.allowed);
        EXPECT_EQ(existsNoFollow(destination), c.allowed);
        // The item is in exactly one of the two places: at the destination after an allowed move,
        // still in the trash after a refused one.
        EXPECT_EQ(existsNoFollow(files() + "/f g"), !c.allowed);
        // Clears all three paths so that the next case starts afresh. Whichever of them doesn't
        // exist makes remove() return false, which is of no interest here.
        QFile::remove(destination);
        QFile::remove(files() + "/f g");
        QFile::remove(info() + "/f g.trashinfo");
    }
}

TEST_F(TrashTest, ReservationIsUndoneWhenTheMoveFails)
{
    // The home trash lies inside the item: the kernel refuses to move a folder into itself, after
    // the record was made.
    const QString container = work.path() + "/container";
    writeFile(container + "/keep", "keep");
    // Moves the home trash to container/data/Trash, below the very folder that is trashed next.
    qputenv("XDG_DATA_HOME", QFile::encodeName(container + "/data"));

    const auto trashed = manager.trashItem(container);
    ASSERT_FALSE(trashed.ok());
    EXPECT_EQ(trashed.error().errorCode(), EINVAL);
    // The error names the item the caller asked for, not a path inside the trash.
    EXPECT_EQ(trashed.error().path(), container);
    EXPECT_EQ(readFile(container + "/keep"), "keep");
    // The record made before the failed move must be gone again; otherwise it would describe an
    // item that never arrived and keep its name taken.
    EXPECT_TRUE(namesIn(container + "/data/Trash/info").isEmpty());
    EXPECT_TRUE(namesIn(container + "/data/Trash/files").isEmpty());
}

// Trashing the Trash, its parts, a relative path or the root gives EINVAL, and a missing item
// ENOENT.
TEST_F(TrashTest, RefusesWhatCannotBeTrashed)
{
    writeFile(work.path() + "/file");
    const auto trashed = manager.trashItem(work.path() + "/file");
    ASSERT_TRUE(trashed.ok());

    struct Case {
        QString path;
        int code;
    };
    const Case cases[] = {
        { trashed.value(), EINVAL }, // already in the Trash
        { home.trashPath(), EINVAL }, // the Trash itself
        { info(), EINVAL },
        { work.path() + "/missing", ENOENT },
        { QStringLiteral("relative/path"), EINVAL },
        { QStringLiteral("/"), EINVAL },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto result = manager.trashItem(c.path);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().errorCode(), c.code);
    }
    EXPECT_TRUE(existsNoFollow(trashed.value()));
    // Only the record of the first, successful call is left, so none of the refused calls reserved
    // a name.
    EXPECT_EQ(namesIn(info()), QStringList { "file.trashinfo" });
}

// Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all lead to
// .local/share in the home folder.
TEST_F(TrashTest, HomeTrashFollowsXdgDataHome)
{
    struct Case {
        std::optional<QByteArray> dataHome;
        QString expected;
    };
    const Case cases[] = {
        { QFile::encodeName(work.path() + "/data"), work.path() + "/data/Trash" },
        { std::nullopt, home.home() + "/.local/share/Trash" },
        { QByteArray(), home.home() + "/.local/share/Trash" },
        { QByteArray("relative/data"), home.home() + "/.local/share/Trash" },
    };
    for (const Case &c : cases) {
        if (c.dataHome)
            qputenv("XDG_DATA_HOME", *c.dataHome);
        else
            qunsetenv("XDG_DATA_HOME");
        // The variable changes from case to case within one process, so the path has to be worked
        // out anew on each call.
        EXPECT_EQ(Trash::homeTrashPath(), c.expected);
    }
    // Missing folders on the way are made.
    writeFile(work.path() + "/f");
    // The relative value of the last case is still set here, so this also checks that trashItem
    // itself uses the fallback.
    const auto trashed = manager.trashItem(work.path() + "/f");
    ASSERT_TRUE(trashed.ok());
    EXPECT_EQ(trashed.value(), home.home() + "/.local/share/Trash/files/f");
}

// A file name may have 255 bytes and ".trashinfo" takes 10, which leaves 245 for the item. The 250
// letters are too long at once. The second name has 120 * 2 + 4 = 244 bytes and fits the first
// time; a ".2" makes it 246, one too many, so it has to be cut.
TEST_F(TrashTest, LongNamesAreShortenedToFitTheirRecord)
{
    struct Case {
        QString name;
    };
    const Case cases[] = {
        { QString(250, QLatin1Char('n')) },
        // 2-byte characters: the cut must not split one.
        { QString(120, QChar(0x0436)) + ".txt" },
    };
    for (const Case &c : cases) {
        writeFile(work.path() + "/" + c.name, "long");
        // The second round trashes an item of the same name again, so the number must find room
        // within the limit as well.
        for (int copy = 0; copy < 2; ++copy) {
            if (copy == 1)
                writeFile(work.path() + "/" + c.name, "long");
            const auto trashed = manager.trashItem(work.path() + "/" + c.name);
            ASSERT_TRUE(trashed.ok()) << trashed.error().localizedDescription().toStdString();
            const QString name = QFileInfo(trashed.value()).fileName();
            // Measured in encoded bytes, because the limit counts bytes and not characters.
            EXPECT_LE(QFile::encodeName(name + ".trashinfo").size(), 255);
            // Half of a 2-byte character would be decoded as the replacement character, so its
            // absence shows that the cut fell between characters.
            EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
            EXPECT_EQ(readFile(trashed.value()), "long");
            // The record keeps the whole original name.
            const Record record = parseRecord(info() + "/" + name + ".trashinfo");
            EXPECT_EQ(QUrl::fromPercentEncoding(record.path.toLatin1()),
                QFileInfo(work.path()).canonicalFilePath() + "/" + c.name);
        }
    }
}

namespace {

// Adds a mounted volume of its own to the trash home of TrashTest. Where the mount isn't
// available, the skip in SetUp keeps the test body from running.
class VolumeTrashTest : public TrashTest {
protected:
    void SetUp() override
    {
        TrashTest::SetUp();
        if (!volume.isMounted())
            GTEST_SKIP() << volume.skipReason().toStdString();
    }
    MountedTmpfs volume;
};

} // namespace

// A rename can't cross file systems, so the item goes to a trash on its own volume, named after
// the user id, and the home trash isn't even created.
TEST_F(VolumeTrashTest, ItemGoesToItsOwnVolumesTrashAndBack)
{
    const QString name = QStringLiteral("файл 1.txt");
    const QString original = volume.path() + "/dir/" + name;
    writeFile(original, "volume");
    const ino_t inode = statOf(original).st_ino;

    const auto trashed = manager.trashItem(original);
    ASSERT_TRUE(trashed.ok()) << trashed.error().localizedDescription().toStdString();
    const QString trash = volume.path() + "/.Trash-" + uid();
    EXPECT_EQ(trashed.value(), trash + "/files/" + name);
    EXPECT_EQ(statOf(trashed.value()).st_ino, inode); // renamed on its own file system
    // Inode numbers are unique only within one file system, so the device is compared as well.
    EXPECT_EQ(statOf(trashed.value()).st_dev, statOf(volume.path()).st_dev);
    EXPECT_EQ(statOf(trash).st_mode & 07777, 0700u);
    // Relative to the mount point, as a per-volume trash records it.
    EXPECT_EQ(parseRecord(trash + "/info/" + name + ".trashinfo").path,
        QStringLiteral("dir/%D1%84%D0%B0%D0%B9%D0%BB%201.txt"));
    EXPECT_FALSE(existsNoFollow(home.trashPath()));

    ASSERT_TRUE(manager.moveItem(trashed.value(), original).ok());
    EXPECT_EQ(readFile(original), "volume");
    EXPECT_TRUE(namesIn(trash + "/info").isEmpty());
}

// The shared .Trash is used, with a subfolder named after the user id, only if it is a real folder
// with the sticky bit. In the other cases the item goes to the user's own .Trash-<uid>.
TEST_F(VolumeTrashTest, SharedTrashOnlyWhenItIsARealStickyFolder)
{
    const QString shared = volume.path() + "/.Trash";
    const QString own = volume.path() + "/.Trash-" + uid();
    struct Case {
        const char *label;
        std::function<void()> prepare;
        QString expectedTrash;
    };
    // The lambdas run inside the loop, after the clean-up, so each case sets up .Trash on a volume
    // without one.
    const Case cases[] = {
        { "sticky folder",
            [&] {
                // The mode is set by a separate chmod because the umask limits what mkpath gives.
                // 01777 is the sticky bit plus full access for everyone.
                QDir().mkpath(shared);
                ::chmod(QFile::encodeName(shared).constData(), 01777);
            },
            shared + "/" + uid() },
        { "folder without the sticky bit",
            [&] {
                QDir().mkpath(shared);
                ::chmod(QFile::encodeName(shared).constData(), 0777);
            },
            own },
        { "link to a sticky folder",
            [&] {
                QDir().mkpath(volume.path() + "/elsewhere");
                ::chmod(QFile::encodeName(volume.path() + "/elsewhere").constData(), 01777);
                ASSERT_EQ(::symlink("elsewhere", QFile::encodeName(shared).constData()), 0);
            },
            own },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // Either trash left from the case before would influence the next one. Failures are
        // ignored, since often there is nothing to remove.
        QDir(shared).removeRecursively();
        ::unlink(QFile::encodeName(shared).constData());
        QDir(own).removeRecursively();
        c.prepare();
        writeFile(volume.path() + "/item", "item");
        const auto trashed = manager.trashItem(volume.path() + "/item");
        ASSERT_TRUE(trashed.ok()) << trashed.error().localizedDescription().toStdString();
        EXPECT_EQ(trashed.value(), c.expectedTrash + "/files/item");
        EXPECT_TRUE(existsNoFollow(c.expectedTrash + "/info/item.trashinfo"));
        EXPECT_EQ(parseRecord(c.expectedTrash + "/info/item.trashinfo").path, QStringLiteral("item"));
        // Relative to the top folder in both forms, so the record leads back to the item's place.
        ASSERT_TRUE(manager.moveItem(trashed.value(), volume.path() + "/item").ok());
        EXPECT_FALSE(existsNoFollow(c.expectedTrash + "/info/item.trashinfo"));
    }
    // In the link case nothing may have been created through the link in the folder it points to.
    EXPECT_TRUE(namesIn(volume.path() + "/elsewhere").isEmpty());
}

// A link under the name of the user's own trash makes trashItem fail. The item stays where it was,
// and nothing is written to the folder behind the link.
TEST_F(VolumeTrashTest, ALinkInPlaceOfTheOwnTrashIsRefused)
{
    QDir().mkpath(volume.path() + "/bait");
    ASSERT_EQ(::symlink("bait", QFile::encodeName(volume.path() + "/.Trash-" + uid()).constData()), 0);
    writeFile(volume.path() + "/item", "item");

    const auto trashed = manager.trashItem(volume.path() + "/item");
    ASSERT_FALSE(trashed.ok());
    EXPECT_EQ(readFile(volume.path() + "/item"), "item");
    EXPECT_TRUE(namesIn(volume.path() + "/bait").isEmpty());
}
