/*
 * Drives the application model through moves to the Trash, undo, scans and journal reloads in a
 * prepared home folder, then compares its lists, ticks, alerts and journal entries with what is on
 * disk. A typical test creates real files, hands their items to the model or lets it scan, ticks
 * paths, starts a move and waits for the busy flag to fall before it checks the outcome. That wait
 * matters, because the work ends after the call that started it has returned. The fake file
 * manager and the journal hook can fail or hold back a step, which makes orderings repeatable. The
 * parameterised tests at the end repeat move and undo for file names that are not valid UTF-8.
 */
#include <AppModelFixture.h>
#include <FakeRunningApplications.h>
#include <RawTree.h>

#include <PathNames.h>
#include <Platform/PathBytes.h>
#include <Platform/PosixFolders.h>

#include <QSignalSpy>

#include <algorithm>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>
#include <utility>

using namespace ModelTesting;
using namespace Pellistrander;
using namespace TestSupport;
using CleanCore::ResidueConfidence;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;

namespace {

// The helpers build both halves of a case: the files on disk and the value the model is given for
// them. Ticks are sets of paths, and the tests use an item's id as its path there.
class AppModelCleanup : public AppModelTest {
protected:
    // A leftover folder of an installed application in ~/Library/Caches.
    ResidueItem cacheResidue(const QString &name)
    {
        writeFile(
            QStringLiteral("Library/Caches/") + name + QStringLiteral("/data.bin"), QByteArray(4096, 'r'));
        // The item is built by hand, without a scan, so its size has to repeat the 4096 bytes
        // written above. The name serves as folder name and as identifier alike.
        return ResidueItem(name, ResidueKind::caches, homePath(QStringLiteral("Library/Caches/") + name),
            4096, std::nullopt, ResidueConfidence::bundleIdentifier, name, name, QStringLiteral("Owner"));
    }

    CleanCore::InstalledApp installedApp(const QString &name)
    {
        // makeApp creates the bundle and returns its path; the identifier comes from the
        // lower-cased name, so "Alpha" becomes com.example.alpha in the bundle and in the returned
        // value alike.
        const QString path = makeApp(name, QStringLiteral("com.example.") + name.toLower());
        return CleanCore::InstalledApp(name, QStringLiteral("com.example.") + name.toLower(),
            QStringLiteral("1.0"), path, 4096, std::nullopt, std::nullopt, std::nullopt, false);
    }

    // Three copies of one content in ~/Dups, searched; returns the model with the finished search.
    AppModel &modelWithDuplicates()
    {
        const QString folder = makeFolder(QStringLiteral("Dups"));
        // Three files of 1048576 equal bytes each form exactly one group: one kept copy and two
        // extra ones.
        for (const char *name : { "one", "two", "three" })
            writeFile(QStringLiteral("Dups/") + name, QByteArray(1048576, 'd'));
        writeSetting(QStringLiteral("duplicateFolders"), QStringList { folder });
        // The folder setting is already written when the model is made, so the search below finds
        // it.
        AppModel &model = makeModel();
        model.scanDuplicates();
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this method
        // must return a reference. After a timeout the caller goes on, which is why callers first
        // assert the number of groups.
        EXPECT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
        return model;
    }
};

// The copy of a two-file group that is not the kept one.
const CleanCore::DuplicateFile &otherCopy(const CleanCore::DuplicateGroup &group, const QString &keep)
{
    // Looks at the first two files alone, so the group must have at least two. The result refers
    // into the group, which must outlive it.
    return group.files()[0].id() == keep ? group.files()[1] : group.files()[0];
}

} // namespace

TEST_F(AppModelCleanup, MovedLeftoversLeaveTheListAndComeBackByUndo)
{
    AppModel &model = makeModel();
    const ResidueItem first = cacheResidue(QStringLiteral("com.example.first"));
    const ResidueItem second = cacheResidue(QStringLiteral("com.example.second"));
    model.setResidues({ first, second });
    // The second path belongs to no listed item. A move may clear just the ticks of what it moved,
    // so this one has to be there afterwards.
    model.setSelectedResiduePaths(PathSet { first.id(), QStringLiteral("/not/listed") });

    model.trashSelectedResidues();
    // Checked before any wait: the busy flag must be up as soon as the call returns, or the
    // waitFor below could end before the move has begun.
    EXPECT_TRUE(model.isTrashing());
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));

    // ASSERT here, since the next line reads element 0 and would run past an empty list.
    ASSERT_EQ(model.residues().size(), 1u);
    EXPECT_EQ(model.residues()[0].id(), second.id());
    EXPECT_EQ(model.selectedResiduePaths(), PathSet { QStringLiteral("/not/listed") });
    EXPECT_FALSE(QFileInfo::exists(first.path()));
    ASSERT_EQ(model.journalEntries().size(), 1u);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Остатки перемещены в Корзину"));
    // The check stops at "на " because a formatted size follows, which this test does not pin
    // down.
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("В Корзину перемещено: 1 объект на ")));

    // A copy, taken before the undo. It keeps describing the batch as not yet restored, even after
    // the model's own entry has changed.
    const CleanCore::JournalEntry entry = model.journalEntries()[0];
    model.undoEntry(entry);
    EXPECT_TRUE(model.isTrashing());
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    EXPECT_EQ(model.alert()->title, QStringLiteral("Возвращено: 1 объект"));
    EXPECT_TRUE(QFileInfo::exists(first.path()));
    // Undo does not put the item back into the list.
    EXPECT_EQ(model.residues().size(), 1u);
    // Undo marks the existing entry as restored; it neither removes it nor adds a second one.
    ASSERT_EQ(model.journalEntries().size(), 1u);
    EXPECT_TRUE(model.journalEntries()[0].isFullyRestored());

    // The same old copy is handed in again. Its item is back in place by now, so the model must
    // report that nothing is left to return and must not treat it as a failure.
    model.undoEntry(entry);
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    EXPECT_EQ(model.alert()->title, QStringLiteral("Всё уже возвращено"));
}

TEST_F(AppModelCleanup, FailedItemsStayListedAndTicked)
{
    AppModel &model = makeModel();
    const ResidueItem moved = cacheResidue(QStringLiteral("com.example.moved"));
    const ResidueItem stuck = cacheResidue(QStringLiteral("com.example.stuck"));
    // Set before the move starts: the fake file manager refuses this one path and lets the other
    // through, which gives a batch with one success and one failure.
    m_fileManager->failTrash(stuck.path());
    model.setResidues({ moved, stuck });
    model.setSelectedResiduePaths(PathSet { moved.id(), stuck.id() });

    model.trashSelectedResidues();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_EQ(model.residues().size(), 1u);
    EXPECT_EQ(model.residues()[0].id(), stuck.id());
    // The failed item keeps its tick, so the user can repeat the move without choosing it again;
    // the moved item's tick is gone.
    EXPECT_EQ(model.selectedResiduePaths(), PathSet { stuck.id() });
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Готово частично"));
    // The failure count and the item's name are fixed, while the reason after the colon is left
    // open.
    EXPECT_TRUE(model.alert()->message.contains(
        QStringLiteral("Не удалось обработать: 1. Эти объекты остались на месте.\n• com.example.stuck: ")));
}

TEST_F(AppModelCleanup, MovedApplicationsLeaveTheList)
{
    AppModel &model = makeModel();
    const CleanCore::InstalledApp alpha = installedApp(QStringLiteral("Alpha"));
    const CleanCore::InstalledApp beta = installedApp(QStringLiteral("Beta"));
    model.setApps({ alpha, beta });
    model.setSelectedAppPaths(PathSet { alpha.id() });

    model.trashSelectedApps();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_TRUE(model.alert());
    // The message is streamed into the failure output, since it names the reason when the title is
    // not the expected one.
    EXPECT_EQ(model.alert()->title, QStringLiteral("Приложения перемещены в Корзину"))
        << model.alert()->message.toStdString();
    ASSERT_EQ(model.apps().size(), 1u);
    EXPECT_EQ(model.apps()[0].id(), beta.id());
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    ASSERT_EQ(model.journalEntries().size(), 1u);
    EXPECT_EQ(model.journalEntries()[0].kind(), CleanCore::CleanupKind::applications);
}

TEST_F(AppModelCleanup, GroupsKeepTheirUnmovedFilesAndVanishBelowTwo)
{
    AppModel &model = modelWithDuplicates();
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    // A copy, because the moves below change the model's own group. The kept path and the hash are
    // taken from this first state and compared later.
    const CleanCore::DuplicateGroup group = model.duplicateGroups()[0];
    const QString keep = model.keepPath(group);
    const QString hash = group.hash();
    QStringList extras;
    for (const auto &file : group.files()) {
        if (file.id() != keep)
            extras.append(file.id());
    }
    ASSERT_EQ(extras.size(), 2);
    // Snapshots of the search's settings and summary. They describe the finished search, so the
    // two moves below must leave them as they are.
    const auto settings = model.lastDuplicateSettings();
    const auto summary = model.duplicateRunSummary();

    // One copy moves: the group stays with two files and its keep choice.
    model.setSelectedDuplicatePaths(PathSet { extras[0], QStringLiteral("/no/group") });
    // The set above replaces the ticks the search made itself, so one of the two extra copies
    // stays behind. Three files less one leaves a group of two.
    model.trashSelectedDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Лишние копии перемещены в Корзину"));
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    EXPECT_EQ(model.duplicateGroups()[0].files().size(), 2u);
    EXPECT_EQ(model.duplicateKeepPaths().value(hash), keep);
    EXPECT_EQ(model.selectedDuplicatePaths(), PathSet { QStringLiteral("/no/group") });

    // The last extra copy moves: the group and its keep choice are gone.
    model.toggleDuplicateFile(otherCopy(model.duplicateGroups()[0], keep), model.duplicateGroups()[0]);
    // The toggle added the remaining extra copy to the ticks. Moving it takes the group from two
    // files to one, and a single file is no longer a duplicate, so the group has to go.
    model.trashSelectedDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    EXPECT_TRUE(model.duplicateGroups().empty());
    EXPECT_TRUE(model.duplicateKeepPaths().isEmpty());
    // Dropping the group from the list must not touch the kept file on disk.
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_EQ(model.lastDuplicateSettings(), settings);
    EXPECT_EQ(model.duplicateRunSummary(), summary);
    // Two moves, one journal entry each.
    EXPECT_EQ(model.journalEntries().size(), 2u);
}

TEST_F(AppModelCleanup, ACopyReplacedAfterTheSearchByAnEqualFileIsNotMoved)
{
    // Same name, same bytes, another file: the search did not list it, so it stays.
    AppModel &model = modelWithDuplicates();
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    const CleanCore::DuplicateGroup group = model.duplicateGroups()[0];
    const QString copy = otherCopy(group, model.keepPath(group)).path();
    // Renamed and not deleted: while the listed file lives on under another name, the new file at
    // the old path cannot be given its inode number, so the two stay distinguishable.
    ASSERT_TRUE(QFile::rename(copy, copy + QStringLiteral(".listed")));
    writeFile(QStringLiteral("Dups/") + CleanCore::PathNames::lastComponent(copy), QByteArray(1048576, 'd'));

    // The tick still names the old path, which now leads to the new file. Path, size and content
    // all match the search result, so none of these can be what stops the move.
    model.setSelectedDuplicatePaths(PathSet { copy });
    model.trashSelectedDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    EXPECT_TRUE(QFileInfo::exists(copy));
    // A batch that moved nothing leaves no entry in the journal.
    EXPECT_TRUE(model.journalEntries().empty());
}

TEST_F(AppModelCleanup, DamagedJournalIsNeverOverwrittenByAMove)
{
    // Written before the model is made, so that the model meets the broken text in its first read.
    const QString journal
        = writeFile(QStringLiteral("Library/Application Support/Tavio/journal.json"), "{ broken");
    const QByteArray damaged = readBytes(journal);
    AppModel &model = makeModel();
    const ResidueItem item = cacheResidue(QStringLiteral("com.example.item"));
    model.setResidues({ item });
    model.setSelectedResiduePaths(PathSet { item.id() });

    model.trashSelectedResidues();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_TRUE(model.alert());
    // The outcome replaces the journal alert of the reload.
    EXPECT_EQ(model.alert()->title, QStringLiteral("Остатки перемещены в Корзину"));
    // The leftover does reach the Trash, but no entry is recorded for it: adding one would mean
    // replacing a file whose content could not be read.
    EXPECT_TRUE(model.journalEntries().empty());
    // Byte for byte the same as before the move, so whatever could still be recovered by hand is
    // there.
    EXPECT_EQ(readBytes(journal), damaged);
}

TEST_F(AppModelCleanup, UnreadableJournalOnReloadKeepsTheListAndAlerts)
{
    AppModel &model = makeModel();
    const ResidueItem item = cacheResidue(QStringLiteral("com.example.item"));
    model.setResidues({ item });
    model.setSelectedResiduePaths(PathSet { item.id() });
    model.trashSelectedResidues();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_EQ(model.journalEntries().size(), 1u);

    // A file of zero bytes counts as unreadable, not as a journal without entries. Otherwise the
    // reload would silently empty the list.
    writeFile(QStringLiteral("Library/Application Support/Tavio/journal.json"), "");
    // Clears the alert left by the move, so the one found below can only come from the reload.
    model.setAlert(std::nullopt);
    model.reloadJournal();
    EXPECT_TRUE(model.isReadingJournal());
    ASSERT_TRUE(waitFor([&] { return !model.isReadingJournal(); }));
    // The entry read earlier stays in the model although the file no longer holds it.
    EXPECT_EQ(model.journalEntries().size(), 1u);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Журнал недоступен"));
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("Не удалось прочитать журнал: ")));
}

TEST_F(AppModelCleanup, ClosingDuringAMoveWaitsForTheBatchAndItsJournalEntry)
{
    AppModel &model = makeModel();
    const ResidueItem item = cacheResidue(QStringLiteral("com.example.item"));
    model.setResidues({ item });
    model.setSelectedResiduePaths(PathSet { item.id() });
    // Armed before the move starts; the fake then stops inside this item's move until release() is
    // called.
    m_fileManager->hold(item.path());
    model.trashSelectedResidues();
    // Without this wait the model could be closed before the move has reached the file manager,
    // and the test would not cover a batch in progress.
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));

    // Released from a second thread, because closing the model blocks this one until the batch
    // ends. The release may come just before or during the closing; both must give the same
    // result.
    std::thread releaser([this] { m_fileManager->release(); });
    destroyLastModel();
    // Joined before any check that can leave the test, as destroying a joinable std::thread ends
    // the program.
    releaser.join();
    EXPECT_FALSE(QFileInfo::exists(item.path()));
    // A new model has to take its entries from disk, so this shows that the closed one had written
    // the batch down.
    AppModel &again = makeModel();
    EXPECT_EQ(again.journalEntries().size(), 1u);
}

namespace {

// "café" with one precomposed character and with "e" + a combining accent: two names on Linux.
const QString kComposed = QStringLiteral("com.caf\u00e9.one");
// In UTF-8 the first form holds C3 A9 and this one 65 CC 81. They look alike and are equal after
// Unicode normalisation, yet QString compares code units and the file system compares bytes, so
// both keep them apart.
const QString kDecomposed = QStringLiteral("com.cafe\u0301.one");

} // namespace

TEST_F(AppModelCleanup, CanonicalTwinLeftoversAreTickedMovedAndCountedApart)
{
    AppModel &model = makeModel();
    const ResidueItem composed = cacheResidue(kComposed);
    const ResidueItem decomposed = cacheResidue(kDecomposed);
    model.setResidues({ composed, decomposed });

    // Only one ticked: the other stays on disk and in the list.
    model.setSelectedResiduePaths(PathSet { composed.id() });
    // One tick selects one item. Comparing normalised paths would give two here.
    EXPECT_EQ(model.selectedResidues().size(), 1u);
    model.trashSelectedResidues();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_EQ(model.residues().size(), 1u);
    EXPECT_EQ(model.residues()[0].id(), decomposed.id());
    EXPECT_TRUE(QFileInfo::exists(decomposed.path()));
    EXPECT_FALSE(QFileInfo::exists(composed.path()));

    // Both ticked: both move and the report counts two.
    const ResidueItem again = cacheResidue(kComposed);
    // The composed folder is created anew because the first one is in the Trash, so this name is
    // moved there a second time.
    model.setResidues({ again, decomposed });
    model.setSelectedResiduePaths(PathSet { again.id(), decomposed.id() });
    model.trashSelectedResidues();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    EXPECT_TRUE(model.residues().empty());
    EXPECT_TRUE(model.selectedResiduePaths().isEmpty());
    ASSERT_TRUE(model.alert());
    // Two objects, not one: a report that counted normalised names would merge the twins.
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("В Корзину перемещено: 2 объекта")))
        << model.alert()->message.toStdString();
}

TEST_F(AppModelCleanup, ACanonicalTwinOfTheKeptCopyIsAnExtraCopy)
{
    const QString folder = makeFolder(QStringLiteral("Dups"));
    for (const QString &name : { kComposed, kDecomposed })
        writeFile(QStringLiteral("Dups/") + name, QByteArray(1048576, 't'));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { folder });
    AppModel &model = makeModel();
    model.scanDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
    // Equal content puts both names into one group. Had the search merged them into one path,
    // there would be no pair and no group.
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    const CleanCore::DuplicateGroup group = model.duplicateGroups()[0];
    ASSERT_EQ(group.files().size(), 2u);
    const QString keep = model.keepPath(group);
    const QString extra = otherCopy(group, keep).id();
    // The search ticks the extra copy by itself. With one extra copy in the group and that one
    // ticked, the group's state is fully on.
    EXPECT_EQ(model.selectedDuplicatePaths(), PathSet { extra });
    EXPECT_EQ(model.duplicateSelectionState(group), SelectionState::on);

    model.trashSelectedDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    EXPECT_TRUE(model.duplicateGroups().empty());
    // The kept file and the extra one differ by normalisation alone, so a move that mixed them up
    // would show in these two checks.
    EXPECT_TRUE(QFileInfo::exists(keep));
    EXPECT_FALSE(QFileInfo::exists(extra));
    ASSERT_TRUE(model.alert());
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("В Корзину перемещено: 1 объект")))
        << model.alert()->message.toStdString();
}

// A large journal takes seconds to read: at start-up and on a reload the window thread only asks, and
// the entries land with a later turn of its event loop.
TEST_F(AppModelCleanup, JournalReadsLandLaterAndTheWindowThreadOnlyAsks)
{
    AppModel &first = makeModel();
    // Filled after the first move only, so it holds a valid journal with one entry, while the file
    // on disk goes on to hold two.
    QByteArray one;
    for (const char *name : { "com.example.one", "com.example.two" }) {
        const ResidueItem item = cacheResidue(QString::fromLatin1(name));
        first.setResidues({ item });
        first.setSelectedResiduePaths(PathSet { item.id() });
        first.trashSelectedResidues();
        ASSERT_TRUE(waitFor([&] { return !first.isTrashing(); }));
        if (one.isEmpty())
            one = readBytes(first.journalFilePath());
    }
    ASSERT_EQ(first.journalEntries().size(), 2u);

    // Start-up: the model exists before its journal is read.
    auto model = std::make_unique<AppModel>(environment());
    // No event loop has run since the constructor, so the read cannot have landed yet. The model
    // is built directly because the closing test expects a model from makeModel to have its
    // entries without a wait.
    EXPECT_TRUE(model->isReadingJournal());
    EXPECT_TRUE(model->journalEntries().empty());
    ASSERT_TRUE(waitFor([&] { return !model->isReadingJournal(); }));
    EXPECT_EQ(model->journalEntries().size(), 2u);

    // Reload: the former entries stay until the new read lands.
    writeFile(QStringLiteral("Library/Application Support/Tavio/journal.json"), one);
    model->reloadJournal();
    EXPECT_TRUE(model->isReadingJournal());
    // The file already holds one entry, but the model still shows the former two. An empty list
    // here would make the journal flicker on a reload.
    EXPECT_EQ(model->journalEntries().size(), 2u);
    ASSERT_TRUE(waitFor([&] { return !model->isReadingJournal(); }));
    // Going from two entries to one proves that the new content was taken over.
    EXPECT_EQ(model->journalEntries().size(), 1u);
}

// A read of the journal that began before a move and lands after the move's own read must not put back
// the journal as it was, hiding the batch just moved.
TEST_F(AppModelCleanup, AnOlderJournalReadLandingLateLeavesTheNewerOne)
{
    // Holds back the one read it is armed for, once that read has read the file.
    std::mutex mutex;
    // These variables are shared by the test thread and the thread that reads the journal, always
    // under the mutex. The hook refers to them, so the model must be gone before they are.
    std::condition_variable changed;
    bool armed = false;
    bool held = false;
    bool released = false;
    AppModelEnvironment gated = environment();
    // Called after a journal read. The exchange disarms the hook at the first call after arming,
    // so that read stops here and the move's own later read passes through. Waiting gives up the
    // mutex, which lets that later call take it.
    gated.afterJournalRead = [&] {
        std::unique_lock lock(mutex);
        if (!std::exchange(armed, false))
            return;
        held = true;
        changed.notify_all();
        changed.wait(lock, [&] { return released; });
    };
    // Made while the hook is not armed, so the read at start-up is not held.
    AppModel &model = makeModel(std::move(gated));
    {
        const std::lock_guard lock(mutex);
        armed = true;
    }
    model.reloadJournal();
    {
        std::unique_lock lock(mutex);
        // Waits on the condition variable and not in waitFor: once the reading thread reports in,
        // its result is known to predate the move. The predicate covers a notification sent before
        // this wait began.
        changed.wait(lock, [&] { return held; });
    }

    // The reload has read the empty journal; a move now writes and reads its entry.
    const ResidueItem item = cacheResidue(QStringLiteral("com.example.late"));
    model.setResidues({ item });
    model.setSelectedResiduePaths(PathSet { item.id() });
    model.trashSelectedResidues();
    // The move has to finish while the older read is still held; the two must not wait for each
    // other.
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_EQ(model.journalEntries().size(), 1u);

    {
        const std::lock_guard lock(mutex);
        released = true;
    }
    changed.notify_all();
    ASSERT_TRUE(waitFor([&] { return !model.isReadingJournal(); }));
    // The held read saw no entries. Were it taken over on landing, the count would fall from one
    // to zero.
    EXPECT_EQ(model.journalEntries().size(), 1u);
    // Destroyed here and not by the fixture later, because the hook refers to local variables of
    // this test.
    destroyLastModel();
}

TEST_F(AppModelCleanup, TheRunningApplicationsHandedInMarkTheScanAndStopTheMove)
{
    const QString path = makeApp(QStringLiteral("Busy"), QStringLiteral("com.example.busy"));
    makeApp(QStringLiteral("Idle"), QStringLiteral("com.example.idle"));
    AppModelEnvironment running = environment();
    // The entry carries an identifier and no other value, so the model has to recognise the
    // running application by its identifier.
    running.runningApplications = std::make_shared<TestSupport::FakeRunningApplications>(
        std::vector<CleanCore::RunningApplication> { { std::nullopt, QStringLiteral("com.example.busy") } });
    AppModel &model = makeModel(std::move(running));

    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    ASSERT_EQ(model.apps().size(), 2u);
    // The checks by position rely on Busy being listed before Idle.
    EXPECT_EQ(model.apps()[0].name(), QStringLiteral("Busy"));
    EXPECT_TRUE(model.apps()[0].isRunning());
    EXPECT_FALSE(model.apps()[1].isRunning());

    // The running application can be ticked; it is the move that refuses it.
    model.setSelectedAppPaths(PathSet { model.apps()[0].id() });
    model.trashSelectedApps();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_TRUE(model.alert()->message.contains(
        QStringLiteral("Приложение запущено. Завершите его и повторите очистку.")))
        << model.alert()->message.toStdString();
    // The refusal leaves both the bundle on disk and the list in the model as they were.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(model.apps().size(), 2u);
}

namespace {

// A name that is not UTF-8 beside its lossy reading (U+FFFD for each bad byte), which is a valid name of
// another item: whatever the model lists, ticks, moves, records and puts back is the item with those bytes.
struct ByteName {
    // The label names the test instance and appears in output, where the raw bytes would be
    // unreadable; the bytes go into the file names.
    const char *label;
    QByteArray bytes;
};

// Each entry breaks UTF-8 in another way: a byte that never occurs in it, a lead byte without its
// continuation, and overlong forms in two and three bytes. A lossy reading turns FF into EF BF BD.
const ByteName kByteNames[] = {
    { "xFF", QByteArray("\xFF") },
    { "loneC3", QByteArray("\xC3") },
    { "overlong2", QByteArray("\xC0\xAF") },
    { "overlong3", QByteArray("\xE0\x80\xAF") },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ByteName. Without it the value would be printed as a raw dump.
void PrintTo(const ByteName &name, std::ostream *os)
{
    *os << name.label;
}

// Comparisons are made on these bytes, so a check does not depend on how a QString carries a byte
// that is not UTF-8.
QByteArray bytesOf(const QString &path)
{
    return CleanCore::PathBytes::encoded(path);
}

// Takes a copy and sorts it, since the tests do not rely on the order in which a scan lists the
// two twins.
QList<QByteArray> sorted(QList<QByteArray> paths)
{
    std::sort(paths.begin(), paths.end());
    return paths;
}

class AppModelByteNames : public AppModelCleanup, public ::testing::WithParamInterface<ByteName> {
protected:
    // Undoes the model's only journal entry and waits for it.
    void undoTheBatch(AppModel &model, const QByteArray &original)
    {
        // A failing ASSERT leaves this method only, not the calling test, so the checks after the
        // call still run.
        ASSERT_EQ(model.journalEntries().size(), 1u);
        const CleanCore::JournalEntry entry = model.journalEntries()[0];
        ASSERT_EQ(entry.items().size(), 1u);
        // The journal must have recorded the exact bytes. A lossy path would name the sibling, and
        // undo would then aim at the wrong place.
        EXPECT_EQ(bytesOf(entry.items()[0].originalPath()), original);
        model.undoEntry(entry);
        ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
        ASSERT_TRUE(model.alert());
        EXPECT_EQ(model.alert()->title, QStringLiteral("Возвращено: 1 объект"))
            << model.alert()->message.toStdString();
        // An empty folder shows that the item was moved out of the Trash and not copied.
        EXPECT_TRUE(QDir(homePath(QStringLiteral(".local/share/Trash/files"))).isEmpty());
    }
};

} // namespace

TEST_P(AppModelByteNames, TheLeftoverMovedAndPutBackIsTheOneTicked)
{
    const QByteArray caches = bytesOf(makeFolder(QStringLiteral("Library/Caches")));
    const QByteArray victimName = "com.victim.app" + GetParam().bytes;
    // The sibling bears the name a lossy reading of the victim's name would give. If any step took
    // that detour, it would hit this existing folder and the checks below would notice.
    const QByteArray siblingName = "com.victim.app" + lossyOf(GetParam().bytes);
    ASSERT_TRUE(writeRaw(caches + '/' + victimName + "/data", "victim"));
    ASSERT_TRUE(writeRaw(caches + '/' + siblingName + "/data", "sibling"));
    // Name and path are both decoded from the raw bytes, as the model works with QString; encoding
    // the path again must give back the same bytes.
    const auto residue = [&](const QByteArray &name) {
        const QString text = CleanCore::PathBytes::decoded(name);
        return ResidueItem(text, ResidueKind::caches, CleanCore::PathBytes::decoded(caches + '/' + name),
            4096, std::nullopt, ResidueConfidence::bundleIdentifier, text, text, QStringLiteral("Owner"));
    };
    const ResidueItem victim = residue(victimName);
    const ResidueItem sibling = residue(siblingName);
    // The precondition of the whole test: with equal ids, one tick would stand for both folders.
    ASSERT_NE(victim.id(), sibling.id());

    AppModel &model = makeModel();
    model.setResidues({ victim, sibling });
    model.setSelectedResiduePaths(PathSet { victim.id() });
    ASSERT_EQ(model.selectedResidues().size(), 1u);
    model.trashSelectedResidues();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("В Корзину перемещено: 1 объект")))
        << model.alert()->message.toStdString();
    // readRaw answers "<missing>" when there is no file. The differing contents, "victim" and
    // "sibling", show which of the two folders was taken.
    EXPECT_EQ(readRaw(caches + '/' + victimName + "/data"), QByteArray("<missing>"));
    EXPECT_EQ(readRaw(caches + '/' + siblingName + "/data"), QByteArray("sibling"));
    ASSERT_EQ(model.residues().size(), 1u);
    EXPECT_EQ(model.residues()[0].id(), sibling.id());

    undoTheBatch(model, caches + '/' + victimName);
    EXPECT_EQ(readRaw(caches + '/' + victimName + "/data"), QByteArray("victim"));
    EXPECT_EQ(readRaw(caches + '/' + siblingName + "/data"), QByteArray("sibling"));
}

TEST_P(AppModelByteNames, TheApplicationListedMovedAndPutBackIsTheOneTicked)
{
    const QByteArray applications = bytesOf(makeFolder(QStringLiteral("Applications")));
    const auto bundle = [&](const QByteArray &name) { return applications + "/Victim" + name + ".app"; };
    const QByteArray victim = bundle(GetParam().bytes);
    const QByteArray sibling = bundle(lossyOf(GetParam().bytes));
    // Both bundles get the same identifier and the same property list, so the path is the one
    // thing that tells them apart.
    for (const QByteArray &path : { victim, sibling }) {
        ASSERT_TRUE(writeRaw(path + "/Contents/Info.plist",
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            "<key>CFBundleIdentifier</key><string>org.example.victim</string></dict></plist>\n"));
    }

    AppModel &model = makeModel();
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    QList<QByteArray> listed;
    for (const CleanCore::InstalledApp &app : model.apps())
        listed.append(bytesOf(app.path()));
    // The scan itself must list both bundles with their exact bytes; a lossy scan would list the
    // sibling's path twice.
    ASSERT_EQ(sorted(listed), sorted({ victim, sibling }));

    model.setSelectedAppPaths(PathSet { CleanCore::PathBytes::decoded(victim) });
    ASSERT_EQ(model.selectedApps().size(), 1u);
    model.trashSelectedApps();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    EXPECT_EQ(readRaw(victim + "/Contents/Info.plist"), QByteArray("<missing>"));
    // Only presence is checked, because the two files have equal content and could not show a
    // mix-up.
    EXPECT_NE(readRaw(sibling + "/Contents/Info.plist"), QByteArray("<missing>"));
    ASSERT_EQ(model.apps().size(), 1u);
    EXPECT_EQ(bytesOf(model.apps()[0].path()), sibling);

    undoTheBatch(model, victim);
    EXPECT_NE(readRaw(victim + "/Contents/Info.plist"), QByteArray("<missing>"));
}

TEST_P(AppModelByteNames, TheDuplicateMovedAndPutBackIsTheExtraCopyShown)
{
    const QString folder = makeFolder(QStringLiteral("Dups"));
    const QByteArray content(1048576, 'b');
    const QByteArray victim = bytesOf(folder) + "/copy" + GetParam().bytes;
    const QByteArray sibling = bytesOf(folder) + "/copy" + lossyOf(GetParam().bytes);
    ASSERT_TRUE(writeRaw(victim, content) && writeRaw(sibling, content));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { folder });

    AppModel &model = makeModel();
    model.scanDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    const CleanCore::DuplicateGroup group = model.duplicateGroups()[0];
    QList<QByteArray> listed;
    for (const CleanCore::DuplicateFile &file : group.files())
        listed.append(bytesOf(file.path()));
    ASSERT_EQ(sorted(listed), sorted({ victim, sibling }));

    // Either twin may be the kept one, so the checks follow the model's choice and do not assume
    // the victim is moved.
    const QString keep = model.keepPath(group);
    const QString extra = otherCopy(group, keep).id();
    ASSERT_NE(keep, extra);
    EXPECT_EQ(model.selectedDuplicatePaths(), PathSet { extra });
    model.trashSelectedDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("В Корзину перемещено: 1 объект")))
        << model.alert()->message.toStdString();
    EXPECT_EQ(readRaw(bytesOf(extra)), QByteArray("<missing>"));
    EXPECT_EQ(readRaw(bytesOf(keep)), content);

    undoTheBatch(model, bytesOf(extra));
    // Whichever copy was moved, both must be back under their own bytes after the undo.
    EXPECT_EQ(readRaw(victim), content);
    EXPECT_EQ(readRaw(sibling), content);
}

// The label becomes the suffix of the test name, for instance "xFF". GoogleTest wants these
// suffixes unique and free of special characters, so a new entry needs a label of that kind. Three
// tests with four names give twelve runs.
INSTANTIATE_TEST_SUITE_P(Names, AppModelByteNames, ::testing::ValuesIn(kByteNames),
    [](const auto &param) { return std::string(param.param.label); });
