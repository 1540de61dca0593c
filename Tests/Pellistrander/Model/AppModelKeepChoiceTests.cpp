/*
 * Checks how the model tracks, for groups of identical files, which copy is kept and which copies
 * are ticked for removal. Tests hand groups to the model, act through its toggle, keep and
 * select-all calls, then read back ticks, keep paths and group state. Ticks and keep choices are
 * separate stores, so changing the kept copy has to adjust both. The last part repeats the actions
 * while the model is busy, to show which kinds of work block them.
 */
#include <AppModelFixture.h>
#include <TableCases.h>

#include <QSignalSpy>

using namespace ModelTesting;
using namespace Pellistrander;
using CleanCore::DuplicateFile;
using CleanCore::DuplicateGroup;

namespace {

using AppModelKeepChoices = AppModelTest;

// Both dates are fixed in UTC, so which copy counts as oldest does not depend on the machine's
// clock or time zone.
const QDateTime kOld(QDate(2020, 1, 1), QTime(0, 0), QTimeZone::utc());
const QDateTime kNew(QDate(2024, 1, 1), QTime(0, 0), QTimeZone::utc());

// The first file is the oldest, so it is the suggested copy.
DuplicateGroup group(const QString &hash, qint64 size, const QStringList &paths)
{
    std::vector<DuplicateFile> files;
    for (qsizetype i = 0; i < paths.size(); ++i)
        files.emplace_back(paths[i], size, i == 0 ? kOld : kNew);
    return DuplicateGroup(hash, size, std::move(files));
}

// Returns a reference rather than a copy, so the group must outlive its use. The index is not
// checked here; callers pass positions that exist in the path list.
const DuplicateFile &file(const DuplicateGroup &group, size_t index)
{
    return group.files()[index];
}

} // namespace

TEST_F(AppModelKeepChoices, TheKeepCopyCannotBeTickedAndTogglingTwiceRestores)
{
    AppModel &model = makeModel();
    const DuplicateGroup g = group("h1", 10, { "/d/a", "/d/b", "/d/c" });
    model.setDuplicateGroups({ g });
    model.setSelectedDuplicatePaths(PathSet { "/d/b" });

    // File 0 is the oldest and no keep choice is stored, so it is the kept copy and its toggle is
    // ignored. File 1 is an extra, so its tick goes off and then on again.
    model.toggleDuplicateFile(file(g, 0), g);
    EXPECT_EQ(model.selectedDuplicatePaths(), PathSet { "/d/b" });
    model.toggleDuplicateFile(file(g, 1), g);
    EXPECT_TRUE(model.selectedDuplicatePaths().isEmpty());
    model.toggleDuplicateFile(file(g, 1), g);
    EXPECT_EQ(model.selectedDuplicatePaths(), PathSet { "/d/b" });
}

TEST_F(AppModelKeepChoices, ChoosingAnotherKeepCopySwapsTheTicks)
{
    AppModel &model = makeModel();
    const DuplicateGroup g = group("h1", 10, { "/d/a", "/d/b", "/d/c" });
    model.setDuplicateGroups({ g });
    model.setSelectedDuplicatePaths(PathSet { "/d/b", "/d/c" });
    EXPECT_EQ(model.keepPath(g), QStringLiteral("/d/a"));

    model.setDuplicateKeep(file(g, 1), g);
    EXPECT_EQ(model.keepPath(g), QStringLiteral("/d/b"));
    // The new kept copy /d/b loses its tick and the former one, /d/a, gains it. /d/c was an extra
    // before and after, so it stays ticked.
    EXPECT_EQ(model.selectedDuplicatePaths(), (PathSet { "/d/a", "/d/c" }));

    // The spies are created after the first change, so they count only the repeated choice.
    // Choosing the copy that is already kept must emit neither signal.
    QSignalSpy keeps(&model, &AppModel::duplicateKeepPathsChanged);
    QSignalSpy ticks(&model, &AppModel::selectedDuplicatePathsChanged);
    model.setDuplicateKeep(file(g, 1), g);
    EXPECT_EQ(keeps.count(), 0);
    EXPECT_EQ(ticks.count(), 0);
}

// With /d/a kept, the extras are /d/b and /d/c. One tick of two is mixed, and toggling from mixed
// fills in the rest instead of clearing; only a fully ticked group is cleared.
TEST_F(AppModelKeepChoices, GroupToggleGoesFromMixedToOnToOff)
{
    AppModel &model = makeModel();
    const DuplicateGroup g = group("h1", 10, { "/d/a", "/d/b", "/d/c" });
    model.setDuplicateGroups({ g });
    model.setSelectedDuplicatePaths(PathSet { "/d/c" });
    EXPECT_EQ(model.duplicateSelectionState(g), SelectionState::mixed);

    model.toggleDuplicateGroup(g);
    EXPECT_EQ(model.duplicateSelectionState(g), SelectionState::on);
    EXPECT_EQ(model.selectedDuplicatePaths(), (PathSet { "/d/b", "/d/c" }));

    model.toggleDuplicateGroup(g);
    EXPECT_EQ(model.duplicateSelectionState(g), SelectionState::off);
    EXPECT_TRUE(model.selectedDuplicatePaths().isEmpty());
}

TEST_F(AppModelKeepChoices, StaleKeepChoiceFallsBackToTheSuggestedCopyAndStays)
{
    AppModel &model = makeModel();
    const DuplicateGroup g = group("h1", 10, { "/d/a", "/d/b", "/d/c" });
    model.setDuplicateGroups({ g });
    // The stored path belongs to no file of the group, so keepPath ignores it and answers with the
    // oldest copy.
    model.setDuplicateKeepPaths({ { "h1", "/elsewhere/x" } });
    EXPECT_EQ(model.keepPath(g), QStringLiteral("/d/a"));

    model.selectAllDuplicateExtras();
    // Select-all ticks around the fallback copy but leaves the stale entry in place. A stored
    // choice, even an unusable one, is not overwritten.
    EXPECT_EQ(model.duplicateKeepPaths().value("h1"), QStringLiteral("/elsewhere/x"));
    EXPECT_EQ(model.selectedDuplicatePaths(), (PathSet { "/d/b", "/d/c" }));
}

TEST_F(AppModelKeepChoices, SelectAllStoresMissingKeepChoicesAndUnticksNothing)
{
    AppModel &model = makeModel();
    const DuplicateGroup g1 = group("h1", 10, { "/d/a", "/d/b" });
    const DuplicateGroup g2 = group("h2", 20, { "/e/a", "/e/b", "/e/c" });
    model.setDuplicateGroups({ g1, g2 });
    model.setDuplicateKeepPaths({ { "h2", "/e/c" } });
    model.setSelectedDuplicatePaths(PathSet { "/unrelated" });

    model.selectAllDuplicateExtras();
    // h1 had no choice, so its oldest copy is stored; h2 keeps its explicit /e/c. The ticks are
    // then /d/b plus /e/a and /e/b, added to the /unrelated tick that was there before.
    EXPECT_EQ(model.duplicateKeepPaths(), (QHash<QString, QString> { { "h1", "/d/a" }, { "h2", "/e/c" } }));
    EXPECT_EQ(model.selectedDuplicatePaths(), (PathSet { "/unrelated", "/d/b", "/e/a", "/e/b" }));
    EXPECT_EQ(model.duplicateSelectionState(g2), SelectionState::on);
}

TEST_F(AppModelKeepChoices, GroupWithoutExtraCopiesIsOff)
{
    AppModel &model = makeModel();
    const DuplicateGroup single = group("h1", 10, { "/d/a" });
    // The only file is ticked on purpose: it is the kept copy, so its tick must not make the group
    // look selected.
    model.setSelectedDuplicatePaths(PathSet { "/d/a" });
    EXPECT_EQ(model.duplicateSelectionState(single), SelectionState::off);
}

TEST_F(AppModelKeepChoices, TotalsCountEveryExtraCopy)
{
    AppModel &model = makeModel();
    EXPECT_EQ(model.duplicatePotentialSavings(), 0);
    EXPECT_EQ(model.duplicateExtraFileCount(), 0);
    // With no groups, select-all must store nothing and tick nothing.
    model.selectAllDuplicateExtras();
    EXPECT_TRUE(model.duplicateKeepPaths().isEmpty());
    EXPECT_TRUE(model.selectedDuplicatePaths().isEmpty());

    model.setDuplicateGroups(
        { group("big", 10485760, { "/d/1", "/d/2", "/d/3" }), group("small", 1024, { "/e/1", "/e/2" }) });
    // Every copy but one counts in each group: 2 × 10485760 + 1 × 1024 = 20972544 bytes, from 2 +
    // 1 = 3 extra files.
    EXPECT_EQ(model.duplicatePotentialSavings(), 20972544);
    EXPECT_EQ(model.duplicateExtraFileCount(), 3);
}

namespace {

struct KeepGuardCase {
    const char *name;
    bool trashing;
    bool scanningDuplicates;
    bool scanningInstalled;
    bool works;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the same
// namespace as the struct.
void PrintTo(const KeepGuardCase &guardCase, std::ostream *os)
{
    CaseFields(os, guardCase.name)
        .field("trashing", guardCase.trashing)
        .field("scanningDuplicates", guardCase.scanningDuplicates)
        .field("scanningInstalled", guardCase.scanningInstalled)
        .field("works", guardCase.works);
}

class KeepGuard : public AppModelTest, public ::testing::WithParamInterface<KeepGuardCase> { };

} // namespace

// Each action starts from cleared ticks, so a result of 2 can only come from the call just made.
// When the guard blocks, the ticks stay empty and the kept copy stays /d/a.
TEST_P(KeepGuard, TicksAndKeepChoicesWaitForMovesAndSearches)
{
    AppModel &model = makeModel();
    const DuplicateGroup g = group("h1", 10, { "/d/a", "/d/b", "/d/c" });
    model.setDuplicateGroups({ g });
    model.setIsTrashing(GetParam().trashing);
    model.setIsScanningDuplicates(GetParam().scanningDuplicates);
    model.setIsScanningInstalled(GetParam().scanningInstalled);

    model.toggleDuplicateFile(file(g, 1), g);
    EXPECT_EQ(model.selectedDuplicatePaths().contains("/d/b"), GetParam().works);
    model.setSelectedDuplicatePaths({});
    model.toggleDuplicateGroup(g);
    EXPECT_EQ(model.selectedDuplicatePaths().size(), GetParam().works ? 2 : 0);
    model.setSelectedDuplicatePaths({});
    model.selectAllDuplicateExtras();
    EXPECT_EQ(model.selectedDuplicatePaths().size(), GetParam().works ? 2 : 0);
    model.setDuplicateKeep(file(g, 2), g);
    EXPECT_EQ(model.keepPath(g), GetParam().works ? QStringLiteral("/d/c") : QStringLiteral("/d/a"));

    model.setIsTrashing(false);
    model.setIsScanningDuplicates(false);
    model.setIsScanningInstalled(false);
}

// Moving files and searching for duplicates block these actions, while a scan of the installed
// applications does not.
INSTANTIATE_TEST_SUITE_P(KeepChoices, KeepGuard,
    ::testing::Values(KeepGuardCase { "Idle", false, false, false, true },
        KeepGuardCase { "Trashing", true, false, false, false },
        KeepGuardCase { "SearchingDuplicates", false, true, false, false },
        KeepGuardCase { "ScanningApplications", false, false, true, true }),
    CaseName());
