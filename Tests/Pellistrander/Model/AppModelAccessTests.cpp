/*
 * Exercises how the model checks folder access, probes for full disk access, finishes onboarding
 * and opens a settings pane. A test first arranges the fixture's home folder, file manager,
 * settings or opener, then creates the model and starts an operation; for work in the background
 * it waits until the running flag drops before it reads results. Signal spies count the changes,
 * which shows that a repeated or blocked start did nothing. The last two tests use
 * DesktopSettingsOpener itself, with a script put first on PATH in place of xdg-mime.
 */
#include <AppModelFixture.h>

#include "Desktop/DesktopSettingsOpener.h"
#include "TableCases.h"

#include <QSignalSpy>

#include <sys/stat.h>

using namespace ModelTesting;
using namespace Pellistrander;

namespace {

using AppModelAccess = AppModelTest;

// Looks a row up by id. A missing id is recorded as a failure without ending the test, and unknown
// is returned so that the caller can go on.
FolderAccessState stateOf(const AppModel &model, const QString &id)
{
    for (const FolderAccessRow &row : model.folderAccessRows()) {
        if (row.id == id)
            return row.state;
    }
    ADD_FAILURE() << "no row " << id.toStdString();
    return FolderAccessState::unknown;
}

// The full alert text expected when no address opens. It is compared as a whole, so a change of
// wording in the model has to be repeated here.
const QString kManualWay = QStringLiteral("Откройте вручную: «Системные настройки» → «Конфиденциальность и "
                                          "безопасность» → нужный раздел и включите "
                                          "«Тавио».");

} // namespace

TEST_F(AppModelAccess, RowsStartUnknownInTheirOrder)
{
    AppModel &model = makeModel();
    const auto &rows = model.folderAccessRows();
    // Asserted because the rows are indexed below. They are compared as whole values, which pins
    // id, title, path and state together with the order.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
        (FolderAccessRow { "downloads", "Загрузки", homePath("Downloads"), FolderAccessState::unknown }));
    EXPECT_EQ(rows[1],
        (FolderAccessRow { "documents", "Документы", homePath("Documents"), FolderAccessState::unknown }));
    EXPECT_EQ(rows[2],
        (FolderAccessRow { "desktop", "Рабочий стол", homePath("Desktop"), FolderAccessState::unknown }));
    EXPECT_EQ(model.grantedFolderCount(), 0);
    EXPECT_FALSE(model.hasDeniedFolder());
    EXPECT_FALSE(model.folderAccessCheckedAt());
}

TEST_F(AppModelAccess, CheckGivesGrantedDeniedAndMissing)
{
    makeFolder(QStringLiteral("Downloads"));
    makeFolder(QStringLiteral("Documents"));
    // Something exists at this path but it is not a folder, which has to count as missing rather
    // than denied.
    writeFile(QStringLiteral("Desktop"), "a file, not a folder");
    // The refusal comes from the fixture's file manager and not from permission bits, which a test
    // running as root would bypass.
    m_fileManager->denyListing(homePath(QStringLiteral("Documents")));

    AppModel &model = makeModel();
    model.startFolderAccessCheck();
    // The flag must be up as soon as the call returns; otherwise the wait below would end at once
    // and the rows would be read too early.
    EXPECT_TRUE(model.isCheckingAccess());
    ASSERT_TRUE(waitFor([&] { return !model.isCheckingAccess(); }));

    EXPECT_EQ(stateOf(model, "downloads"), FolderAccessState::granted);
    EXPECT_EQ(stateOf(model, "documents"), FolderAccessState::denied);
    EXPECT_EQ(stateOf(model, "desktop"), FolderAccessState::missing);
    EXPECT_EQ(model.grantedFolderCount(), 1);
    EXPECT_TRUE(model.hasDeniedFolder());
    EXPECT_EQ(model.folderAccessCheckedAt(), m_now);
}

TEST_F(AppModelAccess, AbsentFolderIsMissingAndTwoGrantedAreCounted)
{
    makeFolder(QStringLiteral("Downloads"));
    makeFolder(QStringLiteral("Documents"));
    AppModel &model = makeModel();
    model.startFolderAccessCheck();
    ASSERT_TRUE(waitFor([&] { return !model.isCheckingAccess(); }));
    EXPECT_EQ(stateOf(model, "desktop"), FolderAccessState::missing);
    EXPECT_EQ(model.grantedFolderCount(), 2);
    // A missing folder is not a denied one: two granted and one missing leave nothing to complain
    // about.
    EXPECT_FALSE(model.hasDeniedFolder());
}

TEST_F(AppModelAccess, SecondCheckWhileOneRunsIsIgnoredAndTheEndProbesFullDiskAccess)
{
    makeFolder(QStringLiteral("Downloads"));
    // Stops the check at this folder, so the second start is certain to fall into the first one's
    // run.
    m_fileManager->hold(homePath(QStringLiteral("Downloads")));
    AppModel &model = makeModel();
    QSignalSpy checking(&model, &AppModel::isCheckingAccessChanged);
    QSignalSpy probed(&model, &AppModel::fullDiskAccessGrantedChanged);

    model.startFolderAccessCheck();
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    model.startFolderAccessCheck();
    // One change so far, to running; the second start added none. The end of the check brings the
    // count to 2.
    EXPECT_EQ(checking.count(), 1);

    // Written while the check is held and after the model was created, so only a probe at the end
    // of the check can find it. It has to come before release().
    writeFile(QStringLiteral("Library/Application Support/com.apple.TCC/TCC.db"), "db");
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isCheckingAccess(); }));
    EXPECT_EQ(checking.count(), 2);
    EXPECT_EQ(probed.count(), 1);
    EXPECT_TRUE(model.fullDiskAccessGranted());
}

TEST_F(AppModelAccess, FullDiskAccessProbeOpensThePrivacyDatabase)
{
    AppModel &model = makeModel();
    EXPECT_FALSE(model.fullDiskAccessGranted());

    QSignalSpy spy(&model, &AppModel::fullDiskAccessGrantedChanged);
    model.refreshFullDiskAccessStatus();
    // The signal is sent although the value stays false, so a listener learns that the probe has
    // run.
    EXPECT_EQ(spy.count(), 1);
    EXPECT_FALSE(model.fullDiskAccessGranted());

    // An empty file is enough: what counts is that it opens, not what it holds.
    const QString database
        = writeFile(QStringLiteral("Library/Application Support/com.apple.TCC/TCC.db"), QByteArray());
    model.refreshFullDiskAccessStatus();
    EXPECT_TRUE(model.fullDiskAccessGranted());
    // A new model knows the answer without a refresh. The first model is used again below, so the
    // fixture has to keep both alive.
    EXPECT_TRUE(makeModel().fullDiskAccessGranted());

    // A folder in its place does not open as a file, and a FIFO is no database either: asked without
    // waiting for a writer, it answers at once.
    QFile::remove(database);
    QDir().mkpath(database);
    model.refreshFullDiskAccessStatus();
    EXPECT_FALSE(model.fullDiskAccessGranted());
    // The path must be free before the next stage, since mkfifo fails when something already
    // exists there.
    QDir(database).removeRecursively();
    ASSERT_EQ(::mkfifo(QFile::encodeName(database).constData(), 0644), 0);
    model.refreshFullDiskAccessStatus();
    EXPECT_FALSE(model.fullDiskAccessGranted());
}

TEST_F(AppModelAccess, FinishingOnboardingWritesTheFlagOnce)
{
    AppModel &model = makeModel();
    model.setIsOnboardingPresented(true);
    model.finishOnboarding(false);
    EXPECT_TRUE(model.hasCompletedOnboarding());
    EXPECT_FALSE(model.isOnboardingPresented());
    EXPECT_EQ(readSetting(QStringLiteral("hasCompletedOnboarding")), QVariant(true));
    EXPECT_FALSE(model.isScanningInstalled());

    // Already completed: nothing is written the second time.
    writeSetting(QStringLiteral("hasCompletedOnboarding"), false);
    model.setIsOnboardingPresented(true);
    model.finishOnboarding(false);
    EXPECT_FALSE(model.isOnboardingPresented());
    // The false was put into the settings behind the model's back. Had the model written the flag
    // again, true would be read here.
    EXPECT_EQ(readSetting(QStringLiteral("hasCompletedOnboarding")), QVariant(false));
}

TEST_F(AppModelAccess, FinishingOnboardingStartsTheFirstScanOnlyOnce)
{
    AppModel &model = makeModel();
    model.finishOnboarding(true);
    EXPECT_TRUE(model.isScanningInstalled());
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
    ASSERT_TRUE(model.appsScannedAt());

    // Attached after the first scan has ended, so it counts just the later attempts. Neither
    // finishing again nor asking for the initial scan directly may start one once appsScannedAt is
    // set.
    QSignalSpy scanning(&model, &AppModel::isScanningInstalledChanged);
    model.finishOnboarding(true);
    model.startInitialScanIfNeeded();
    EXPECT_EQ(scanning.count(), 0);
}

TEST_F(AppModelAccess, InitialScanDoesNotStartWhileAMoveRunsNorLater)
{
    AppModel &model = makeModel();
    model.setIsTrashing(true);
    model.startInitialScanIfNeeded();
    EXPECT_FALSE(model.isScanningInstalled());
    model.setIsTrashing(false);
    // Gives a start that was merely put off the chance to run. The request made during the move is
    // dropped, not queued.
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isScanningInstalled());
    EXPECT_FALSE(model.appsScannedAt());
}

namespace {

// One run of the pane test. results holds the opener's answers to successive attempts, and
// expectedOpened the addresses it must have been asked for, in that order.
struct PaneCase {
    const char *name;
    bool triesExtension;
    std::vector<bool> results;
    QStringList expectedOpened;
    bool expectsAlert;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PaneCase; elsewhere a failing case would be printed as raw bytes.
void PrintTo(const PaneCase &paneCase, std::ostream *os)
{
    CaseFields(os, paneCase.name)
        .field("triesExtension", paneCase.triesExtension)
        .field("results", paneCase.results)
        .field("expectedOpened", paneCase.expectedOpened)
        .field("expectsAlert", paneCase.expectsAlert);
}

// Both addresses end in the pane name that the test passes to openPrivacyPane; a different name
// there needs different addresses here.
const QString kNewAddress = QStringLiteral(
    "x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles");
const QString kOldAddress
    = QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_AllFiles");

class PrivacyPane : public AppModelTest, public ::testing::WithParamInterface<PaneCase> { };

} // namespace

TEST_P(PrivacyPane, TriesTheAddressesInOrderUntilOneOpens)
{
    // The environment is changed before it is moved into the model, and must not be read after
    // that.
    AppModelEnvironment env = environment();
    env.triesPrivacySecurityExtension = GetParam().triesExtension;
    m_opener->results = GetParam().results;
    AppModel &model = makeModel(std::move(env));

    model.openPrivacyPane(QStringLiteral("Privacy_AllFiles"));
    // Read without waiting, because the fixture's opener answers before openPrivacyPane returns.
    EXPECT_EQ(m_opener->opened, GetParam().expectedOpened);
    if (GetParam().expectsAlert) {
        ASSERT_TRUE(model.alert());
        EXPECT_EQ(model.alert()->title, QStringLiteral("Не удалось открыть настройки"));
        EXPECT_EQ(model.alert()->message, kManualWay);
    } else {
        EXPECT_FALSE(model.alert());
    }
}

// In SecondOpens the new address is refused and the old one opens, so two addresses are recorded
// and no alert appears. With triesExtension false the old address is the sole attempt, and its
// failure leads straight to the alert.
INSTANTIATE_TEST_SUITE_P(Access, PrivacyPane,
    ::testing::Values(PaneCase { "FirstOpens", true, { true }, { kNewAddress }, false },
        PaneCase { "SecondOpens", true, { false, true }, { kNewAddress, kOldAddress }, false },
        PaneCase { "NoneOpens", true, { false, false }, { kNewAddress, kOldAddress }, true },
        PaneCase { "OlderSystemOpens", false, { true }, { kOldAddress }, false },
        PaneCase { "OlderSystemFails", false, { false }, { kOldAddress }, true }),
    CaseName());

TEST_F(AppModelAccess, EachFailedOpeningGivesANewAlert)
{
    AppModel &model = makeModel();
    model.openPrivacyPane(QStringLiteral("Privacy_FilesAndFolders"));
    ASSERT_TRUE(model.alert());
    const QUuid first = model.alert()->id;
    model.openPrivacyPane(QStringLiteral("Privacy_FilesAndFolders"));
    // Both alerts read the same, so the id is what tells the second from the first.
    EXPECT_NE(model.alert()->id, first);
    EXPECT_TRUE(m_opener->opened.first().endsWith(QStringLiteral("?Privacy_FilesAndFolders")));
}

TEST_F(AppModelAccess, TheDesktopIsAskedWithoutWaitingAndNoHandlerGivesTheManualWay)
{
    // An xdg-mime that names no handler, as on this desktop: a launcher starting must not count as opening.
    const QString bin = makeFolder(QStringLiteral("bin"));
    // Succeeds but prints nothing: the exit code alone must not be taken for a handler.
    const QString script = writeFile(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\nexit 0\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Put first, the folder wins over an installed xdg-mime. The variable must stay in scope until
    // the last answer has arrived.
    ScopedEnv path("PATH", bin + QStringLiteral(":") + qEnvironmentVariable("PATH"));

    DesktopSettingsOpener opener;
    // Optional, so that no answer yet differs from the answer false.
    std::optional<bool> answer;
    opener.open(QUrl(kOldAddress), [&](bool opened) { answer = opened; });
    // Asked, not waited for: the window thread goes on before the desktop answers.
    EXPECT_FALSE(answer);
    ASSERT_TRUE(waitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer);

    std::optional<bool> empty;
    opener.queryHandler(QString(), [&](bool found) { empty = found; });
    // Read straight after the call: an empty name is answered at once, with false rather than with
    // silence.
    EXPECT_EQ(empty, std::optional<bool>(false));

    AppModelEnvironment env = environment();
    env.settingsOpener = std::make_shared<DesktopSettingsOpener>();
    AppModel &model = makeModel(std::move(env));
    model.openPrivacyPane(QStringLiteral("Privacy_AllFiles"));
    // No alert may show before the desktop has answered, because the pane might still open.
    EXPECT_FALSE(model.alert());
    ASSERT_TRUE(waitFor([&] { return model.alert().has_value(); }));
    EXPECT_EQ(model.alert()->title, QStringLiteral("Не удалось открыть настройки"));
    EXPECT_EQ(model.alert()->message, kManualWay);
}

TEST_F(AppModelAccess, AnOpenerGoneBeforeTheDesktopAnswersAnswersNobody)
{
    const QString bin = makeFolder(QStringLiteral("bin"));
    // Sleeps long enough for the query to be still running when the opener is destroyed. The
    // script needs the rest of PATH to find sleep, which is why the old value is kept behind the
    // new folder.
    const QString script = writeFile(QStringLiteral("bin/xdg-mime"), "#!/bin/sh\nsleep 5\n");
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ScopedEnv path("PATH", bin + QStringLiteral(":") + qEnvironmentVariable("PATH"));
    bool answered = false;
    {
        DesktopSettingsOpener opener;
        opener.open(QUrl(kOldAddress), [&](bool) { answered = true; });
    }
    // Delivers whatever the destroyed opener may have left in the event queue; the callback must
    // not be among it.
    QCoreApplication::processEvents();
    EXPECT_FALSE(answered);
}
