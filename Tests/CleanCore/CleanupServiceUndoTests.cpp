/*
 * Tests how CleanupService::undo behaves when something changed between the move to the Trash and
 * the way back. Most tests call trashTwo to move two leftovers as one batch, then disturb the
 * original place, the Trash, the journal or the file manager, and undo by the entry's id. The
 * recurring rule is that items are handled one by one: a blocked item gets a failure and stays in
 * the Trash, while the other still returns and is marked in the journal. Two tests use
 * InterruptingFileManager to change the journal in the middle of an undo, and the last one feeds
 * in a hand-made entry with paths outside the Trash.
 */
#include "CleanupTestHome.h"
#include "InterruptingFileManager.h"

#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <unistd.h>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

// Shared set-up. The order of the members matters: service is initialised from fixture, so fixture
// has to be declared first, and it is destroyed last for the same reason.
class CleanupUndoTest : public ::testing::Test {
protected:
    CleanupTestHome fixture;
    std::unique_ptr<CleanupService> service = fixture.service();

    // Two leftovers in the caches folder, moved as one batch; returns the entry's id.
    QUuid trashTwo()
    {
        // One leftover is a plain file and the other a folder with a file inside, so every undo of
        // this batch handles both shapes.
        first = fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.one");
        second = fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.two");
        // EXPECT and not ASSERT, since a failing ASSERT returns without a value and so doesn't
        // compile in a function that returns a QUuid.
        EXPECT_TRUE(writeFileAt(first, "one"));
        EXPECT_TRUE(writeFileAt(second + QStringLiteral("/inner"), "two"));
        const TrashReport report
            = service->trashResidues({ CleanupTestHome::residue(first, ResidueKind::caches),
                CleanupTestHome::residue(second, ResidueKind::caches) });
        EXPECT_EQ(report.moved().size(), 2u);
        firstTrashed = fixture.trashFiles() + QStringLiteral("/org.example.one");
        secondTrashed = fixture.trashFiles() + QStringLiteral("/org.example.two");
        // The newest entry comes first in the journal, so index 0 is the batch just moved even if
        // others were recorded before. at() throws on an empty journal, which ends the test
        // instead of returning a meaningless id.
        return fixture.journal()->load().at(0).id();
    }

    // Turns failures into plain pairs, so one comparison covers path, message, number and order.
    std::vector<std::pair<QString, QString>> failuresOf(const UndoReport &report)
    {
        std::vector<std::pair<QString, QString>> out;
        for (const TrashFailure &failure : report.failures())
            out.emplace_back(failure.path(), failure.message());
        return out;
    }

    // Filled by trashTwo and empty until it has run. The trashed paths assume that both names were
    // still free in the Trash.
    QString first, second, firstTrashed, secondTrashed;
};

} // namespace

TEST_F(CleanupUndoTest, AnOccupiedOriginalPathIsRefusedAndNothingIsOverwritten)
{
    const QUuid id = trashTwo();
    // Puts a foreign file where the first leftover used to be.
    ASSERT_TRUE(writeFileAt(first, "someone else's"));

    const UndoReport report = service->undo(id);
    EXPECT_EQ(report.restored(), QStringList { second });
    EXPECT_EQ(failuresOf(report),
        (std::vector<std::pair<QString, QString>> {
            { first, QStringLiteral("Не удалось вернуть: по исходному пути уже есть объект.") } }));
    // The foreign file, the copy in the Trash and its record all stay, so nothing is lost and a
    // later undo is still possible. The second item's record is gone because that item went back.
    EXPECT_EQ(readFileAt(first), QByteArray("someone else's"));
    EXPECT_EQ(readFileAt(firstTrashed), QByteArray("one"));
    EXPECT_TRUE(QFileInfo::exists(fixture.trashInfo() + QStringLiteral("/org.example.one.trashinfo")));
    EXPECT_EQ(readFileAt(second + QStringLiteral("/inner")), QByteArray("two"));
    EXPECT_FALSE(QFileInfo::exists(fixture.trashInfo() + QStringLiteral("/org.example.two.trashinfo")));

    const JournalEntry entry = fixture.journal()->load().at(0);
    // Restoration is marked per item, and the entry counts as fully restored only once every item
    // has a date.
    EXPECT_FALSE(entry.items()[0].restoredAt().has_value());
    EXPECT_EQ(entry.items()[1].restoredAt(), fixedClockTime());
    EXPECT_FALSE(entry.isFullyRestored());

    // Once the place is free again, a later undo puts back only what is still missing.
    ASSERT_TRUE(QFile::remove(first));
    // The second item already has its restoredAt and is skipped without a failure; otherwise it
    // would be refused now because its original path is occupied, by itself.
    const UndoReport again = service->undo(id);
    EXPECT_EQ(again.restored(), QStringList { first });
    EXPECT_TRUE(again.failures().empty());
    EXPECT_EQ(readFileAt(first), QByteArray("one"));
    EXPECT_TRUE(fixture.journal()->load().at(0).isFullyRestored());
}

TEST_F(CleanupUndoTest, ABrokenLinkAtTheOriginalPathIsNotReplacedEither)
{
    const QUuid id = trashTwo();
    // The link's target doesn't exist. A check that follows links, such as QFileInfo::exists,
    // calls this path free although an entry is there.
    ASSERT_TRUE(QFile::link(fixture.home() + QStringLiteral("/nowhere"), first));

    const UndoReport report = service->undo(id);
    EXPECT_EQ(report.restored(), QStringList { second });
    ASSERT_EQ(report.failures().size(), 1u);
    // The message differs from the one for a path occupied by an ordinary file: it carries the
    // system text for EEXIST.
    EXPECT_EQ(report.failures()[0].message(),
        QStringLiteral("Не удалось вернуть: ") + ErrorText::description(EEXIST));
    // The link still has its old target, so it was neither replaced nor written through.
    EXPECT_EQ(QFileInfo(first).symLinkTarget(), fixture.home() + QStringLiteral("/nowhere"));
    EXPECT_EQ(readFileAt(firstTrashed), QByteArray("one"));
}

TEST_F(CleanupUndoTest, ItemsThatCannotGoBackAreReportedOneByOne)
{
    const QString third = fixture.libraryFolder(ResidueKind::logs) + QStringLiteral("/Sub/org.example.three");
    // A leftover never lies in a sub-folder, so this item's journal record is written by hand.
    const QString thirdTrashed = fixture.trashFiles() + QStringLiteral("/org.example.three");
    const QUuid id = trashTwo();
    std::vector<JournalEntry> entries = fixture.journal()->load();
    std::vector<JournalItem> items = entries[0].items();
    // Two records are added to the stored entry: one whose destination folder doesn't exist, and
    // one without any path in the Trash. Together with the emptied first item, this gives three
    // different reasons for a refusal in one undo.
    items.emplace_back(QUuid::createUuid(), third, thirdTrashed, QStringLiteral("org.example.three"), 1);
    items.emplace_back(QUuid::createUuid(), fixture.home() + QStringLiteral("/unknown"), std::nullopt,
        QStringLiteral("unknown"), 1);
    entries[0].setItems(items);
    fixture.journal()->update(entries[0]);
    // The copy is put in the Trash so that the missing destination folder is the obstacle for this
    // item, not a missing source.
    ASSERT_TRUE(writeFileAt(thirdTrashed, "three"));

    // The first copy was emptied from the Trash; the third one's folder is gone.
    ASSERT_TRUE(QFile::remove(firstTrashed));
    const UndoReport report = service->undo(id);
    EXPECT_EQ(report.restored(), QStringList { second });
    // Failures follow the order of the entry's items, with the restored second item simply left
    // out.
    EXPECT_EQ(failuresOf(report),
        (std::vector<std::pair<QString, QString>> {
            { first, QStringLiteral("Не удалось вернуть: объект больше не находится в Корзине.") },
            { third, QStringLiteral("Не удалось вернуть: папка назначения больше не существует.") },
            { fixture.home() + QStringLiteral("/unknown"),
                QStringLiteral("Не сохранён путь в Корзине.") } }));
    // An undo doesn't recreate a missing parent folder; the item stays in the Trash.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(third).path()));
    EXPECT_EQ(readFileAt(thirdTrashed), QByteArray("three"));
}

// A path in the Trash doesn't identify an item for good, because a freed name can be taken by
// another one. The undo must notice this and leave the newcomer alone.
TEST_F(CleanupUndoTest, AnotherItemThatTookTheTrashNameIsNotPutBack)
{
    const QUuid id = trashTwo();
    // A file manager put the first item back and removed its record; then a same-named item from
    // another folder went to the Trash and took the freed name.
    ASSERT_TRUE(QFile::rename(firstTrashed, first));
    // The record has to go along with the file: both must be free for the next item to get the
    // plain name rather than one with a number.
    ASSERT_TRUE(QFile::remove(fixture.trashInfo() + QStringLiteral("/org.example.one.trashinfo")));
    ASSERT_TRUE(QFile::remove(first));
    const QString stranger = fixture.libraryFolder(ResidueKind::logs) + QStringLiteral("/org.example.one");
    ASSERT_TRUE(writeFileAt(stranger, "stranger"));
    const TrashReport other
        = service->trashResidues({ CleanupTestHome::residue(stranger, ResidueKind::logs) });
    ASSERT_EQ(other.moved().size(), 1u);
    // The test rests on this reuse. If the stranger had been given another name, the undo would
    // merely find the first copy missing.
    ASSERT_EQ(other.moved()[0].trashedPath(), firstTrashed);

    const UndoReport report = service->undo(id);
    EXPECT_EQ(report.restored(), QStringList { second });
    // The item is refused with the text for ENOENT although a file does exist at that Trash path:
    // its record names the logs folder, so the copy from the caches folder counts as gone.
    EXPECT_EQ(failuresOf(report),
        (std::vector<std::pair<QString, QString>> {
            { first, QStringLiteral("Не удалось вернуть: ") + ErrorText::description(ENOENT) } }));
    EXPECT_FALSE(existsNoFollow(first));
    EXPECT_EQ(readFileAt(firstTrashed), QByteArray("stranger"));
    EXPECT_TRUE(QFileInfo::exists(fixture.trashInfo() + QStringLiteral("/org.example.one.trashinfo")));

    // The stranger's own entry still puts it back where it came from.
    const UndoReport own = service->undo(fixture.journal()->load().at(0).id());
    EXPECT_EQ(own.restored(), QStringList { stranger });
    EXPECT_EQ(readFileAt(stranger), QByteArray("stranger"));
}

TEST_F(CleanupUndoTest, AFailedMoveBackIsReportedWithItsCause)
{
    const QUuid id = trashTwo();
    // The error is tied to the source of the move, here the first item's path in the Trash, so the
    // second item's move is not affected.
    fixture.files->failMove(firstTrashed, EACCES);
    const UndoReport report = service->undo(id);
    EXPECT_EQ(report.restored(), QStringList { second });
    EXPECT_EQ(failuresOf(report),
        (std::vector<std::pair<QString, QString>> {
            { first, QStringLiteral("Не удалось вернуть: ") + ErrorText::description(EACCES) } }));
    EXPECT_EQ(readFileAt(firstTrashed), QByteArray("one"));
    EXPECT_FALSE(fixture.journal()->load().at(0).items()[0].restoredAt().has_value());
}

TEST_F(CleanupUndoTest, AnUnknownEntryOrAMissingJournalIsOneFailure)
{
    // A failure that concerns the whole undo rather than one item has the path "/".
    const std::vector<std::pair<QString, QString>> notFound
        = { { QStringLiteral("/"), QStringLiteral("Операция не найдена в журнале.") } };
    EXPECT_EQ(failuresOf(service->undo(QUuid::createUuid())), notFound);
    // Looking up an entry must not create a journal as a side effect.
    EXPECT_FALSE(QFileInfo::exists(fixture.journalFile()));

    trashTwo();
    const QByteArray before = readFileAt(fixture.journalFile());
    // Now the journal exists but doesn't hold this id. The answer is the same as without a
    // journal, and the journal's bytes stay unchanged.
    const UndoReport report = service->undo(QUuid::createUuid());
    EXPECT_EQ(failuresOf(report), notFound);
    EXPECT_TRUE(report.restored().isEmpty());
    EXPECT_EQ(readFileAt(fixture.journalFile()), before);
    EXPECT_TRUE(fixture.files->moveRequests().isEmpty());
}

TEST_F(CleanupUndoTest, AnUnreadableJournalMovesNothing)
{
    const QUuid id = trashTwo();
    // The text is still well-formed JSON; only the kind now has a value the reader doesn't accept.
    // One bad value makes the whole journal unreadable, so the undo stops before any move.
    const QByteArray damaged = readFileAt(fixture.journalFile()).replace("\"residue\"", "\"trash\"");
    ASSERT_TRUE(writeFileAt(fixture.journalFile(), damaged));

    const UndoReport report = service->undo(id);
    EXPECT_TRUE(report.restored().isEmpty());
    ASSERT_EQ(report.failures().size(), 1u);
    EXPECT_EQ(report.failures()[0].path(), QStringLiteral("/"));
    // Only the start is compared, because the message may go on with details of the damage. The
    // full text is printed if the check fails.
    EXPECT_TRUE(report.failures()[0].message().startsWith(
        QStringLiteral("Не удалось прочитать журнал: файл журнала повреждён")))
        << report.failures()[0].message().toStdString();
    EXPECT_TRUE(fixture.files->moveRequests().isEmpty());
    EXPECT_EQ(readFileAt(fixture.journalFile()), damaged);
}

TEST_F(CleanupUndoTest, AJournalThatCannotBeUpdatedStillReportsTheRestoredItems)
{
    const QUuid id = trashTwo();
    const QByteArray saved = readFileAt(fixture.journalFile());
    const QString journal = fixture.journalFile();
    // The journal turns into a folder while the items move back, so the update cannot read it.
    bool done = false;
    // An undo reads the journal once to find the items and again to mark them. The callback
    // replaces the journal file by a folder in between. It can run once per move, and done becomes
    // true only when the swap has worked, so later calls change nothing.
    auto interrupting = std::make_shared<InterruptingFileManager>(fixture.files, [&] {
        if (!done && QFile::remove(journal))
            done = QDir().mkdir(journal);
    });
    // A second service on the same home, with the interrupting manager in place of the plain one.
    // The member service stays as it was for the undo further down.
    auto undoing = fixture.service(std::nullopt, interrupting);

    const UndoReport report = undoing->undo(id);
    ASSERT_TRUE(done);
    // Both items did move, so they must be listed as restored even though the journal could not be
    // marked. The journal problem is added as one failure for the whole operation.
    EXPECT_EQ(report.restored(), (QStringList { first, second }));
    EXPECT_EQ(failuresOf(report),
        (std::vector<std::pair<QString, QString>> { { QStringLiteral("/"),
            QStringLiteral("Не удалось прочитать журнал: ") + ErrorText::description(EISDIR) } }));

    // With the old journal back, the items are in place and the next undo says so.
    ASSERT_TRUE(QDir(journal).removeRecursively());
    // The saved bytes are from before the undo and hold no restoredAt marks, so the next undo
    // tries both items again and finds their places taken. The folder has to be removed first, or
    // the file could not be written at this path.
    ASSERT_TRUE(writeFileAt(journal, saved));
    const UndoReport again = service->undo(id);
    EXPECT_TRUE(again.restored().isEmpty());
    ASSERT_EQ(again.failures().size(), 2u);
    EXPECT_EQ(again.failures()[0].message(),
        QStringLiteral("Не удалось вернуть: по исходному пути уже есть объект."));
    EXPECT_EQ(readFileAt(first), QByteArray("one"));
}

// A batch may be recorded between the undo's reading of the journal and its final update. The
// update must change its own entry in the current journal; writing back the list read at the start
// would drop the new batch.
TEST_F(CleanupUndoTest, ABatchRecordedDuringAnUndoSurvivesIt)
{
    const QUuid id = trashTwo();
    const QString other = fixture.libraryFolder(ResidueKind::logs) + QStringLiteral("/org.example.log");
    ASSERT_TRUE(writeFileAt(other, "log"));
    bool done = false;
    auto interrupting = std::make_shared<InterruptingFileManager>(fixture.files, [&] {
        if (!done) {
            // Set before the nested batch, as the callback runs again for the second item. Without
            // the flag that run would try to trash a leftover that is already gone, and the
            // assertion inside would fail.
            done = true;
            ASSERT_EQ(
                service->trashResidues({ CleanupTestHome::residue(other, ResidueKind::logs) }).moved().size(),
                1u);
        }
    });
    auto undoing = fixture.service(std::nullopt, interrupting);

    const UndoReport report = undoing->undo(id);
    EXPECT_EQ(report.restored().size(), 2);
    EXPECT_TRUE(report.failures().empty());
    const std::vector<JournalEntry> entries = fixture.journal()->load();
    ASSERT_EQ(entries.size(), 2u);
    // The batch added midway is newest and comes first; the undone entry moved to index 1 and
    // still received its marks.
    EXPECT_EQ(entries[0].items().at(0).originalPath(), other);
    EXPECT_EQ(entries[1].id(), id);
    EXPECT_TRUE(entries[1].isFullyRestored());
}

TEST_F(CleanupUndoTest, OnlyWhatLiesInATrashIsMovedBack)
{
    // A hand-edited journal names files outside every Trash: none of them may be moved.
    const QString home = fixture.home();
    const QString uid = QString::number(::getuid());
    // Has the form of a volume's own Trash, such as ".Trash-1000/files" for user id 1000, but lies
    // inside Documents. Such a folder counts only at the top of a volume, so a matching name alone
    // must not be enough.
    const QString farTrash = home + QStringLiteral("/Documents/.Trash-") + uid + QStringLiteral("/files");
    const QString linkToFiles = home + QStringLiteral("/files");
    struct Case {
        const char *name;
        QString trashed;
    };
    // Each path resembles a Trash item in some way without being a direct child of a real Trash
    // folder. The one with ".." shows why comparing the start of the path is not enough:
    // ".local/share/Trash/files/../../report.txt" begins like a Trash path but resolves to
    // ".local/share/report.txt".
    const Case cases[] = {
        { "an ordinary file", home + QStringLiteral("/Documents/report.txt") },
        { "a folder named files", home + QStringLiteral("/Documents/files/report.txt") },
        { "a volume trash name below the top", farTrash + QStringLiteral("/report.txt") },
        { "below an item of the Trash", fixture.trashFiles() + QStringLiteral("/folder/report.txt") },
        { "the Trash's files folder itself", fixture.trashFiles() },
        { "out of the Trash by ..", fixture.trashFiles() + QStringLiteral("/../../report.txt") },
        { "a link named files", linkToFiles + QStringLiteral("/report.txt") },
    };
    ASSERT_TRUE(QDir().mkpath(fixture.trashFiles()));
    // The folder and the link must exist before the loop writes: the ".." path needs a real folder
    // to climb out of, and the linked path has to go through the link into Documents.
    ASSERT_TRUE(QFile::link(home + QStringLiteral("/Documents"), linkToFiles));
    std::vector<JournalItem> items;
    for (const Case &c : cases) {
        // Writing fails for the case that names the Trash's files folder itself, since that is a
        // folder; the isDir test accepts it. The linked case writes to the same
        // Documents/report.txt as the first case.
        ASSERT_TRUE(writeFileAt(c.trashed, c.name) || QFileInfo(c.trashed).isDir()) << c.name;
        items.emplace_back(QUuid::createUuid(),
            home + QStringLiteral("/restored-") + QString::fromUtf8(c.name), c.trashed,
            QString::fromUtf8(c.name), 1);
    }
    // One real item of the home Trash beside them still comes back.
    const QString real = fixture.trashFiles() + QStringLiteral("/real.txt");
    // A control item: without it, an undo that refused everything would pass too. The test writes
    // no .trashinfo for it and it still comes back, so a missing record doesn't block a return,
    // unlike one that names another place.
    ASSERT_TRUE(writeFileAt(real, "real"));
    items.emplace_back(
        QUuid::createUuid(), home + QStringLiteral("/real.txt"), real, QStringLiteral("real"), 1);
    const JournalEntry entry(QUuid::createUuid(), fixedClockTime(), CleanupKind::residue,
        QStringLiteral("Очистка остатков"), items);
    // Appended straight to the journal, so no move to the Trash has vouched for these paths and
    // the undo has to check them itself.
    fixture.journal()->append(entry);

    const UndoReport report = service->undo(entry.id());
    EXPECT_EQ(report.restored(), QStringList { home + QStringLiteral("/real.txt") });
    // Failures come in the order of the cases, as the real item is last and restored. The size is
    // asserted because the loop indexes failures() by case number.
    ASSERT_EQ(report.failures().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(report.failures()[i].message(),
            QStringLiteral("Не удалось вернуть: объект находится не в Корзине."));
        // The object named in the journal must still be where it was, and nothing may have
        // appeared at its supposed original path.
        EXPECT_TRUE(existsNoFollow(cases[i].trashed));
        EXPECT_FALSE(existsNoFollow(items[i].originalPath()));
    }
    // The file manager was asked to move nothing but the real item, so the refusals come before
    // any move is tried and not from moves that happened to fail.
    for (const auto &request : fixture.files->moveRequests())
        EXPECT_EQ(request.first, real);
}
