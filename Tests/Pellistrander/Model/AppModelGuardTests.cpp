/*
 * Checks the conditions under which AppModel refuses an action. While one long operation is marked
 * as running, conflicting actions must return silently, without a signal, an alert or a stored
 * setting. Actions that lack something, such as ticks, folders or a finished search, must answer
 * with an alert and start nothing. The busy flags and earlier results are set directly through
 * setters, so no real operation has to run.
 */
#include <AppModelFixture.h>
#include <PublishedValueSpy.h>
#include <TableCases.h>

#include <QSignalSpy>

using namespace ModelTesting;
using namespace Pellistrander;

namespace {

struct ActionGuardCase {
    const char *name;
    Busy busy;
};

void PrintTo(const ActionGuardCase &guardCase, std::ostream *os)
{
    CaseFields(os, guardCase.name).field("busy", guardCase.busy);
}

// The parameter names the flag that is raised, so the same list of actions is tried against each
// kind of running work.
class ActionGuard : public AppModelTest, public ::testing::WithParamInterface<ActionGuardCase> { };

// An entry with a fresh id and no items is enough here, as undoing is expected to be refused
// before the entry matters.
CleanCore::JournalEntry someEntry()
{
    return CleanCore::JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
        CleanCore::CleanupKind::residue, QStringLiteral("Очистка остатков"), {});
}

} // namespace

// Everything is prepared so that each action would have a visible effect if it were let through.
TEST_P(ActionGuard, ConflictingActionsReturnWithoutAnyEffect)
{
    // No folder setting is written, so Music is listed as one of the standard folders and removing
    // it would show. Extra is not listed, so adding it would show as well.
    const QString music = makeFolder(QStringLiteral("Music"));
    const QString extra = makeFolder(QStringLiteral("Extra"));
    AppModel &model = makeModel();
    // Ticks exist, so without the guard the moves would at least set isTrashing or an alert.
    model.setApps({ CleanCore::InstalledApp("A", "com.example.a", "1", homePath("Applications/A.app"), 1,
        std::nullopt, std::nullopt, std::nullopt, false) });
    model.setSelectedAppPaths(PathSet { homePath("Applications/A.app") });
    model.setSelectedResiduePaths(PathSet { homePath("Library/Caches/x") });
    setBusy(model, GetParam().busy, true);
    const QStringList folders = model.duplicateFolders();

    // Created after the flag is raised, so that raising it is not counted as a change.
    PublishedValueSpy changed(model);
    model.scanInstalled();
    model.startInitialScanIfNeeded();
    model.scanDuplicates();
    model.addDuplicateFolder(extra);
    model.removeDuplicateFolder(music);
    model.trashSelectedApps();
    model.trashSelectedResidues();
    model.trashSelectedDuplicates();
    model.undoEntry(someEntry());

    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(model.alert());
    EXPECT_EQ(model.duplicateFolders(), folders);
    // Removing a folder normally stores the list even when nothing matches, so a missing setting
    // proves that the call returned before that point.
    EXPECT_FALSE(hasSetting(QStringLiteral("duplicateFolders")));
    // Lowering the flag and processing events would reveal an action that had been postponed
    // instead of dropped.
    setBusy(model, GetParam().busy, false);
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.isScanningInstalled());
    EXPECT_FALSE(model.isScanningDuplicates());
    EXPECT_FALSE(model.isTrashing());
}

INSTANTIATE_TEST_SUITE_P(Guards, ActionGuard,
    ::testing::Values(ActionGuardCase { "Trashing", Busy::trashing },
        ActionGuardCase { "ScanningInstalled", Busy::scanningInstalled },
        ActionGuardCase { "ScanningDuplicates", Busy::scanningDuplicates }),
    CaseName());

using AppModelRefusals = AppModelTest;

// The access check only looks at folders, so it may run beside trashing or a duplicate search.
// Both flags are merely set here; nothing is really moving or searching.
TEST_F(AppModelRefusals, AccessCheckIgnoresTheOtherBusyFlags)
{
    AppModel &model = makeModel();
    model.setIsTrashing(true);
    model.setIsScanningDuplicates(true);
    model.startFolderAccessCheck();
    EXPECT_TRUE(model.isCheckingAccess());
    ASSERT_TRUE(waitFor([&] { return !model.isCheckingAccess(); }));
    model.setIsTrashing(false);
    model.setIsScanningDuplicates(false);
}

// Unlike a busy refusal, an empty selection is answered with an alert that names what to tick, and
// trashing does not begin.
TEST_F(AppModelRefusals, EmptySelectionsAreReported)
{
    AppModel &model = makeModel();
    struct Case {
        std::function<void()> action;
        QString message;
    };
    const std::vector<Case> cases {
        { [&] { model.trashSelectedApps(); },
            QStringLiteral("Отметьте приложения, которые хотите переместить в Корзину.") },
        { [&] { model.trashSelectedResidues(); },
            QStringLiteral("Отметьте остатки, которые хотите переместить в Корзину.") },
    };
    for (const Case &refusal : cases) {
        // Cleared so that the alert checked below must come from this action and not from the one
        // before it.
        model.setAlert(std::nullopt);
        refusal.action();
        ASSERT_TRUE(model.alert());
        EXPECT_EQ(model.alert()->title, QStringLiteral("Ничего не выбрано"));
        EXPECT_EQ(model.alert()->message, refusal.message);
        EXPECT_FALSE(model.isTrashing());
    }

    // Ticks on applications that are no longer listed do not count.
    model.setSelectedAppPaths(PathSet { homePath("Applications/Gone.app") });
    model.trashSelectedApps();
    EXPECT_EQ(model.alert()->title, QStringLiteral("Ничего не выбрано"));
    EXPECT_FALSE(model.isTrashing());
}

TEST_F(AppModelRefusals, DuplicatesNeedAFinishedSearchFirst)
{
    AppModel &model = makeModel();
    // A tick is present, so the refusal can only be about the missing search and not about an
    // empty selection.
    model.setSelectedDuplicatePaths(PathSet { "/d/b" });
    model.trashSelectedDuplicates();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Сначала выполните поиск"));
    EXPECT_EQ(model.alert()->message, QStringLiteral("Список дубликатов устарел. Запустите поиск ещё раз."));

    // A search that finished, but whose folders list is empty, counts as none.
    model.setLastDuplicateSettings(DuplicateScanSettings {});
    model.trashSelectedDuplicates();
    EXPECT_EQ(model.alert()->title, QStringLiteral("Сначала выполните поиск"));
    EXPECT_FALSE(model.isTrashing());
}

// Ticks are filtered against the groups before anything is moved. "/d/a" is the copy its group
// keeps and "/elsewhere/c" is in no group, so two ticks leave nothing to move and the answer is
// the same as for no ticks.
TEST_F(AppModelRefusals, TicksOutsideEveryGroupAndOnKeepCopiesAreNotSent)
{
    AppModel &model = makeModel();
    // Settings and roots with a folder in them stand for a finished search, which gets the call
    // past the check for one.
    model.setLastDuplicateSettings(DuplicateScanSettings { { home() }, 1048576, false });
    model.setLastDuplicateRoots({ home() });
    model.setDuplicateGroups({ CleanCore::DuplicateGroup("h1", 10,
        { CleanCore::DuplicateFile("/d/a", 10, std::nullopt),
            CleanCore::DuplicateFile("/d/b", 10, std::nullopt) }) });
    model.setSelectedDuplicatePaths(PathSet { "/d/a", "/elsewhere/c" });

    model.trashSelectedDuplicates();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Ничего не выбрано"));
    EXPECT_EQ(model.alert()->message,
        QStringLiteral("Отметьте лишние копии, которые хотите переместить в Корзину."));
    EXPECT_FALSE(model.isTrashing());
}

// The empty list is stored on purpose: without any setting the model would offer standard folders.
// The refusal must come before progress is published, so the spy stays at zero.
TEST_F(AppModelRefusals, SearchWithoutFoldersOnlyAlerts)
{
    writeSetting(QStringLiteral("duplicateFolders"), QStringList {});
    AppModel &model = makeModel();
    QSignalSpy progress(&model, &AppModel::duplicateProgressChanged);
    model.scanDuplicates();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Нет папок для поиска"));
    EXPECT_EQ(model.alert()->message,
        QStringLiteral("Добавьте хотя бы одну папку, в которой нужно искать дубликаты."));
    EXPECT_FALSE(model.isScanningDuplicates());
    EXPECT_EQ(progress.count(), 0);
}
