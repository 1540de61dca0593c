/*
 * Runs duplicate cleanup through a service on a test home and checks four things after a call: the
 * report, the files left on disk, the Trash folders and the journal. The fixture writes files that
 * share one content and builds groups that carry its hash and size, so a test makes a copy fail
 * simply by writing other bytes or moving it elsewhere. A group is handled in order: the kept copy
 * must pass first, then each copy is checked and moved. The scripted file manager can refuse a
 * move or hide a file's values, and its list of requests shows what was really asked for.
 */
#include "CleanupTestHome.h"

#include "Hashing.h"

#include <gtest/gtest.h>

#include <cerrno>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

// Only a prefix: the reason the kept copy failed is appended to it, and every copy of the group is
// reported with the joined text.
const QString kGroupSkipped = QStringLiteral("Группа пропущена: копия для сохранения не прошла проверку — ");
// Expected when the length differs from the group's, such as 20001 bytes against 20000. A change
// that keeps the length gives the content message below instead.
const QString kSizeChanged = QStringLiteral("Пропущено: размер файла изменился после сканирования.");
const QString kContentChanged = QStringLiteral("Пропущено: содержимое файла изменилось после сканирования.");
const QString kOutsideRoots = QStringLiteral("Пропущено: файл находится вне выбранных для поиска папок.");

// Keeps the order of the report, so comparing the result with a list also checks the order in
// which the items were moved.
QStringList movedOf(const TrashReport &report)
{
    QStringList out;
    for (const MovedItem &item : report.moved())
        out.append(item.originalPath());
    return out;
}

// Members are initialised in the order they are declared, and later ones use earlier ones: root
// and service need fixture, hash needs content. Moving a declaration above what it reads would use
// an object not yet built. The service is also destroyed before the fixture it came from.
class CleanupDuplicatesTest : public ::testing::Test {
protected:
    CleanupTestHome fixture;
    QString root = fixture.home() + QStringLiteral("/Фото");
    QByteArray content = QByteArray(20000, 'd');
    QString hash = sha256Of(content);
    std::unique_ptr<CleanupService> service = fixture.service();

    // Hashing works on a path, so the bytes are first written to a file in a temporary folder.
    // That folder is removed on return, after the hash has been computed.
    static QString sha256Of(const QByteArray &bytes)
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("f"));
        writeFileAt(path, bytes);
        return FileHashing::sha256Hex(path);
    }

    // Writes a file below root and returns its path. A null array, the default, means the shared
    // content; the test is isNull, so an empty but non-null array would write an empty file.
    // EXPECT is used because ASSERT cannot return from a function that yields a value.
    QString copy(const QString &relative, const QByteArray &bytes = QByteArray())
    {
        const QString path = root + QLatin1Char('/') + relative;
        EXPECT_TRUE(writeFileAt(path, bytes.isNull() ? content : bytes));
        return path;
    }

    // Declares the hash and size of the shared content whatever the files hold. A file written
    // with other bytes therefore fails its check here, and a valid group of other content has to
    // be built directly.
    DuplicateCleanupGroup group(const QString &keep, const QStringList &remove) const
    {
        return DuplicateCleanupGroup(keep, remove, hash, content.size());
    }
};

} // namespace

TEST_F(CleanupDuplicatesTest, CopiesGoToTheTrashAreRecordedAndComeBack)
{
    const QString keep = copy(QStringLiteral("original.jpg"));
    // Has the same file name as the kept copy. Only this one goes to the Trash, so it keeps its
    // plain name there.
    const QString a = copy(QStringLiteral("a/original.jpg"));
    const QString b = copy(QStringLiteral("b/копия 2.jpg"));
    const QByteArray other(5000, 'o');
    const QString keep2 = copy(QStringLiteral("notes.txt"), other);
    const QString c = copy(QStringLiteral("c/notes.txt"), other);
    // Read before the cleanup, because afterwards nothing lies at these paths. The report is
    // expected to give the allocated size on disk, not the 20000 bytes of content.
    const qint64 sizeA = PathSafety::allocatedSize(a);
    const qint64 sizeC = PathSafety::allocatedSize(c);

    const TrashReport report = service->trashDuplicates(
        { group(keep, { a, b }), DuplicateCleanupGroup(keep2, { c }, sha256Of(other), other.size()) },
        { root });
    EXPECT_TRUE(report.failures().empty());
    // Moves follow the order of the groups and, inside a group, the order of its copies. The
    // indexes used below rely on this: 0 is a, 1 is b, 2 is c.
    EXPECT_EQ(movedOf(report), (QStringList { a, b, c }));
    ASSERT_EQ(report.moved().size(), 3u);
    EXPECT_EQ(report.moved()[0].displayName(), QStringLiteral("original.jpg"));
    EXPECT_EQ(report.moved()[1].displayName(), QStringLiteral("копия 2.jpg"));
    EXPECT_EQ(report.moved()[0].sizeBytes(), sizeA);
    EXPECT_EQ(report.moved()[2].sizeBytes(), sizeC);
    EXPECT_EQ(report.moved()[2].kind(), CleanupKind::duplicates);
    EXPECT_EQ(report.moved()[0].trashedPath(), fixture.trashFiles() + QStringLiteral("/original.jpg"));
    EXPECT_EQ(readFileAt(keep), content);
    EXPECT_EQ(readFileAt(keep2), other);
    EXPECT_EQ(sortedNamesIn(fixture.trashFiles()),
        (QStringList {
            QStringLiteral("notes.txt"), QStringLiteral("original.jpg"), QStringLiteral("копия 2.jpg") }));
    EXPECT_EQ(sortedNamesIn(fixture.trashInfo()).size(), 3);

    // Both groups share one journal entry, since an entry stands for one call. The home folder and
    // the ids appear as placeholders, with UUID-1 for the entry and UUID-2 to UUID-4 for its
    // items; the sizes depend on the file system and are filled in.
    const QString expected = QStringLiteral(R"([
    {
        "date": "2026-12-31T10:15:30Z",
        "id": "UUID-1",
        "items": [
            {
                "displayName": "original.jpg",
                "id": "UUID-2",
                "originalPath": "HOME/Фото/a/original.jpg",
                "sizeBytes": %1,
                "trashedPath": "HOME/.local/share/Trash/files/original.jpg"
            },
            {
                "displayName": "копия 2.jpg",
                "id": "UUID-3",
                "originalPath": "HOME/Фото/b/копия 2.jpg",
                "sizeBytes": %2,
                "trashedPath": "HOME/.local/share/Trash/files/копия 2.jpg"
            },
            {
                "displayName": "notes.txt",
                "id": "UUID-4",
                "originalPath": "HOME/Фото/c/notes.txt",
                "sizeBytes": %3,
                "trashedPath": "HOME/.local/share/Trash/files/notes.txt"
            }
        ],
        "kind": "duplicates",
        "title": "Очистка дубликатов"
    }
]
)")
                                 .arg(sizeA)
                                 .arg(report.moved()[1].sizeBytes())
                                 .arg(sizeC);
    EXPECT_EQ(normalizedJournal(readFileAt(fixture.journalFile()), fixture.home()).toStdString(),
        expected.toStdString());

    // The single entry covers both groups, so one undo brings back all three copies, in the order
    // they were moved.
    const UndoReport undo = service->undo(fixture.journal()->load().at(0).id());
    EXPECT_EQ(undo.restored(), (QStringList { a, b, c }));
    EXPECT_TRUE(undo.failures().empty());
    EXPECT_EQ(readFileAt(b), content);
    EXPECT_EQ(readFileAt(c), other);
    // An undo has to clear both halves of the Trash: the item itself and its info record.
    EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
    EXPECT_TRUE(sortedNamesIn(fixture.trashInfo()).isEmpty());
}

TEST_F(CleanupDuplicatesTest, AKeptCopyThatFailsItsCheckLeavesTheWholeGroup)
{
    // One way to spoil the kept copy. The change runs after the files are written, and the reason
    // is what must follow the group prefix. The roots field is read only by the cases that expect
    // the outside-folders reason.
    struct Case {
        const char *name;
        std::function<void(const QString &keep)> change;
        QString reason;
        QStringList roots = {};
    };
    const QString home = fixture.home();
    // Each case breaks one thing. For example, 20001 bytes fail on size, while 19999 bytes plus an
    // X make 20000 again, pass the size check and fail only on the hash.
    const Case cases[] = {
        { "deleted", [](const QString &keep) { QFile::remove(keep); },
            QStringLiteral("Файл уже отсутствует.") },
        { "grown", [](const QString &keep) { writeFileAt(keep, QByteArray(20001, 'd')); }, kSizeChanged },
        { "edited in place", [](const QString &keep) { writeFileAt(keep, QByteArray(19999, 'd') + 'X'); },
            kContentChanged },
        { "replaced by a link",
            [&](const QString &keep) {
                // The file must go first, since a link cannot be made over an existing name. The
                // target gets the right content, so the refusal can only come from the path being
                // a link.
                QFile::remove(keep);
                QFile::link(home + QStringLiteral("/elsewhere.bin"), keep);
                writeFileAt(home + QStringLiteral("/elsewhere.bin"), content);
            },
            QStringLiteral("Пропущено: символическая ссылка.") },
        { "replaced by a folder",
            [](const QString &keep) {
                QFile::remove(keep);
                QDir().mkpath(keep);
            },
            QStringLiteral("Пропущено: это не обычный файл.") },
        { "no search folders", [](const QString &) {}, kOutsideRoots, QStringList {} },
        { "the search folder is somewhere else", [](const QString &) {}, kOutsideRoots,
            QStringList { home + QStringLiteral("/Other") } },
    };
    // Gives each case a folder of its own, case1, case2 and so on, so that a spoiled file cannot
    // affect the next case.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = QStringLiteral("case%1/").arg(++n);
        const QString keep = copy(folder + QStringLiteral("keep.bin"));
        const QString first = copy(folder + QStringLiteral("x/copy.bin"));
        // Given unstandardised: a skipped group reports its copies exactly as they were handed over.
        const QString second = copy(folder + QStringLiteral("y/copy.bin"));
        const QString secondGiven = root + QLatin1Char('/') + folder + QStringLiteral("y/./copy.bin");
        c.change(keep);

        // The reason decides, not whether the list is empty: an empty list is itself a tested
        // input in the case without search folders, while in the other cases it just means the
        // usual root.
        const QStringList roots = c.reason == kOutsideRoots ? c.roots : QStringList { root };
        const TrashReport report = service->trashDuplicates({ group(keep, { first, secondGiven }) }, roots);
        EXPECT_TRUE(report.moved().empty());
        // Both copies are intact, yet both are refused with the kept copy's reason, in the order
        // given.
        EXPECT_EQ(failuresOf(report),
            (Failures { { first, kGroupSkipped + c.reason }, { secondGiven, kGroupSkipped + c.reason } }));
        EXPECT_EQ(readFileAt(first), content);
        EXPECT_EQ(readFileAt(second), content);
    }
    EXPECT_TRUE(fixture.files->trashRequests().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(fixture.journalFile()));
}

TEST_F(CleanupDuplicatesTest, EachCopyIsCheckedAgainJustBeforeItMoves)
{
    const QString keep = copy(QStringLiteral("keep.bin"));
    const QString fine = copy(QStringLiteral("fine.bin"));
    // One byte longer than the group's 20000, so it fails on size; the next file has the right
    // length and fails on content.
    const QString grown = copy(QStringLiteral("grown.bin"), QByteArray(20001, 'd'));
    const QString edited = copy(QStringLiteral("edited.bin"), QByteArray(19999, 'd') + 'X');
    const QString gone = root + QStringLiteral("/gone.bin");
    const QString folder = root + QStringLiteral("/folder.bin");
    QDir().mkpath(folder);
    const QString link = root + QStringLiteral("/link.bin");
    // The link's target and the file outside both hold the right bytes. Only the kind of entry, or
    // the place, can be the reason they are refused.
    ASSERT_TRUE(writeFileAt(fixture.home() + QStringLiteral("/target.bin"), content));
    ASSERT_TRUE(QFile::link(fixture.home() + QStringLiteral("/target.bin"), link));
    const QString outside = fixture.home() + QStringLiteral("/outside.bin");
    ASSERT_TRUE(writeFileAt(outside, content));
    // The kept copy again, through a linked folder: the same file, so never moved.
    const QString alias = fixture.home() + QStringLiteral("/Alias");
    ASSERT_TRUE(QFile::link(root, alias));
    const QString keepAgain = alias + QStringLiteral("/keep.bin");

    // Nine paths are given and eight outcomes are expected: the second mention of the fine copy is
    // neither moved again nor reported as missing.
    const TrashReport report = service->trashDuplicates(
        { group(keep, { fine, grown, edited, gone, folder, link, outside, keepAgain, fine }) }, { root });
    EXPECT_EQ(movedOf(report), QStringList { fine });
    // The alias path is written outside root, yet the reason is that it is the kept copy. It has
    // to be recognised as the same file, since moving it would take away the original.
    EXPECT_EQ(failuresOf(report),
        (Failures { { grown, kSizeChanged }, { edited, kContentChanged },
            { gone, QStringLiteral("Файл уже отсутствует.") },
            { folder, QStringLiteral("Пропущено: это не обычный файл.") },
            { link, QStringLiteral("Пропущено: символическая ссылка.") }, { outside, kOutsideRoots },
            { keepAgain, QStringLiteral("Эту копию нельзя удалить: она выбрана как оригинал.") } }));
    EXPECT_EQ(readFileAt(keep), content);
    for (const QString &path : { grown, edited, outside })
        EXPECT_TRUE(existsNoFollow(path)) << path.toStdString();
    EXPECT_EQ(fixture.files->trashRequests(), QStringList { fine });
}

TEST_F(CleanupDuplicatesTest, TheSameCopyInTwoGroupsMovesWithTheFirst)
{
    const QString keep1 = copy(QStringLiteral("one/keep.bin"));
    const QString keep2 = copy(QStringLiteral("two/keep.bin"));
    const QString shared = copy(QStringLiteral("shared.bin"));
    const QString own = copy(QStringLiteral("two/own.bin"));
    // The second group spells the shared path through "one/..". It must be recognised as the copy
    // already moved, otherwise it would be reported as a file that is gone.
    const TrashReport report = service->trashDuplicates(
        { group(keep1, { shared }), group(keep2, { root + QStringLiteral("/one/../shared.bin"), own }) },
        { root });
    EXPECT_EQ(movedOf(report), (QStringList { shared, own }));
    EXPECT_TRUE(report.failures().empty());
    const std::vector<JournalEntry> entries = fixture.journal()->load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].items().size(), 2u);
}

TEST_F(CleanupDuplicatesTest, ACopyOfASkippedGroupMayStillMoveWithALaterGroup)
{
    // A refused group does not mark its copies as seen.
    const QString shared = copy(QStringLiteral("shared.bin"));
    const QString keep2 = copy(QStringLiteral("keep2.bin"));
    // The first group fails because its kept copy does not exist. The shared copy is thus reported
    // as a failure once and moved once, in the same report.
    const TrashReport report = service->trashDuplicates(
        { group(root + QStringLiteral("/missing.bin"), { shared }), group(keep2, { shared }) }, { root });
    EXPECT_EQ(movedOf(report), QStringList { shared });
    EXPECT_EQ(failuresOf(report),
        (Failures { { shared, kGroupSkipped + QStringLiteral("Файл уже отсутствует.") } }));
}

TEST_F(CleanupDuplicatesTest, ProtectedSystemFilesAreRefused)
{
    // Real system files, of macOS's list and of the Linux folders: nothing may move them, so the file
    // manager would refuse the move too.
    for (const QString &system : { QStringLiteral("/usr/bin/env"), QStringLiteral("/etc/passwd"),
             QStringLiteral("/var/lib/dpkg/info/base-files.list"), QStringLiteral("/lib/os-release") }) {
        SCOPED_TRACE(system.toStdString());
        ASSERT_TRUE(QFileInfo(system).isFile());
        fixture.files->failTrash(system, EIO);
        const QString hashOfSystem = FileHashing::sha256Hex(system);
        const qint64 size = QFileInfo(system).size();
        // Same bytes and same name as the system file, so hash and size fit in both directions and
        // only the protected place can cause the refusal.
        const QString copyOfSystem = copy(QFileInfo(system).fileName(), readFileAt(system));

        // The search folder is the root of the file system, so that the system file is not refused
        // merely for lying outside the chosen folders.
        const TrashReport asKept = service->trashDuplicates(
            { DuplicateCleanupGroup(system, { copyOfSystem }, hashOfSystem, size) }, { QStringLiteral("/") });
        EXPECT_EQ(failuresOf(asKept),
            (Failures { { copyOfSystem, kGroupSkipped + QStringLiteral("Системные файлы защищены.") } }));
        // With the roles exchanged the system file is itself the copy, so the reason comes without
        // the group prefix.
        const TrashReport asCopy = service->trashDuplicates(
            { DuplicateCleanupGroup(copyOfSystem, { system }, hashOfSystem, size) }, { QStringLiteral("/") });
        EXPECT_EQ(failuresOf(asCopy), (Failures { { system, QStringLiteral("Системные файлы защищены.") } }));
    }
    // The refusal must come before the file manager is asked; the failure set up above never has
    // to act.
    EXPECT_TRUE(fixture.files->trashRequests().isEmpty());
}

TEST_F(CleanupDuplicatesTest, AFailedMoveOfACopyIsReported)
{
    const QString keep = copy(QStringLiteral("keep.bin"));
    const QString locked = copy(QStringLiteral("locked.bin"));
    fixture.files->failTrash(locked, EPERM);
    const TrashReport report = service->trashDuplicates({ group(keep, { locked }) }, { root });
    EXPECT_EQ(failuresOf(report),
        (Failures { { locked,
            QStringLiteral("Нет доступа. Разрешите приложению доступ к файлам в «Конфиденциальность и "
                           "безопасность» и повторите.") } }));
    EXPECT_TRUE(existsNoFollow(locked));
    // A batch that moved nothing writes no journal, so no empty entry is offered for undo.
    EXPECT_FALSE(QFileInfo::exists(fixture.journalFile()));
}

TEST_F(CleanupDuplicatesTest, ACopyWhoseValuesTheFileManagerCannotReadIsRefused)
{
    const QString keep = copy(QStringLiteral("keep.bin"));
    const QString unreadable = copy(QStringLiteral("unreadable.bin"));
    const QString fine = copy(QStringLiteral("fine.bin"));
    // The file itself is an ordinary, matching copy; only the file manager's answer about it is
    // missing. Unknown values must count as a refusal, and the next copy is still handled.
    fixture.files->hideValues(unreadable);

    const TrashReport report = service->trashDuplicates({ group(keep, { unreadable, fine }) }, { root });
    EXPECT_EQ(
        failuresOf(report), (Failures { { unreadable, QStringLiteral("Пропущено: это не обычный файл.") } }));
    EXPECT_EQ(movedOf(report), QStringList { fine });
    EXPECT_TRUE(existsNoFollow(unreadable));
    EXPECT_EQ(fixture.files->trashRequests(), QStringList { fine });
}
