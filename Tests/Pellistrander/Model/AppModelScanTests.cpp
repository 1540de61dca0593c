/*
 * Drives the scan of installed applications and their leftovers against files made in the
 * fixture's home folder. The scan runs in the background: the call returns at once, applications
 * arrive first, leftovers second, and clearing the stage ends it. Tests wait for the busy flag to
 * drop, or hold the file manager at a chosen folder to look at the model in mid-scan. A damaged
 * journal is reported through the same path, once the scan has ended.
 */
#include <AppModelFixture.h>

#include <QSignalSpy>

using namespace ModelTesting;
using namespace Pellistrander;

namespace {

using AppModelScan = AppModelTest;

const QString kScanningApps = QStringLiteral("Сканирую приложения…");
const QString kCheckingLeftovers = QStringLiteral("Проверяю остатки…");

} // namespace

TEST_F(AppModelScan, ApplicationsArriveFirstThenLeftoversEndTheScan)
{
    const QString alpha = makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    // Dropping the last path section leaves the cache folder, because the leftover is reported as
    // the folder and not as the file inside.
    const QString cache
        = writeFile(QStringLiteral("Library/Caches/com.example.alpha/data.bin"), QByteArray(8192, 'c'))
              .section('/', 0, -2);
    AppModel &model = makeModel();
    // Old picks and an old warning are planted so that the checks after the call can show they
    // were cleared.
    model.setSelectedAppPaths(PathSet { QStringLiteral("/old/pick.app") });
    model.setSelectedResiduePaths(PathSet { QStringLiteral("/old/pick") });
    model.setAppWarnings({ QStringLiteral("старое предупреждение") });

    // The handlers write into this local list in the order the signals come, so the one list shows
    // how stages and results interleave.
    QStringList events;
    QObject::connect(&model, &AppModel::installedScanStageChanged, &model,
        [&] { events.append(QStringLiteral("stage:") + model.installedScanStage()); });
    QObject::connect(&model, &AppModel::appsChanged, &model, [&] { events.append(QStringLiteral("apps")); });
    QObject::connect(
        &model, &AppModel::residuesChanged, &model, [&] { events.append(QStringLiteral("residues")); });

    model.scanInstalled();
    // These checks run before any waiting, so they show what the call itself does: it sets the
    // busy flag and drops ticks and warnings without waiting for results.
    EXPECT_TRUE(model.isScanningInstalled());
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    EXPECT_TRUE(model.selectedResiduePaths().isEmpty());
    EXPECT_TRUE(model.appWarnings().isEmpty());
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));

    // Each result is published before the next stage is announced. The last "stage:" has no text,
    // as the stage is emptied when the scan ends.
    EXPECT_EQ(events,
        (QStringList {
            "stage:" + kScanningApps, "apps", "stage:" + kCheckingLeftovers, "residues", "stage:" }));
    ASSERT_EQ(model.apps().size(), 1u);
    EXPECT_EQ(model.apps()[0].path(), alpha);
    EXPECT_TRUE(model.appsScannedAt());
    EXPECT_TRUE(model.residuesScannedAt());
    ASSERT_EQ(model.strongResidues().size(), 1u);
    EXPECT_EQ(model.strongResidues()[0].path(), cache);
    EXPECT_GT(model.appsTotalSize(), 0);
    EXPECT_FALSE(model.alert());
}

TEST_F(AppModelScan, PreviousListsStayWhileANewScanRunsAndASecondCallDoesNothing)
{
    makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    AppModel &model = makeModel();
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    ASSERT_EQ(model.apps().size(), 1u);
    model.setSelectedAppPaths(PathSet { model.apps()[0].id() });

    // The hold must be set before the scan starts; it stops the worker at the Applications folder,
    // so the state below can be read without a race.
    m_fileManager->hold(homePath(QStringLiteral("Applications")));
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    // The old list stays visible until new results replace it, but the ticks are gone already.
    EXPECT_EQ(model.apps().size(), 1u);
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    EXPECT_EQ(model.installedScanStage(), kScanningApps);

    // Created after the scan began, so the spies see only what the two extra calls do, which must
    // be nothing.
    QSignalSpy stage(&model, &AppModel::installedScanStageChanged);
    QSignalSpy warnings(&model, &AppModel::appWarningsChanged);
    model.scanInstalled();
    model.startInitialScanIfNeeded();
    EXPECT_EQ(stage.count(), 0);
    EXPECT_EQ(warnings.count(), 0);

    // Without the release the scan could not finish and the wait below would time out.
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    EXPECT_EQ(model.installedScanStage(), QString());
}

TEST_F(AppModelScan, NoApplicationsStillScansLeftovers)
{
    // The leftover belongs to an application that is not installed, so the home has something to
    // scan but no applications.
    writeFile(QStringLiteral("Library/Caches/com.example.gone/data.bin"), QByteArray(4096, 'x'));
    AppModel &model = makeModel();
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    EXPECT_TRUE(model.apps().empty());
    EXPECT_TRUE(model.appsScannedAt());
    EXPECT_TRUE(model.residuesScannedAt());
    EXPECT_EQ(model.appsTotalSize(), 0);
}

TEST_F(AppModelScan, DamagedJournalIsShownOnceAfterTheFirstScanAndNeverOverwritten)
{
    // The JSON is cut off in the middle of an object, so it cannot be parsed. Its bytes are kept
    // to compare after two scans.
    const QString journal
        = writeFile(QStringLiteral("Library/Application Support/Tavio/journal.json"), "[{\"id\": ");
    const QByteArray damaged = readBytes(journal);

    AppModel &model = makeModel();
    EXPECT_EQ(model.journalFilePath(), journal);
    // The damaged journal reads as empty, and no alert appears until a scan has ended.
    EXPECT_TRUE(model.journalEntries().empty());
    EXPECT_FALSE(model.alert());

    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Журнал недоступен"));
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("Не удалось прочитать журнал операций: ")));
    EXPECT_GT(model.alert()->message.size(), QStringLiteral("Не удалось прочитать журнал операций: ").size());

    // The alert is cleared first, so a second report of the same error would be noticed.
    model.setAlert(std::nullopt);
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(readBytes(journal), damaged);
}

TEST_F(AppModelScan, JournalErrorWaitsForTheLeftoversAndReplacesTheAlertOnScreen)
{
    writeFile(QStringLiteral("Library/Application Support/Tavio/journal.json"), "not json");
    makeFolder(QStringLiteral("Library/Caches"));
    AppModel &model = makeModel();

    // This folder is held because the leftovers search reaches it after the applications are in,
    // which stops the scan between its two halves.
    m_fileManager->hold(homePath(QStringLiteral("Library")));
    model.scanInstalled();
    ASSERT_TRUE(waitFor([&] { return model.installedScanStage() == kCheckingLeftovers; }));
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    // The applications are in, the leftovers are not: the scan has not ended yet.
    EXPECT_TRUE(model.appsScannedAt());
    EXPECT_FALSE(model.alert());

    // Another alert is put on screen before the scan ends, to show that the journal error takes
    // its place instead of being lost.
    model.setAlert(AppAlert::make(QStringLiteral("Другое"), QStringLiteral("Сообщение")));
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Журнал недоступен"));
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("Не удалось прочитать журнал операций: ")));
}

TEST_F(AppModelScan, HandBacksToADestroyedModelAreDropped)
{
    makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    makeFolder(QStringLiteral("Downloads"));
    AppModel &model = makeModel();
    model.scanInstalled();
    model.startFolderAccessCheck();
    model.scanDuplicates();
    // From here on the model reference is dangling, so nothing below may use it. Three background
    // jobs were started just before.
    destroyLastModel();
    // The workers run to their end; their results find nobody and nothing breaks.
    ASSERT_TRUE(waitFor([&] { return m_fileManager.use_count() == 1; }));
    // Runs the events the workers queued for the destroyed model, which is when a late hand-back
    // would do harm.
    QCoreApplication::processEvents();
}
