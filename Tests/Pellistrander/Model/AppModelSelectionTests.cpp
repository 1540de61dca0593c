/*
 * Checks which applications and leftovers the model lists as old, strong, name-matched or
 * orphaned, and how ticks on them change. Small builders make items without touching the disk, and
 * the tests set them on the model, act, and compare names or ids. Ticks are stored as paths apart
 * from the lists, so they can outlive the items they point at. Time comes from the fixture's
 * m_now, which lets a test move the clock by a single second.
 */
#include <AppModelFixture.h>

#include "Model/OwnerResidueGroup.h"
#include "TableCases.h"

#include <QSignalSpy>

using namespace ModelTesting;
using namespace Pellistrander;
using CleanCore::InstalledApp;
using CleanCore::ResidueConfidence;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;

namespace {

using AppModelSelection = AppModelTest;

// The path is built from the name and serves as the id in the selection, so names must differ
// within a test. A source for the date is given only when there is a date.
InstalledApp app(
    const QString &name, std::optional<QDateTime> lastUsed, bool running = false, qint64 size = 100)
{
    return InstalledApp(name, QStringLiteral("com.example.") + name.toLower(), QStringLiteral("1.0"),
        QStringLiteral("/Apps/") + name + QStringLiteral(".app"), size, lastUsed,
        lastUsed ? std::optional(CleanCore::LastUsedSource::spotlight) : std::nullopt, std::nullopt, running);
}

// An orphan has no known owner, so both owner fields stay empty for it; each other confidence gets
// the same owner.
ResidueItem residue(const QString &name, ResidueConfidence confidence, qint64 size = 10)
{
    const bool orphan = confidence == ResidueConfidence::orphanIdentifier;
    return ResidueItem(name, ResidueKind::caches, QStringLiteral("/home/u/Library/Caches/") + name, size,
        std::nullopt, confidence, name,
        orphan ? std::nullopt : std::optional(QStringLiteral("com.example.owner")),
        orphan ? std::nullopt : std::optional(QStringLiteral("Owner")));
}

// Keeps the order of the input, so comparing with a fixed list also checks the order in which the
// model returns items.
QStringList names(const std::vector<InstalledApp> &apps)
{
    QStringList result;
    for (const auto &item : apps)
        result.append(item.name());
    return result;
}

QStringList names(const std::vector<ResidueItem> &items)
{
    QStringList result;
    for (const auto &item : items)
        result.append(item.name());
    return result;
}

} // namespace

TEST_F(AppModelSelection, OldAppsFollowTheThresholdToTheSecond)
{
    AppModel &model = makeModel();
    model.setOldThresholdDays(90);
    // The limit is inclusive: an application last used exactly 90 × 86400 = 7776000 seconds ago is
    // old, and one used a second later is not. Items without a date or with a date in the future
    // are left out.
    const qint64 ninetyDays = 90LL * 86400;
    model.setApps({ app("Exact", m_now.addSecs(-ninetyDays)), app("Younger", m_now.addSecs(-ninetyDays + 1)),
        app("Undated", std::nullopt), app("Future", m_now.addSecs(3600)),
        app("Ancient", m_now.addYears(-5)) });
    EXPECT_EQ(names(model.oldApps()), (QStringList { "Exact", "Ancient" }));

    // The current time is read at every use.
    m_now = m_now.addSecs(1);
    EXPECT_EQ(names(model.oldApps()), (QStringList { "Exact", "Younger", "Ancient" }));
}

TEST_F(AppModelSelection, SelectOldAppsReplacesTheSelectionAndSkipsRunningApps)
{
    AppModel &model = makeModel();
    const QDateTime old = m_now.addYears(-3);
    model.setApps({ app("A", old), app("B", old, true), app("C", old), app("Young", m_now.addDays(-1)) });
    // The tick on Young must vanish, which shows that the old applications replace the selection
    // and are not added to it.
    model.setSelectedAppPaths(PathSet { QStringLiteral("/Apps/Young.app") });

    model.selectOldApps();
    // B is old enough but running, so it is skipped.
    EXPECT_EQ(model.selectedAppPaths(), (PathSet { "/Apps/A.app", "/Apps/C.app" }));
    EXPECT_EQ(names(model.selectedApps()), (QStringList { "A", "C" }));
}

TEST_F(AppModelSelection, ToggleAppNeverTouchesARunningApp)
{
    AppModel &model = makeModel();
    const InstalledApp running = app("Busy", std::nullopt, true);
    model.setApps({ running });
    // The running application is ticked beforehand, so the test shows that a toggle does not
    // remove an existing tick and emits no signal.
    model.setSelectedAppPaths(PathSet { running.id() });
    QSignalSpy spy(&model, &AppModel::selectedAppPathsChanged);
    model.toggleApp(running);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_TRUE(model.selectedAppPaths().contains(running.id()));
}

TEST_F(AppModelSelection, ToggleTwiceRestoresTheSelection)
{
    AppModel &model = makeModel();
    const InstalledApp a = app("A", std::nullopt);
    model.setApps({ a });
    QSignalSpy spy(&model, &AppModel::selectedAppPathsChanged);
    model.toggleApp(a);
    EXPECT_TRUE(model.selectedAppPaths().contains(a.id()));
    model.toggleApp(a);
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    // One signal for each toggle, two in all.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(AppModelSelection, SetAppSelectionSkipsRunningAppsBothWays)
{
    AppModel &model = makeModel();
    const InstalledApp a = app("A", std::nullopt);
    const InstalledApp running = app("Busy", std::nullopt, true);
    model.setApps({ a, running });
    // The running application starts ticked, so that ticking the pair adds only A and unticking it
    // removes only A.
    model.setSelectedAppPaths(PathSet { running.id() });

    model.setAppSelection({ a, running }, true);
    EXPECT_EQ(model.selectedAppPaths(), (PathSet { a.id(), running.id() }));
    model.setAppSelection({ a, running }, false);
    EXPECT_EQ(model.selectedAppPaths(), PathSet { running.id() });

    // Assigned once, also when nothing changes.
    QSignalSpy spy(&model, &AppModel::selectedAppPathsChanged);
    // An empty list changes nothing and still emits the signal once, so listeners cannot take the
    // signal as proof of a change.
    model.setAppSelection({}, true);
    EXPECT_EQ(spy.count(), 1);
}

TEST_F(AppModelSelection, SelectedAppsIgnoreTicksOfVanishedApps)
{
    AppModel &model = makeModel();
    model.setApps({ app("A", std::nullopt), app("B", std::nullopt) });
    model.setSelectedAppPaths(PathSet { "/Apps/A.app", "/Apps/B.app" });
    model.setApps({ app("B", std::nullopt) });
    EXPECT_EQ(names(model.selectedApps()), QStringList { "B" });
    // The tick of the vanished A stays in the stored set; it is filtered out only when the
    // selected applications are looked up. Code that counts ticks must not expect both numbers to
    // agree.
    EXPECT_EQ(model.selectedAppPaths().size(), 2);
}

TEST_F(AppModelSelection, SelectionTellsCanonicallyEquivalentNamesApart)
{
    // On Linux "Café" with a precomposed and with a combining accent are two bundles.
    AppModel &model = makeModel();
    // Both strings look the same, but one uses U+00E9 and the other an e followed by U+0301.
    // Comparing them after Unicode normalization would merge two separate bundles into one tick.
    const QString composed = QStringLiteral("Caf\u00e9");
    const QString decomposed = QStringLiteral("Cafe\u0301");
    model.setApps({ app(composed, std::nullopt), app(decomposed, std::nullopt) });
    model.setSelectedAppPaths(PathSet { QStringLiteral("/Apps/") + composed + QStringLiteral(".app") });
    // ASSERT guards the index on the next line, and the exact size shows that the look-alike was
    // not picked as well.
    ASSERT_EQ(model.selectedApps().size(), 1u);
    EXPECT_EQ(model.selectedApps()[0].name(), composed);

    // With both ids ticked the set must hold two entries; if they were treated as equal, one would
    // be lost.
    model.setSelectedAppPaths(PathSet { model.apps()[0].id(), model.apps()[1].id() });
    EXPECT_EQ(model.selectedApps().size(), 2u);
}

TEST_F(AppModelSelection, ResidueListsByConfidenceAndTheirSizes)
{
    AppModel &model = makeModel();
    // The sizes are powers of two, so each sum can come from only one set of items: all give 1 + 2
    // + 4 + 8 + 16 = 31, and the orphans give 4 + 16 = 20.
    model.setResidues({ residue("strong", ResidueConfidence::bundleIdentifier, 1),
        residue("byName", ResidueConfidence::nameMatch, 2),
        residue("orphan1", ResidueConfidence::orphanIdentifier, 4),
        residue("strong2", ResidueConfidence::bundleIdentifier, 8),
        residue("orphan2", ResidueConfidence::orphanIdentifier, 16) });
    // Linked means every leftover that is not an orphan, so it joins the strong and the
    // name-matched ones in their original order.
    EXPECT_EQ(names(model.linkedResidues()), (QStringList { "strong", "byName", "strong2" }));
    EXPECT_EQ(names(model.strongResidues()), (QStringList { "strong", "strong2" }));
    EXPECT_EQ(names(model.nameMatchedResidues()), QStringList { "byName" });
    EXPECT_EQ(names(model.orphanResidues()), (QStringList { "orphan1", "orphan2" }));
    EXPECT_EQ(model.residuesTotalSize(), 31);
    EXPECT_EQ(model.orphanResiduesSize(), 20);

    // The name match at index 1 is ticked first, to show that selecting the strong ones replaces
    // the selection.
    model.setSelectedResiduePaths(PathSet { model.residues()[1].id() });
    model.selectStrongResidues();
    EXPECT_EQ(names(model.selectedResidues()), (QStringList { "strong", "strong2" }));

    // Bulk selection adds to what is there: two strong plus two orphans make 4. Removing the
    // strong ones then leaves the orphans alone.
    model.setResidueSelection(model.orphanResidues(), true);
    EXPECT_EQ(model.selectedResiduePaths().size(), 4);
    model.setResidueSelection(model.strongResidues(), false);
    EXPECT_EQ(names(model.selectedResidues()), (QStringList { "orphan1", "orphan2" }));
}

TEST_F(AppModelSelection, EmptyListsGiveZeroTotals)
{
    AppModel &model = makeModel();
    EXPECT_EQ(model.appsTotalSize(), 0);
    EXPECT_EQ(model.residuesTotalSize(), 0);
    EXPECT_EQ(model.orphanResiduesSize(), 0);
    // Sizes 1000 + 24 give 1024, so both items must be counted.
    model.setApps({ app("A", std::nullopt, false, 1000), app("B", std::nullopt, false, 24) });
    EXPECT_EQ(model.appsTotalSize(), 1024);

    // A group without items has size 0 and no name match.
    const OwnerResidueGroup empty { "owner", "Owner", std::nullopt, {} };
    EXPECT_EQ(empty.sizeBytes(), 0);
    EXPECT_FALSE(empty.hasNameMatch());
    // One name match among the items is enough to mark the whole group, while the size still sums
    // all of them: 3 + 4 = 7.
    const OwnerResidueGroup mixed { "owner", "Owner", QStringLiteral("com.example.owner"),
        { residue("a", ResidueConfidence::bundleIdentifier, 3),
            residue("b", ResidueConfidence::nameMatch, 4) } };
    EXPECT_EQ(mixed.sizeBytes(), 7);
    EXPECT_TRUE(mixed.hasNameMatch());
}

namespace {

// Applications and leftovers have separate expectations, because one kind of work can block one
// and not the other.
struct ToggleGuardCase {
    const char *name;
    Busy busy;
    bool appToggles;
    bool residueToggles;
};

void PrintTo(const ToggleGuardCase &guardCase, std::ostream *os)
{
    CaseFields(os, guardCase.name)
        .field("busy", guardCase.busy)
        .field("appToggles", guardCase.appToggles)
        .field("residueToggles", guardCase.residueToggles);
}

// The model fixture already brings the GoogleTest base class, so only the parameter interface is
// added here.
class ToggleGuard : public AppModelTest, public ::testing::WithParamInterface<ToggleGuardCase> { };

} // namespace

TEST_P(ToggleGuard, SingleTogglesWaitForConflictingWorkAndBulkActionsDoNot)
{
    AppModel &model = makeModel();
    // Two years without use makes the application old enough for the bulk selection further down.
    const InstalledApp a = app("A", m_now.addYears(-2));
    const ResidueItem r = residue("r", ResidueConfidence::bundleIdentifier);
    model.setApps({ a });
    model.setResidues({ r });
    setBusy(model, GetParam().busy, true);

    // Nothing is ticked yet, so a toggle that is let through must add the tick, and a blocked one
    // leaves the set empty.
    model.toggleApp(a);
    model.toggleResidue(r);
    EXPECT_EQ(model.selectedAppPaths().contains(a.id()), GetParam().appToggles);
    EXPECT_EQ(model.selectedResiduePaths().contains(r.id()), GetParam().residueToggles);

    // The ticks are cleared so that the bulk calls start from the same state in each case, whether
    // or not the toggles worked.
    model.setSelectedAppPaths({});
    model.setSelectedResiduePaths({});
    // These bulk calls have to work in each busy state, both when ticking and when unticking
    // below. Adding a busy check to them would break this test.
    model.selectOldApps();
    model.selectStrongResidues();
    EXPECT_TRUE(model.selectedAppPaths().contains(a.id()));
    EXPECT_TRUE(model.selectedResiduePaths().contains(r.id()));
    model.setAppSelection({ a }, false);
    model.setResidueSelection({ r }, false);
    EXPECT_TRUE(model.selectedAppPaths().isEmpty());
    EXPECT_TRUE(model.selectedResiduePaths().isEmpty());
    setBusy(model, GetParam().busy, false);
}

// A search for duplicates blocks toggling leftovers but not applications; moving files and
// scanning installed applications block both.
INSTANTIATE_TEST_SUITE_P(Selection, ToggleGuard,
    ::testing::Values(ToggleGuardCase { "Trashing", Busy::trashing, false, false },
        ToggleGuardCase { "ScanningInstalled", Busy::scanningInstalled, false, false },
        ToggleGuardCase { "ScanningDuplicates", Busy::scanningDuplicates, true, false }),
    CaseName());
