/*
 * Runs CleanupService batches against real files in a test home and checks each result from three
 * sides: the returned TrashReport, the disk (originals, Trash files and their .trashinfo records)
 * and the journal. The usual path is to create items through the fixture, measure them, move them
 * with trashApplications or trashResidues, then load the journal and, in the two longest tests,
 * undo the entry. The remaining tests cover default constructor arguments, empty and refused
 * batches, repeated paths, a damaged journal and injected move errors. Sizes and original paths
 * have to be taken before a move, because afterwards the source is gone.
 */
#include "CleanupTestHome.h"

#include "Platform/ErrorText.h"

#include <QUrl>

#include <gtest/gtest.h>

#include <cerrno>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

// Builds the line a Trash record should hold: the path as UTF-8, percent-encoded except for the
// slashes. "/Б б.app" gives "Path=/%D0%91%20%D0%B1.app". The encoded result is plain ASCII, so
// fromLatin1 loses nothing.
QString infoRecordPath(const QString &path)
{
    return QStringLiteral("Path=") + QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// The Path= line of a Trash record.
QString recordedPath(const QString &infoFile)
{
    // The size test comes first, so an empty or one-line record is never indexed past its end. A
    // missing file, a wrong header or a short record all yield a null string, which then fails the
    // caller's comparison with an expected line.
    const QStringList lines = QString::fromUtf8(readFileAt(infoFile)).split(QLatin1Char('\n'));
    return lines.size() > 1 && lines[0] == QLatin1String("[Trash Info]") ? lines[1] : QString();
}

// Keeps the order of the report, so a single comparison of the result checks which items moved,
// how many and in what order.
std::vector<QString> movedPaths(const TrashReport &report)
{
    std::vector<QString> paths;
    for (const MovedItem &item : report.moved())
        paths.push_back(item.originalPath());
    return paths;
}

// googletest builds a new object of this class for every TEST_F, so each test gets a newly
// constructed home and a failed test leaves no member state for the next one.
class CleanupServiceTest : public ::testing::Test {
protected:
    CleanupTestHome fixture;
};

} // namespace

// Full round trip for applications: move, report, Trash record, journal text, undo, journal text
// after the undo, and a second undo of the same entry.
TEST_F(CleanupServiceTest, ApplicationsGoToTheTrashAreRecordedAndComeBack)
{
    // The names are chosen for the encoding: both hold Cyrillic letters and the second also a
    // space, which must be escaped in the Trash record but stay readable in the journal. The
    // second bundle lies in a sub-folder, so its original path can't be rebuilt from the
    // applications folder and the name alone.
    const QString first = fixture.makeApp(
        fixture.applications(), QStringLiteral("Тест.app"), QStringLiteral("org.example.test"));
    const QString second = fixture.makeApp(fixture.applications() + QStringLiteral("/Utilities"),
        QStringLiteral("Б б.app"), QStringLiteral("org.example.b"), QByteArray(70000, 'b'));
    // Measured now because the reported size must describe the bundle as it was before the move,
    // and the path no longer exists later.
    const qint64 firstSize = PathSafety::allocatedSize(first);
    const qint64 secondSize = PathSafety::allocatedSize(second);
    // The 70000-byte payload makes the two sizes differ. With equal sizes, a report that swapped
    // them would still pass the checks below.
    ASSERT_GT(secondSize, firstSize);

    auto service = fixture.service();
    const TrashReport report = service->trashApplications(
        { CleanupTestHome::app(first, QStringLiteral("org.example.test"), QStringLiteral("Тест")),
            CleanupTestHome::app(second, QStringLiteral("org.example.b"), QStringLiteral("Б б")) });

    EXPECT_TRUE(report.failures().empty());
    ASSERT_EQ(report.moved().size(), 2u);
    // The expected Trash paths are built from the bundle names rather than read from the report,
    // so a wrong name in the report can't confirm itself.
    const QString firstTrashed = fixture.trashFiles() + QStringLiteral("/Тест.app");
    const QString secondTrashed = fixture.trashFiles() + QStringLiteral("/Б б.app");
    EXPECT_EQ(report.moved()[0].originalPath(), first);
    EXPECT_EQ(report.moved()[0].trashedPath(), firstTrashed);
    EXPECT_EQ(report.moved()[0].sizeBytes(), firstSize);
    EXPECT_EQ(report.moved()[0].kind(), CleanupKind::applications);
    EXPECT_EQ(report.moved()[0].displayName(), QStringLiteral("Тест"));
    EXPECT_EQ(report.moved()[1].trashedPath(), secondTrashed);
    EXPECT_EQ(report.moved()[1].sizeBytes(), secondSize);
    EXPECT_EQ(report.movedBytes(), firstSize + secondSize);

    EXPECT_FALSE(existsNoFollow(first));
    EXPECT_FALSE(existsNoFollow(second));
    // The expected lists are in sorted order, not in the order of moving: Б comes before Т, so the
    // bundle that moved second is listed first.
    EXPECT_EQ(sortedNamesIn(fixture.trashFiles()),
        (QStringList { QStringLiteral("Б б.app"), QStringLiteral("Тест.app") }));
    EXPECT_EQ(sortedNamesIn(fixture.trashInfo()),
        (QStringList { QStringLiteral("Б б.app.trashinfo"), QStringLiteral("Тест.app.trashinfo") }));
    // The record is named after the item in the Trash, while its Path= line holds the place the
    // item came from, here the Utilities folder.
    EXPECT_EQ(
        recordedPath(fixture.trashInfo() + QStringLiteral("/Б б.app.trashinfo")), infoRecordPath(second));
    EXPECT_EQ(readFileAt(secondTrashed + QStringLiteral("/Contents/MacOS/main")), QByteArray(70000, 'b'));

    // The whole journal text is compared, so key order, indentation and the final newline count
    // too. HOME and UUID-n stand where the real text has the home path and random ids, which
    // differ from run to run. The chained arg calls fill %1 and then %2, since each call replaces
    // the lowest marker left, and a number can't bring in a new marker.
    const QString expected = QStringLiteral(R"([
    {
        "date": "2026-12-31T10:15:30Z",
        "id": "UUID-1",
        "items": [
            {
                "displayName": "Тест",
                "id": "UUID-2",
                "originalPath": "HOME/Applications/Тест.app",
                "sizeBytes": %1,
                "trashedPath": "HOME/.local/share/Trash/files/Тест.app"
            },
            {
                "displayName": "Б б",
                "id": "UUID-3",
                "originalPath": "HOME/Applications/Utilities/Б б.app",
                "sizeBytes": %2,
                "trashedPath": "HOME/.local/share/Trash/files/Б б.app"
            }
        ],
        "kind": "applications",
        "title": "Удаление приложений"
    }
]
)")
                                 .arg(firstSize)
                                 .arg(secondSize);
    const QByteArray written = readFileAt(fixture.journalFile());
    // normalizedJournal has to be applied first, as the raw bytes hold this run's home path and
    // ids. Comparing std::string rather than QString lets googletest print a readable difference
    // on failure.
    EXPECT_EQ(normalizedJournal(written, fixture.home()).toStdString(), expected.toStdString());

    const std::vector<JournalEntry> entries = fixture.journal()->load();
    ASSERT_EQ(entries.size(), 1u);
    // The id comes from the journal read back from disk, so the undo also depends on the entry
    // having been stored and parsed correctly.
    const UndoReport undo = service->undo(entries[0].id());
    EXPECT_EQ(undo.restored(), (QStringList { first, second }));
    EXPECT_TRUE(undo.failures().empty());
    EXPECT_EQ(readFileAt(second + QStringLiteral("/Contents/MacOS/main")), QByteArray(70000, 'b'));
    EXPECT_TRUE(QFileInfo::exists(first + QStringLiteral("/Contents/Info.plist")));
    // Both folders must be empty: an undo that moved the bundle but left its .trashinfo behind
    // would leave a record for an item no longer in the Trash.
    EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
    EXPECT_TRUE(sortedNamesIn(fixture.trashInfo()).isEmpty());

    // The text after the undo is the earlier text plus one restoredAt line per item. Keys are in
    // alphabetical order, so the line belongs between originalPath and sizeBytes. Each replacement
    // matches one full originalPath line with its newline; if it matched nothing, the text would
    // stay unchanged and the comparison would fail. The date equals the entry's own because the
    // fixture's clock stands still.
    QString restoredExpected = expected;
    restoredExpected.replace(QStringLiteral("\"originalPath\": \"HOME/Applications/Тест.app\",\n"),
        QStringLiteral("\"originalPath\": \"HOME/Applications/Тест.app\",\n"
                       "                \"restoredAt\": \"2026-12-31T10:15:30Z\",\n"));
    restoredExpected.replace(QStringLiteral("\"originalPath\": \"HOME/Applications/Utilities/Б б.app\",\n"),
        QStringLiteral("\"originalPath\": \"HOME/Applications/Utilities/Б б.app\",\n"
                       "                \"restoredAt\": \"2026-12-31T10:15:30Z\",\n"));
    // Kept in raw form as well, since the second undo below is checked byte for byte against it.
    const QByteArray afterUndo = readFileAt(fixture.journalFile());
    EXPECT_EQ(normalizedJournal(afterUndo, fixture.home()).toStdString(), restoredExpected.toStdString());
    EXPECT_TRUE(fixture.journal()->load().at(0).isFullyRestored());

    // A second undo finds every item restored: nothing moves, nothing fails, the entry stays as it was.
    const UndoReport again = service->undo(entries[0].id());
    EXPECT_TRUE(again.restored().isEmpty());
    EXPECT_TRUE(again.failures().empty());
    EXPECT_EQ(readFileAt(fixture.journalFile()), afterUndo);
    // The two requests are those of the first undo, one per bundle. A third would mean the second
    // undo had tried to move something again.
    EXPECT_TRUE(fixture.files->moveRequests().size() == 2);
}

// Round trip for leftovers, mixing folder and file items of five kinds. Four parallel lists
// (fixtures, items, sizes and the report) are matched by index, which works because reports and
// journal entries keep the order of the batch.
TEST_F(CleanupServiceTest, LeftoversOfSeveralKindsGoToTheTrashAndComeBack)
{
    struct Fixture {
        ResidueKind kind;
        QString name;
        QString file; // a file inside a folder item, or empty for a file item
    };
    // The first two entries share a name but lie in different library folders, so they clash once
    // both are in the Trash. The last one has a Cyrillic folder name with a Cyrillic file inside.
    const std::vector<Fixture> fixtures = {
        { ResidueKind::caches, QStringLiteral("com.example.editor"), QStringLiteral("sub/deep/blob.bin") },
        { ResidueKind::applicationSupport, QStringLiteral("com.example.editor"),
            QStringLiteral("db.sqlite") },
        { ResidueKind::preferences, QStringLiteral("com.example.editor.plist"), QString() },
        { ResidueKind::savedApplicationState, QStringLiteral("com.example.editor.savedState"),
            QStringLiteral("windows.plist") },
        { ResidueKind::launchAgents, QStringLiteral("com.example.helper.plist"), QString() },
        { ResidueKind::applicationSupport, QStringLiteral("Редактор"), QStringLiteral("настройки.json") },
    };
    std::vector<ResidueItem> items;
    std::vector<qint64> sizes;
    for (const Fixture &f : fixtures) {
        // For a file item the path itself is written. For a folder item the file goes below it, as
        // in "com.example.editor/sub/deep/blob.bin", while the item handed to the service stays
        // the top folder.
        const QString path = fixture.libraryFolder(f.kind) + QLatin1Char('/') + f.name;
        ASSERT_TRUE(
            writeFileAt(f.file.isEmpty() ? path : path + QLatin1Char('/') + f.file, QByteArray(9000, 'r')));
        items.push_back(CleanupTestHome::residue(path, f.kind));
        // Taken per item before the batch runs; once moved, the path can't be measured any more.
        sizes.push_back(PathSafety::allocatedSize(path));
    }

    auto service = fixture.service();
    const TrashReport report = service->trashResidues(items);
    EXPECT_TRUE(report.failures().empty());
    // Fatal on purpose: the loop below indexes moved() by fixture number and would run past its
    // end if an item were missing.
    ASSERT_EQ(report.moved().size(), fixtures.size());
    for (size_t i = 0; i < fixtures.size(); ++i) {
        SCOPED_TRACE(fixtures[i].name.toStdString());
        EXPECT_EQ(report.moved()[i].originalPath(), items[i].path());
        EXPECT_EQ(report.moved()[i].displayName(), fixtures[i].name);
        EXPECT_EQ(report.moved()[i].kind(), CleanupKind::residue);
        EXPECT_EQ(report.moved()[i].sizeBytes(), sizes[i]);
        EXPECT_FALSE(existsNoFollow(items[i].path()));
    }
    // The second "com.example.editor" gets the Trash's next free name.
    EXPECT_EQ(
        report.moved()[1].trashedPath(), fixture.trashFiles() + QStringLiteral("/com.example.editor.2"));
    EXPECT_EQ(sortedNamesIn(fixture.trashFiles()),
        (QStringList { QStringLiteral("com.example.editor"), QStringLiteral("com.example.editor.2"),
            QStringLiteral("com.example.editor.plist"), QStringLiteral("com.example.editor.savedState"),
            QStringLiteral("com.example.helper.plist"), QStringLiteral("Редактор") }));
    EXPECT_EQ(sortedNamesIn(fixture.trashInfo()).size(), 6);
    // Only the name in the Trash gets the ".2". The record keeps the original path, which still
    // ends in plain "com.example.editor", and that is where an undo must return the item.
    EXPECT_EQ(recordedPath(fixture.trashInfo() + QStringLiteral("/com.example.editor.2.trashinfo")),
        infoRecordPath(items[1].path()));

    const std::vector<JournalEntry> entries = fixture.journal()->load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].kind(), CleanupKind::residue);
    EXPECT_EQ(entries[0].title(), QStringLiteral("Очистка остатков"));
    EXPECT_EQ(entries[0].date(), fixedClockTime());
    ASSERT_EQ(entries[0].items().size(), fixtures.size());
    // The journal has to repeat what the report said, including the changed Trash name, because an
    // undo works from the journal entry and not from the report. An unset restoredAt marks an item
    // as still to be put back.
    for (size_t i = 0; i < fixtures.size(); ++i) {
        EXPECT_EQ(entries[0].items()[i].originalPath(), items[i].path());
        EXPECT_EQ(entries[0].items()[i].trashedPath(), report.moved()[i].trashedPath());
        EXPECT_EQ(entries[0].items()[i].sizeBytes(), sizes[i]);
        EXPECT_FALSE(entries[0].items()[i].restoredAt().has_value());
    }

    const UndoReport undo = service->undo(entries[0].id());
    EXPECT_TRUE(undo.failures().empty());
    // QStringList counts with signed qsizetype and std::vector with size_t, hence the casts here
    // and in the index below.
    ASSERT_EQ(undo.restored().size(), qsizetype(fixtures.size()));
    for (size_t i = 0; i < fixtures.size(); ++i) {
        EXPECT_EQ(undo.restored()[qsizetype(i)], items[i].path());
        // Reads the innermost file of a folder item, or the item itself if it is a file, to show
        // that the content came back and not merely the top-level name.
        const QString file = fixtures[i].file.isEmpty()
            ? items[i].path()
            : items[i].path() + QLatin1Char('/') + fixtures[i].file;
        EXPECT_EQ(readFileAt(file), QByteArray(9000, 'r')) << file.toStdString();
    }
    EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
    EXPECT_TRUE(sortedNamesIn(fixture.trashInfo()).isEmpty());
    // The loaded vector is held in a variable so that the entry lives through the loop. Before
    // C++23, a range-for directly over load().at(0).items() would destroy the temporary vector
    // before the first pass.
    const std::vector<JournalEntry> after = fixture.journal()->load();
    for (const JournalItem &item : after.at(0).items())
        EXPECT_EQ(item.restoredAt(), fixedClockTime());
}

// Checks the fallbacks of the constructor: with a null journal argument, the service must use the
// journal at its standard place below the home it was given.
TEST_F(CleanupServiceTest, DefaultsUseTheJournalUnderTheGivenHome)
{
    const QString cache = fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.cache");
    ASSERT_TRUE(writeFileAt(cache, "c"));
    CleanupService service(fixture.files, fixture.home(), nullptr, QStringList {}, nullptr, fixture.running);
    EXPECT_EQ(service.journal()->fileURL(),
        fixture.home() + QStringLiteral("/Library/Application Support/Tavio/journal.json"));
    // Stored dates have whole seconds, so a date read back can be earlier than the moment it was
    // taken. If before were 10:15:30.600 and the batch ran at 10:15:30.700, the journal would
    // return 10:15:30.000; taking one second off gives 10:15:29.600 and the lower bound holds.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_EQ(
        service.trashResidues({ CleanupTestHome::residue(cache, ResidueKind::caches) }).moved().size(), 1u);
    // Read through a separately made default store, which shows that it and the service resolve
    // the same home to the same journal.
    const std::vector<JournalEntry> entries = JournalStore::defaultStore(fixture.home())->load();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_GE(entries[0].date(), before);
    EXPECT_LE(entries[0].date(), QDateTime::currentDateTimeUtc());
}

// The list of application folders belongs to the moment of construction. The folder is removed
// before the first service exists, created afterwards, and recognised only by a service built
// later.
TEST_F(CleanupServiceTest, DefaultApplicationRootsAreLookedUpOnceAtConstruction)
{
    // rmdir removes a folder only if it is empty. Should it fail, the folder would still be found
    // and the check after the construction would catch it.
    QDir().rmdir(fixture.applications());
    CleanupService service(
        fixture.files, fixture.home(), fixture.journal(), std::nullopt, nullptr, fixture.running);
    EXPECT_FALSE(service.applicationRoots().contains(fixture.applications()));
    // A folder created later is never an application folder of this service.
    const QString bundle = fixture.makeApp(
        fixture.applications(), QStringLiteral("Late.app"), QStringLiteral("org.example.late"));
    // The bundle is real and lies in the usual applications folder, so the one reason left to
    // refuse it is that this service doesn't know the folder.
    const TrashReport report
        = service.trashApplications({ CleanupTestHome::app(bundle, QStringLiteral("org.example.late")) });
    ASSERT_EQ(report.failures().size(), 1u);
    EXPECT_EQ(report.failures()[0].message(),
        QStringLiteral("Пропущено: приложение находится вне папок «Программы»."));
    EXPECT_TRUE(existsNoFollow(bundle));

    CleanupService later(
        fixture.files, fixture.home(), fixture.journal(), std::nullopt, nullptr, fixture.running);
    // Compared in canonical form, as the roots are held with symbolic links resolved and a home
    // reached through a link would otherwise not match.
    EXPECT_TRUE(later.applicationRoots().contains(PathSafety::canonical(fixture.applications())));
}

// A batch that moves nothing must leave no trace: neither a journal file nor a Trash folder.
TEST_F(CleanupServiceTest, EmptyAndFullyRefusedBatchesWriteNoJournal)
{
    auto service = fixture.service();
    const TrashReport empty = service->trashApplications({});
    EXPECT_TRUE(empty.moved().empty());
    EXPECT_TRUE(empty.failures().empty());
    EXPECT_TRUE(service->trashResidues({}).failures().empty());
    EXPECT_TRUE(service->trashDuplicates({}, {}).moved().empty());

    // Two refusals of different shape: the first path is directly in the logs folder but doesn't
    // exist, the second is nested one level too deep for a leftover. Each gives its own failure.
    const TrashReport refused = service->trashResidues(
        { CleanupTestHome::residue(
              fixture.libraryFolder(ResidueKind::logs) + QStringLiteral("/gone"), ResidueKind::logs),
            CleanupTestHome::residue(
                fixture.home() + QStringLiteral("/Library/Logs/a/b"), ResidueKind::logs) });
    EXPECT_TRUE(refused.moved().empty());
    EXPECT_EQ(refused.failures().size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(fixture.journalFile()));
    EXPECT_FALSE(QFileInfo::exists(fixture.trash()));
}

// One item named in several ways counts once, and a repeat is dropped silently instead of being
// reported as already missing.
TEST_F(CleanupServiceTest, RepeatsByCanonicalPathAreMovedAndReportedOnce)
{
    const QString bundle = fixture.makeApp(
        fixture.applications(), QStringLiteral("Twice.app"), QStringLiteral("org.example.twice"));
    const QString link = fixture.home() + QStringLiteral("/AppsLink");
    ASSERT_TRUE(QFile::link(fixture.applications(), link));
    const QString cache = fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.twice");
    ASSERT_TRUE(writeFileAt(cache + QStringLiteral("/x"), "x"));

    auto service = fixture.service();
    const InstalledApp app = CleanupTestHome::app(bundle, QStringLiteral("org.example.twice"));
    // Four spellings of one bundle: the path, the same path again, the path through a linked
    // folder, and one with "/./sub/../" in it. The test doesn't create "sub", so the dots have to
    // be removed as text; asking the file system to resolve them would find nothing.
    const TrashReport apps = service->trashApplications({ app, app,
        CleanupTestHome::app(link + QStringLiteral("/Twice.app"), QStringLiteral("org.example.twice")),
        CleanupTestHome::app(fixture.applications() + QStringLiteral("/./sub/../Twice.app"),
            QStringLiteral("org.example.twice")) });
    EXPECT_EQ(movedPaths(apps), std::vector<QString> { bundle });
    EXPECT_TRUE(apps.failures().empty());

    const ResidueItem residue = CleanupTestHome::residue(cache, ResidueKind::caches);
    const TrashReport residues = service->trashResidues({ residue, residue });
    EXPECT_EQ(movedPaths(residues), std::vector<QString> { cache });
    EXPECT_TRUE(residues.failures().empty());
    // The file manager's own log shows one request per item, so repeats are dropped before a move
    // is tried.
    EXPECT_EQ(fixture.files->trashRequests(), (QStringList { bundle, cache }));

    // Each batch is one entry, the newest first.
    const std::vector<JournalEntry> entries = fixture.journal()->load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].kind(), CleanupKind::residue);
    EXPECT_EQ(entries[1].kind(), CleanupKind::applications);
    EXPECT_EQ(entries[1].items().size(), 1u);
}

// Moving and recording are separate outcomes: an unreadable journal doesn't stop a batch, and the
// report carries the journal error beside an empty failure list.
TEST_F(CleanupServiceTest, ADamagedJournalIsLeftAsItIsWhileTheBatchStillMoves)
{
    // The bare word makes this invalid JSON, so parsing fails before any entry can be read.
    const QByteArray damaged = "[{\"date\": oops";
    ASSERT_TRUE(writeFileAt(fixture.journalFile(), damaged));
    const QString bundle = fixture.makeApp(
        fixture.applications(), QStringLiteral("Keep.app"), QStringLiteral("org.example.keep"));
    const QString cache = fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.keep");
    ASSERT_TRUE(writeFileAt(cache, "c"));

    auto service = fixture.service();
    const TrashReport apps
        = service->trashApplications({ CleanupTestHome::app(bundle, QStringLiteral("org.example.keep")) });
    const TrashReport residues
        = service->trashResidues({ CleanupTestHome::residue(cache, ResidueKind::caches) });
    EXPECT_EQ(movedPaths(apps), std::vector<QString> { bundle });
    EXPECT_EQ(movedPaths(residues), std::vector<QString> { cache });
    EXPECT_TRUE(apps.failures().empty());
    EXPECT_TRUE(residues.failures().empty());
    // Each report says why its batch is not in the journal.
    for (const TrashReport *report : { &apps, &residues }) {
        // Asserted first because the next line dereferences the value, which is not allowed when
        // no error is set.
        ASSERT_TRUE(report->journalError());
        EXPECT_TRUE(report->journalError()->startsWith(QStringLiteral("файл журнала повреждён")));
    }
    // The damaged bytes must survive, as overwriting them with a new journal would lose whatever
    // could still be recovered. The folder listing also shows that no temporary or backup file
    // stays behind; the lock file does.
    EXPECT_EQ(readFileAt(fixture.journalFile()), damaged);
    EXPECT_EQ(sortedNamesIn(QFileInfo(fixture.journalFile()).path()),
        (QStringList { QStringLiteral("journal.json"), QStringLiteral("journal.json.lock") }));
}

TEST_F(CleanupServiceTest, FailedMovesLeaveTheItemAndSayWhy)
{
    const QString permission = QStringLiteral("Нет доступа. Разрешите приложению доступ к файлам в "
                                              "«Конфиденциальность и безопасность» и повторите.");
    struct Case {
        int code;
        QString message;
    };
    // EACCES and EPERM share a message that tells the user which setting to change. The other
    // codes get a general prefix followed by the system's text, built here with the same ErrorText
    // call so the test doesn't depend on its wording.
    const Case cases[] = {
        { EACCES, permission },
        { EPERM, permission },
        { EROFS, QStringLiteral("Не удалось переместить в Корзину: ") + ErrorText::description(EROFS) },
        { ENOSPC, QStringLiteral("Не удалось переместить в Корзину: ") + ErrorText::description(ENOSPC) },
    };
    auto service = fixture.service();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // The code is part of the name, for instance org.example.fail13 for EACCES on Linux. Items
        // that fail to move stay where they are, so each round needs names of its own.
        const QString name = QStringLiteral("org.example.fail%1").arg(c.code);
        const QString bundle = fixture.makeApp(fixture.applications(), name + QStringLiteral(".app"), name);
        const QString cache = fixture.libraryFolder(ResidueKind::caches) + QLatin1Char('/') + name;
        ASSERT_TRUE(writeFileAt(cache, "c"));
        // Errors are registered by source path and must be in place before the batches run.
        fixture.files->failTrash(bundle, c.code);
        fixture.files->failTrash(cache, c.code);

        const TrashReport apps = service->trashApplications({ CleanupTestHome::app(bundle, name) });
        const TrashReport residues
            = service->trashResidues({ CleanupTestHome::residue(cache, ResidueKind::caches) });
        for (const TrashReport *report : { &apps, &residues }) {
            EXPECT_TRUE(report->moved().empty());
            ASSERT_EQ(report->failures().size(), 1u);
            EXPECT_EQ(report->failures()[0].message(), c.message);
        }
        EXPECT_EQ(apps.failures()[0].path(), bundle);
        EXPECT_TRUE(existsNoFollow(bundle));
        EXPECT_TRUE(existsNoFollow(cache));
    }
    // Checked after all rounds: eight batches ran and none moved an item, so no journal may exist.
    EXPECT_FALSE(QFileInfo::exists(fixture.journalFile()));
}

TEST_F(CleanupServiceTest, FailuresCarryTheStandardisedPath)
{
    auto service = fixture.service();
    // The double slash and "sub/./.." drop out as text, leaving "/Gone.app" below the applications
    // folder. The failure must show that short form although the bundle doesn't exist and so can't
    // be resolved on disk.
    const QString given = fixture.applications() + QStringLiteral("//sub/./../Gone.app");
    const TrashReport report
        = service->trashApplications({ CleanupTestHome::app(given, QStringLiteral("org.example.gone")) });
    ASSERT_EQ(report.failures().size(), 1u);
    EXPECT_EQ(report.failures()[0].path(), fixture.applications() + QStringLiteral("/Gone.app"));
    EXPECT_EQ(report.failures()[0].message(), QStringLiteral("Приложение уже отсутствует."));
}
