/*
 * Exercises the duplicate search of AppModel: which folders may join the list, how the list is
 * stored, and what a search does to results, ticks and flags when it finishes, stops, fails or is
 * overtaken. A search runs on a worker thread and hands its progress and ending back through the
 * event queue, so the tests pump events with waitFor and check the model between steps. The
 * controlled file manager can hold a worker inside a folder or make it throw, which fixes the
 * timing of otherwise racy moments. Settings are written before the model is made, because it
 * takes its folder list from them at that point.
 */
#include <AppModelFixture.h>
#include <FakeFileManager.h>
#include <TableCases.h>

#include <PathSafety.h>

#include <QSignalSpy>

#include <chrono>
#include <thread>

using namespace ModelTesting;
using namespace Pellistrander;
using CleanCore::PathSafety::canonical;

namespace {

using AppModelDuplicateSearch = AppModelTest;

// Builds a file body of 1 MiB plus a few bytes, so files land at or just above a 1 MB minimum
// size. Different extras give different lengths: content('b', 7) has 1048583 bytes and cannot
// match content('c', 9) even by size.
QByteArray content(char fill, int extra = 0)
{
    return QByteArray(1048576 + extra, fill);
}

} // namespace

namespace {

// One refusal: the folders already listed, the folder someone tries to add, and the alert expected
// in return. Paths stay symbolic because the home folder is known only once the fixture is
// running.
struct FolderCase {
    const char *name;
    QStringList listed; // relative to the home folder; "~" is the home folder itself
    QString added; // relative, "~", or absolute when it begins with "/"
    QString title;
    QString message;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// FolderCase; otherwise a failing case would print as raw bytes.
void PrintTo(const FolderCase &folderCase, std::ostream *os)
{
    CaseFields(os, folderCase.name)
        .field("listed", folderCase.listed)
        .field("added", folderCase.added)
        .field("title", folderCase.title)
        .field("message", folderCase.message);
}

class AddFolder : public AppModelTest, public ::testing::WithParamInterface<FolderCase> {
protected:
    // Turns the notation of the table into a real path: "~" becomes the home folder, "/etc" stays
    // as it is, and "Music" becomes a path below the home folder.
    QString resolve(const QString &text) const
    {
        if (text == QLatin1String("~"))
            return home();
        return text.startsWith('/') ? text : homePath(text);
    }
};

// The "~" in this text is what the alert shows for a listed home folder, not a placeholder that
// the test replaces.
const QString kNested
    = QStringLiteral("Папка уже входит в выбранную область: ~. Вложенную папку добавлять не нужно.");
const QString kProtected = QStringLiteral("Выберите папку с пользовательскими файлами: «Загрузки», "
                                          "«Документы» или другую личную папку. Системные и "
                                          "программные каталоги не сканируются.");

} // namespace

// A refusal must show its alert and leave both copies of the list alone: the one in the model and
// the one in the settings.
TEST_P(AddFolder, RefusalsLeaveTheListAsItWas)
{
    // The same tree is made for every case: two folders, a plain file and a link to Music. A case
    // such as "Missing" relies on its name being absent from this tree.
    makeFolder(QStringLiteral("Downloads"));
    makeFolder(QStringLiteral("Music"));
    writeFile(QStringLiteral("notes.txt"), "text");
    QFile::link(homePath(QStringLiteral("Music")), homePath(QStringLiteral("MusicLink")));
    QStringList listed;
    for (const QString &text : GetParam().listed)
        listed.append(resolve(text));
    // An empty list is stored too. That differs from having no setting, in which case the model
    // would offer the standard folders it finds and the starting list would not match.
    writeSetting(QStringLiteral("duplicateFolders"), listed);

    AppModel &model = makeModel();
    // Guards the rest of the test: if the stored list were altered on loading, the later
    // comparisons would say nothing about the refusal.
    ASSERT_EQ(model.duplicateFolders(), listed);
    model.addDuplicateFolder(resolve(GetParam().added));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, GetParam().title);
    EXPECT_EQ(model.alert()->message, GetParam().message);
    EXPECT_EQ(model.duplicateFolders(), listed);
    EXPECT_EQ(readSetting(QStringLiteral("duplicateFolders")).toStringList(), listed);
}

// The first three cases are refused because of what is listed, and a link counts as the folder it
// points to. The system cases use an empty list, so only the path itself can be the reason. A
// plain file and a missing path share one alert.
INSTANTIATE_TEST_SUITE_P(DuplicateSearch, AddFolder,
    ::testing::Values(FolderCase { "InsideTheHome", { "~" }, "Downloads", "Папка уже в поиске", kNested },
        FolderCase { "SameFolder", { "Music" }, "Music", "Папка уже в поиске", "Эта папка уже добавлена." },
        FolderCase { "LinkToAListedFolder", { "Music" }, "MusicLink", "Папка уже в поиске",
            "Эта папка уже добавлена." },
        FolderCase { "SystemFolder", {}, "/usr/share", "Системная папка защищена", kProtected },
        FolderCase { "LinuxEtc", {}, "/etc", "Системная папка защищена", kProtected },
        FolderCase { "LinuxVarLib", {}, "/var/lib", "Системная папка защищена", kProtected },
        FolderCase { "LinuxBoot", {}, "/boot", "Системная папка защищена", kProtected },
        FolderCase { "LinuxLib", {}, "/lib", "Системная папка защищена", kProtected },
        FolderCase { "LinuxDev", {}, "/dev", "Системная папка защищена", kProtected },
        FolderCase { "LinuxProc", {}, "/proc/self", "Системная папка защищена", kProtected },
        FolderCase { "LinuxSys", {}, "/sys", "Системная папка защищена", kProtected },
        FolderCase { "LinuxRun", {}, "/run", "Системная папка защищена", kProtected },
        FolderCase { "AFile", {}, "notes.txt", "Папка недоступна", "Не удалось открыть выбранную папку." },
        FolderCase { "Missing", {}, "Nowhere", "Папка недоступна", "Не удалось открыть выбранную папку." }),
    CaseName());

// The folders are really created, while the fake gives different answers about two of them. The
// outcome therefore shows that the model asks the file manager it was given and does not look at
// the disk by itself.
TEST_F(AppModelDuplicateSearch, FoldersAreJudgedByTheFileManagerHandedIn)
{
    const QString downloads = makeFolder(QStringLiteral("Downloads"));
    const QString music = makeFolder(QStringLiteral("Music"));
    const QString extra = makeFolder(QStringLiteral("Extra"));
    auto files = std::make_shared<CleanCore::Testing::FakeFileManager>();
    // The answers are registered under canonical paths, the form in which the model also lists the
    // folders.
    files->setExists(canonical(music), false);
    files->setExists(canonical(extra), true, false);
    // Only the file manager is exchanged; the rest of the fixture's environment stays, so the
    // model still uses the test's home folder.
    AppModelEnvironment judged = environment();
    judged.fileManager = files;
    AppModel &model = makeModel(std::move(judged));

    // Of the standard folders only the one the file manager finds is offered.
    EXPECT_EQ(model.duplicateFolders(), QStringList { canonical(downloads) });
    model.addDuplicateFolder(extra);
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Папка недоступна"));
    EXPECT_EQ(model.duplicateFolders(), QStringList { canonical(downloads) });
}

// Adding the home folder to { downloads, other, music } drops the two folders inside it and
// appends the home folder, giving { other, home }. A folder outside the new parent keeps its
// place.
TEST_F(AppModelDuplicateSearch, AddingAParentReplacesTheFoldersInsideIt)
{
    const QString downloads = makeFolder(QStringLiteral("Downloads"));
    const QString music = makeFolder(QStringLiteral("Music"));
    // This folder is a sibling of the home folder, so the parent added below does not cover it.
    // Cleaning removes the ".." so that the path compares equal to the listed one.
    const QString other = QDir::cleanPath(makeFolder(QStringLiteral("../other")));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { downloads, other, music });
    AppModel &model = makeModel();

    // The trailing "/./" checks that the path is made canonical before it is compared and stored.
    model.addDuplicateFolder(home() + QStringLiteral("/./"));
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.duplicateFolders(), (QStringList { other, canonical(home()) }));
    EXPECT_EQ(readSetting(QStringLiteral("duplicateFolders")).toStringList(), model.duplicateFolders());
}

// Removal compares canonical paths and then stores the list even if nothing matched.
TEST_F(AppModelDuplicateSearch, RemovingGoesByCanonicalPathAndAlwaysWrites)
{
    const QString music = makeFolder(QStringLiteral("Music"));
    QFile::link(music, homePath(QStringLiteral("MusicLink")));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { music });
    AppModel &model = makeModel();

    // Empties the stored list behind the model's back. The model still holds Music, so a write
    // after the fruitless removal becomes visible as Music returning to the settings.
    writeSetting(QStringLiteral("duplicateFolders"), QStringList {});
    model.removeDuplicateFolder(homePath(QStringLiteral("Elsewhere")));
    EXPECT_EQ(model.duplicateFolders(), QStringList { music });
    EXPECT_EQ(readSetting(QStringLiteral("duplicateFolders")).toStringList(), QStringList { music });

    // The link resolves to Music, so naming it removes the listed folder although the two strings
    // differ.
    model.removeDuplicateFolder(homePath(QStringLiteral("MusicLink")));
    EXPECT_TRUE(model.duplicateFolders().isEmpty());
    EXPECT_TRUE(readSetting(QStringLiteral("duplicateFolders")).toStringList().isEmpty());
}

// The link and Music are one folder after resolving, so three entries shrink to two, in order of
// first appearance: Music, then Photos. The minimum size goes from megabytes to bytes: 5 becomes 5
// * 1048576 = 5242880.
TEST_F(AppModelDuplicateSearch, SettingsCanonicaliseFoldersAndDropRepeats)
{
    const QString music = makeFolder(QStringLiteral("Music"));
    QFile::link(music, homePath(QStringLiteral("MusicLink")));
    const QString photos = makeFolder(QStringLiteral("Photos"));
    AppModel &model = makeModel();
    model.setDuplicateFolders({ homePath(QStringLiteral("MusicLink")), photos, music });
    model.setDuplicateMinSizeMB(5);
    model.setDuplicateIncludeHidden(true);
    EXPECT_EQ(model.currentDuplicateSettings(),
        (DuplicateScanSettings { { canonical(music), canonical(photos) }, 5 * 1048576, true }));
}

// Eight files form groups of 2, 3 and 2 plus one file without a partner. One copy per group is
// kept, so 3 keep paths and 1 + 2 + 1 = 4 ticks are expected. Seven files are hashed, since the
// lonely one has a size no other file shares.
TEST_F(AppModelDuplicateSearch, FinishedSearchReplacesResultsKeepChoicesAndTicks)
{
    const QString folder = makeFolder(QStringLiteral("Dups"));
    for (const char *name : { "a1", "a2" })
        writeFile(QStringLiteral("Dups/") + name, content('a'));
    for (const char *name : { "b1", "b2", "b3" })
        writeFile(QStringLiteral("Dups/") + name, content('b', 7));
    for (const char *name : { "c1", "c2" })
        writeFile(QStringLiteral("Dups/sub/") + name, content('c', 9));
    writeFile(QStringLiteral("Dups/lonely"), content('z', 11));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { folder });

    AppModel &model = makeModel();
    // A tick left from earlier, on a path the search will not find. It must disappear when the new
    // results replace the old ones.
    model.setSelectedDuplicatePaths(PathSet { QStringLiteral("/no/longer/found") });
    EXPECT_FALSE(model.duplicateResultsAreStale());
    QStringList titles;
    // Progress is also reset to nothing at the end, and that change emits the signal too, so the
    // value is checked before its title is read.
    QObject::connect(&model, &AppModel::duplicateProgressChanged, &model, [&] {
        if (model.duplicateProgress())
            titles.append(model.duplicateProgress()->title());
    });

    model.scanDuplicates();
    // Checked before any event is processed: the flag and the first progress are set within
    // scanDuplicates itself, not by the worker. There is no fraction yet, because the number of
    // files is unknown while folders are being listed.
    ASSERT_TRUE(model.isScanningDuplicates());
    ASSERT_TRUE(model.duplicateProgress());
    EXPECT_EQ(model.duplicateProgress()->phase(), CleanCore::DuplicateScanPhase::enumerating);
    EXPECT_EQ(model.duplicateProgress()->detail(), QStringLiteral("Просматриваю выбранные папки"));
    EXPECT_FALSE(model.duplicateProgress()->fraction());
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));

    EXPECT_FALSE(model.duplicateProgress());
    EXPECT_EQ(titles.first(), QStringLiteral("Готовлю поиск"));
    EXPECT_EQ(titles.last(), QStringLiteral("Готово"));
    EXPECT_FALSE(model.alert());
    ASSERT_EQ(model.duplicateGroups().size(), 3u);
    EXPECT_EQ(model.duplicateKeepPaths().size(), 3);
    EXPECT_EQ(model.selectedDuplicatePaths().size(), 4);
    EXPECT_FALSE(model.selectedDuplicatePaths().contains(QStringLiteral("/no/longer/found")));
    for (const auto &group : model.duplicateGroups()) {
        // A group counts as fully on when its extra copies are ticked; the keep copy is left out
        // of that judgement and must not be ticked.
        EXPECT_EQ(model.duplicateSelectionState(group), SelectionState::on);
        EXPECT_FALSE(model.selectedDuplicatePaths().contains(model.keepPath(group)));
    }
    EXPECT_EQ(model.lastDuplicateRoots(), QStringList { canonical(folder) });
    EXPECT_EQ(model.lastDuplicateSettings(), model.currentDuplicateSettings());
    ASSERT_TRUE(model.duplicateRunSummary());
    EXPECT_EQ(model.duplicateRunSummary()->scannedFileCount, 8);
    EXPECT_EQ(model.duplicateRunSummary()->hashedFileCount, 7);
    EXPECT_TRUE(model.duplicatesScannedAt());
    EXPECT_EQ(model.duplicateExtraFileCount(), 4);

    // Results are stale while the current settings differ from those of the last search. It is a
    // comparison, not a flag that sticks: going from 1 MB to 5 makes them stale, and returning to
    // 1 makes them current again.
    EXPECT_FALSE(model.duplicateResultsAreStale());
    model.setDuplicateMinSizeMB(5);
    EXPECT_TRUE(model.duplicateResultsAreStale());
    model.setDuplicateMinSizeMB(1);
    EXPECT_FALSE(model.duplicateResultsAreStale());
    model.setDuplicateIncludeHidden(true);
    EXPECT_TRUE(model.duplicateResultsAreStale());
    // Put back first, so that the changed folder list alone accounts for the staleness checked
    // next.
    model.setDuplicateIncludeHidden(false);
    model.setDuplicateFolders({ folder, home() });
    EXPECT_TRUE(model.duplicateResultsAreStale());
}

// Only a search that finishes may replace results. The test takes a snapshot after one good
// search, then lets one search be stopped and another fail, and compares.
TEST_F(AppModelDuplicateSearch, StoppedAndFailedSearchesKeepThePreviousResults)
{
    const QString folder = makeFolder(QStringLiteral("Dups"));
    writeFile(QStringLiteral("Dups/one"), content('a'));
    writeFile(QStringLiteral("Dups/two"), content('a'));
    writeFile(QStringLiteral("Dups/three"), content('a'));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { folder });
    AppModel &model = makeModel();
    model.scanDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    // Copied by value, because the model's own list may change while the keep choice and the ticks
    // are edited.
    const auto group = model.duplicateGroups()[0];
    // Changes the keep choice and one tick by hand, so the snapshots below contain a person's
    // decisions and not just what the search chose.
    model.setDuplicateKeep(group.files()[2], group);
    model.toggleDuplicateFile(group.files()[0], group);
    const auto groups = model.duplicateGroups();
    const auto keeps = model.duplicateKeepPaths();
    const auto ticks = model.selectedDuplicatePaths();
    const auto summary = model.duplicateRunSummary();

    // Stopped: the request alone changes nothing; the ending clears the flags.
    m_fileManager->hold(canonical(folder));
    model.scanDuplicates();
    // Cancelling only after the worker is known to be inside the folder makes sure that a running
    // search is stopped, not one that has already ended.
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    model.cancelDuplicateScan();
    EXPECT_TRUE(model.isScanningDuplicates());
    EXPECT_TRUE(model.duplicateProgress());
    // The held worker can notice the request only once it is released; its ending then reaches the
    // model through the event loop.
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
    EXPECT_FALSE(model.duplicateProgress());
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.duplicateGroups(), groups);
    EXPECT_EQ(model.duplicateKeepPaths(), keeps);
    EXPECT_EQ(model.selectedDuplicatePaths(), ticks);
    EXPECT_EQ(model.duplicateRunSummary(), summary);

    // Failed: a Russian description in the alert, never the exception's own text; the results as they were.
    m_fileManager->throwOnEnumeration(QStringLiteral("disk unplugged"));
    model.scanDuplicates();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Поиск не удался"));
    EXPECT_EQ(model.alert()->message, QStringLiteral("Внутренняя ошибка: непредвиденный сбой программы."));
    EXPECT_FALSE(model.duplicateProgress());
    EXPECT_EQ(model.duplicateGroups(), groups);
    EXPECT_EQ(model.selectedDuplicatePaths(), ticks);

    // Nothing to stop: nothing happens.
    model.cancelDuplicateScan();
    EXPECT_FALSE(model.isScanningDuplicates());
}

namespace {

// Waits, without running the event loop, until the workers started since the baseline have let go of the
// file manager: their reports and endings then wait in the queue, unapplied.
bool workersDone(const std::shared_ptr<ControlledFileManager> &fileManager, long baseline)
{
    // A steady clock keeps the limit of 20 seconds independent of changes to the system time. A
    // worker that hangs gives false instead of blocking the whole run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // A running worker owns a copy of the shared pointer, so the count falls back to the baseline
    // when the workers are gone. The baseline must be read before the search starts, and the
    // pointer is taken by reference so that this call adds no owner of its own.
    while (fileManager.use_count() > baseline) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

// The first search has ended on its thread but its reports are still queued when the second
// begins. The model must recognise them as belonging to an earlier search and ignore them, or they
// would end the second search and show the wrong results.
TEST_F(AppModelDuplicateSearch, AnEarlierSearchsReportsAndEndingLeaveALaterSearchAlone)
{
    const QString first = makeFolder(QStringLiteral("First"));
    const QString second = makeFolder(QStringLiteral("Second"));
    for (const char *name : { "a1", "a2" })
        writeFile(QStringLiteral("First/") + name, content('a'));
    for (const char *name : { "b1", "b2", "b3" })
        writeFile(QStringLiteral("Second/") + name, content('b'));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { first });
    AppModel &model = makeModel();

    // The first search ends on its thread; its progress and result stay queued.
    const long baseline = m_fileManager.use_count();
    model.scanDuplicates();
    ASSERT_TRUE(workersDone(m_fileManager, baseline));

    // A second search starts before the first one's ending is applied (the flag cleared from outside).
    model.setIsScanningDuplicates(false);
    model.setDuplicateFolders({ second });
    // Holding the second search keeps it running while the late reports of the first are
    // delivered; otherwise its own ending could mix with them.
    m_fileManager->hold(canonical(second));
    model.scanDuplicates();
    QStringList titles;
    // Connected after the second search has started, so the list gathers only what arrives through
    // the queue from now on.
    QObject::connect(&model, &AppModel::duplicateProgressChanged, &model, [&] {
        if (model.duplicateProgress())
            titles.append(model.duplicateProgress()->title());
    });
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    // Delivers whatever is still queued for this thread. The second worker is held, so a title
    // that announces the end could only come from the first search.
    QCoreApplication::sendPostedEvents();

    EXPECT_TRUE(model.isScanningDuplicates());
    EXPECT_TRUE(model.duplicateProgress());
    EXPECT_FALSE(titles.contains(QStringLiteral("Готово")));
    EXPECT_TRUE(model.duplicateGroups().empty());
    EXPECT_FALSE(model.lastDuplicateSettings());

    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
    // One group of three files can come only from the second folder, since the first one holds a
    // pair.
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    EXPECT_EQ(model.duplicateGroups()[0].files().size(), 3u);
    EXPECT_EQ(model.lastDuplicateRoots(), QStringList { canonical(second) });
}

// The same overlap as in the test before, but the earlier search ends by cancellation. That ending
// also clears flags, so it too must be tied to its own search.
TEST_F(AppModelDuplicateSearch, AnEarlierSearchsStopLeavesALaterSearchRunning)
{
    const QString first = makeFolder(QStringLiteral("First"));
    const QString second = makeFolder(QStringLiteral("Second"));
    for (const char *name : { "b1", "b2" })
        writeFile(QStringLiteral("Second/") + name, content('b'));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { first });
    AppModel &model = makeModel();

    const long baseline = m_fileManager.use_count();
    // The first folder is empty and would be searched at once; holding it leaves time for the
    // cancellation to arrive.
    m_fileManager->hold(canonical(first));
    model.scanDuplicates();
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    model.cancelDuplicateScan();
    m_fileManager->release();
    // Waits without processing events, so the cancelled ending is still queued when the second
    // search begins.
    ASSERT_TRUE(workersDone(m_fileManager, baseline));

    model.setIsScanningDuplicates(false);
    model.setDuplicateFolders({ second });
    m_fileManager->hold(canonical(second));
    model.scanDuplicates();
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    QCoreApplication::sendPostedEvents();

    // The first search's cancellation is not the second one's ending.
    EXPECT_TRUE(model.isScanningDuplicates());
    EXPECT_TRUE(model.duplicateProgress());

    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates(); }));
    ASSERT_EQ(model.duplicateGroups().size(), 1u);
    EXPECT_EQ(model.lastDuplicateRoots(), QStringList { canonical(second) });
}
