// Which views refresh when the model assigns a value: each view hears of the values it shows and of no
// other, so a duplicate search's progress rebuilds nothing on the applications or leftovers screens, and
// a value a view shows is never missed. A view's pending refresh is read from its refresh scheduler.

#include "AppModelFixture.h"
#include "InstalledAppBuilder.h"
#include "TableCases.h"

#include "Components/ProgressStrip.h"
#include "Screens/Applications/ApplicationsView.h"
#include "Screens/Duplicates/DuplicatesView.h"
#include "Screens/Journal/JournalView.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Leftovers/ResiduesView.h"
#include "Screens/Onboarding/OnboardingView.h"
#include "Screens/Overview/OverviewView.h"
#include "Shell/RootView.h"
#include "Shell/SidebarView.h"

#include <QMetaMethod>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Pellistrander;
using CleanCore::DuplicateScanPhase;
using CleanCore::DuplicateScanProgress;
using ModelTesting::waitFor;
using ScreenTesting::AppTraits;
using ScreenTesting::makeApps;

namespace {

enum View : unsigned {
    overview = 1 << 0,
    applications = 1 << 1,
    leftovers = 1 << 2,
    duplicates = 1 << 3,
    journal = 1 << 4,
    onboarding = 1 << 5,
    sidebar = 1 << 6,
    root = 1 << 7,
};

// A published value, how a test assigns it, and the views that show it.
struct ValueCase {
    const char *name; // the value's name; its signal is the name followed by "Changed"
    std::function<void(AppModel &)> assign;
    unsigned shownBy;
};

void PrintTo(const ValueCase &c, std::ostream *os)
{
    *os << c.name;
}

DuplicateScanProgress report(int file)
{
    return DuplicateScanProgress(DuplicateScanPhase::hashing, QStringLiteral("Сравниваю содержимое"),
        QStringLiteral("Файл %1 из 40").arg(file), file / 40.0);
}

// Every published value, each assigned again with its current value (an assignment notifies also when
// the value is equal), a progress report with a new one.
std::vector<ValueCase> valueCases()
{
    const unsigned busyReaders = overview | applications | leftovers | duplicates | journal | sidebar;
    return {
        { "section", [](AppModel &m) { m.setSection(m.section()); }, sidebar | root },
        { "alert", [](AppModel &m) { m.setAlert(m.alert()); }, root },
        { "hasCompletedOnboarding",
            [](AppModel &m) { m.setHasCompletedOnboarding(m.hasCompletedOnboarding()); }, onboarding | root },
        { "isOnboardingPresented", [](AppModel &m) { m.setIsOnboardingPresented(m.isOnboardingPresented()); },
            root },
        { "folderAccessRows", [](AppModel &m) { m.setFolderAccessRows(m.folderAccessRows()); }, onboarding },
        { "isCheckingAccess", [](AppModel &m) { m.setIsCheckingAccess(m.isCheckingAccess()); }, onboarding },
        { "fullDiskAccessGranted", [](AppModel &m) { m.setFullDiskAccessGranted(m.fullDiskAccessGranted()); },
            onboarding },
        { "folderAccessCheckedAt", [](AppModel &m) { m.setFolderAccessCheckedAt(m.folderAccessCheckedAt()); },
            onboarding },
        // The leftovers screen shows the owners' icons from the applications' bundles.
        { "apps", [](AppModel &m) { m.setApps(m.apps()); }, overview | applications | leftovers | sidebar },
        { "residues", [](AppModel &m) { m.setResidues(m.residues()); }, overview | leftovers | sidebar },
        { "appsScannedAt", [](AppModel &m) { m.setAppsScannedAt(m.appsScannedAt()); },
            overview | applications | onboarding | sidebar },
        { "residuesScannedAt", [](AppModel &m) { m.setResiduesScannedAt(m.residuesScannedAt()); },
            overview | leftovers },
        { "appWarnings", [](AppModel &m) { m.setAppWarnings(m.appWarnings()); }, overview | applications },
        { "residueWarnings", [](AppModel &m) { m.setResidueWarnings(m.residueWarnings()); },
            overview | leftovers },
        { "isScanningInstalled", [](AppModel &m) { m.setIsScanningInstalled(m.isScanningInstalled()); },
            busyReaders },
        { "installedScanStage", [](AppModel &m) { m.setInstalledScanStage(m.installedScanStage()); },
            applications | leftovers | sidebar },
        { "oldThresholdDays", [](AppModel &m) { m.setOldThresholdDays(m.oldThresholdDays()); },
            overview | applications | sidebar },
        { "selectedAppPaths", [](AppModel &m) { m.setSelectedAppPaths(m.selectedAppPaths()); },
            applications },
        { "selectedResiduePaths", [](AppModel &m) { m.setSelectedResiduePaths(m.selectedResiduePaths()); },
            leftovers },
        { "isTrashing", [](AppModel &m) { m.setIsTrashing(m.isTrashing()); }, busyReaders },
        { "duplicateFolders", [](AppModel &m) { m.setDuplicateFolders(m.duplicateFolders()); }, duplicates },
        { "duplicateMinSizeMB", [](AppModel &m) { m.setDuplicateMinSizeMB(m.duplicateMinSizeMB()); },
            duplicates },
        { "duplicateIncludeHidden",
            [](AppModel &m) { m.setDuplicateIncludeHidden(m.duplicateIncludeHidden()); }, duplicates },
        { "duplicateGroups", [](AppModel &m) { m.setDuplicateGroups(m.duplicateGroups()); },
            overview | duplicates | sidebar },
        { "duplicateKeepPaths", [](AppModel &m) { m.setDuplicateKeepPaths(m.duplicateKeepPaths()); },
            duplicates },
        { "selectedDuplicatePaths",
            [](AppModel &m) { m.setSelectedDuplicatePaths(m.selectedDuplicatePaths()); }, duplicates },
        { "duplicateWarnings", [](AppModel &m) { m.setDuplicateWarnings(m.duplicateWarnings()); },
            duplicates },
        { "duplicatesScannedAt", [](AppModel &m) { m.setDuplicatesScannedAt(m.duplicatesScannedAt()); },
            overview | duplicates | sidebar },
        // The applications screen's busy state is the installed scan's and the move's, not the search's.
        { "isScanningDuplicates", [](AppModel &m) { m.setIsScanningDuplicates(m.isScanningDuplicates()); },
            overview | leftovers | duplicates | journal },
        { "duplicateProgress", [](AppModel &m) { m.setDuplicateProgress(report(1)); }, duplicates },
        // Kept for the model's own comparison; no view shows it.
        { "lastDuplicateRoots", [](AppModel &m) { m.setLastDuplicateRoots(m.lastDuplicateRoots()); }, 0 },
        // The notice that the results belong to other settings.
        { "lastDuplicateSettings", [](AppModel &m) { m.setLastDuplicateSettings(m.lastDuplicateSettings()); },
            duplicates },
        { "duplicateRunSummary", [](AppModel &m) { m.setDuplicateRunSummary(m.duplicateRunSummary()); },
            duplicates },
        { "journalEntries", [](AppModel &m) { m.setJournalEntries(m.journalEntries()); },
            overview | journal | sidebar },
        { "isJournalLoaded", [](AppModel &m) { m.setIsJournalLoaded(m.isJournalLoaded()); },
            overview | journal | sidebar },
    };
}

class ModelSubscriptionTest : public ModelTesting::AppModelTest {
protected:
    struct Viewer {
        View view;
        const char *name;
        std::unique_ptr<QWidget> widget;
    };

    // Every view that follows the model, each on its own, all on one model.
    void makeViews(AppModel &model)
    {
        add(overview, "overview", std::make_unique<OverviewView>(model));
        add(applications, "applications", std::make_unique<ApplicationsView>(model));
        add(leftovers, "leftovers", std::make_unique<ResiduesView>(model));
        add(duplicates, "duplicates", std::make_unique<DuplicatesView>(model));
        add(journal, "journal", std::make_unique<JournalView>(model));
        add(onboarding, "onboarding", std::make_unique<OnboardingView>(model));
        add(sidebar, "sidebar", std::make_unique<SidebarView>(model));
        add(root, "root view", std::make_unique<RootView>(model));
        settle();
    }

    static RefreshScheduler *scheduler(const Viewer &viewer)
    {
        return viewer.widget->findChild<RefreshScheduler *>(QString(), Qt::FindDirectChildrenOnly);
    }
    bool pending(View view) const
    {
        for (const Viewer &viewer : m_viewers) {
            if (viewer.view == view)
                return scheduler(viewer)->isPending();
        }
        ADD_FAILURE() << "no such view";
        return false;
    }
    // The views with a refresh scheduled, as a set of View bits.
    unsigned pendingViews() const
    {
        unsigned views = 0;
        for (const Viewer &viewer : m_viewers) {
            if (scheduler(viewer)->isPending())
                views |= viewer.view;
        }
        return views;
    }
    std::string names(unsigned views) const
    {
        std::string text;
        for (const Viewer &viewer : m_viewers) {
            if (views & viewer.view)
                text += (text.empty() ? "" : ", ") + std::string(viewer.name);
        }
        return text.empty() ? "none" : text;
    }
    // Runs the refreshes scheduled so far.
    void settle()
    {
        EXPECT_TRUE(waitFor([&] { return pendingViews() == 0; }));
    }

    template <typename T> T *find(View view, const char *name) const
    {
        for (const Viewer &viewer : m_viewers) {
            if (viewer.view == view)
                return viewer.widget->findChild<T *>(QString::fromLatin1(name));
        }
        return nullptr;
    }

    std::vector<Viewer> m_viewers;

private:
    void add(View view, const char *name, std::unique_ptr<QWidget> widget)
    {
        m_viewers.push_back({ view, name, std::move(widget) });
        EXPECT_NE(scheduler(m_viewers.back()), nullptr) << name << " refreshes through a scheduler";
    }
};

class ValueSubscription : public ModelSubscriptionTest, public ::testing::WithParamInterface<ValueCase> { };

} // namespace

TEST_P(ValueSubscription, OnlyTheViewsThatShowAValueRefreshWhenItIsAssigned)
{
    AppModel &model = makeModel();
    makeViews(model);
    ASSERT_EQ(pendingViews(), 0u);
    GetParam().assign(model);
    const unsigned refreshing = pendingViews();
    EXPECT_EQ(refreshing, GetParam().shownBy)
        << "refreshing: " << names(refreshing) << "; showing the value: " << names(GetParam().shownBy);
    settle();
}

INSTANTIATE_TEST_SUITE_P(
    EveryPublishedValue, ValueSubscription, ::testing::ValuesIn(valueCases()), CaseName());

// A value added to the model must be given its row above, with the views that show it.
TEST(ValueSubscriptionTable, NamesEveryPublishedValueOfTheModel)
{
    std::set<std::string> signalNames;
    const QMetaObject &meta = AppModel::staticMetaObject;
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            signalNames.insert(method.name().toStdString());
    }
    std::set<std::string> tableNames;
    for (const ValueCase &c : valueCases())
        tableNames.insert(std::string(c.name) + "Changed");
    EXPECT_EQ(tableNames, signalNames);
}

TEST_F(ModelSubscriptionTest, TheDuplicateSearchsProgressRefreshesOnlyTheDuplicatesScreen)
{
    AppModel &model = makeModel();
    // Lists on the applications and leftovers screens, and a search that runs.
    model.setApps(makeApps({ AppTraits("Alpha").used(400), AppTraits("Beta") }, m_now));
    model.setAppsScannedAt(m_now);
    // Its owner is none of the applications, so no icon load comes back to the leftovers screen.
    model.setResidues({ CleanCore::ResidueItem(QStringLiteral("com.example.owner"),
        CleanCore::ResidueKind::caches, homePath(QStringLiteral("Library/Caches/com.example.owner")), 4096,
        std::nullopt, CleanCore::ResidueConfidence::bundleIdentifier, QStringLiteral("com.example.owner"),
        QStringLiteral("com.example.owner"), QStringLiteral("Owner")) });
    model.setResiduesScannedAt(m_now);
    model.setIsScanningDuplicates(true);
    makeViews(model);

    // Each report on its own turn, as the search's reports arrive.
    for (int file = 1; file <= 40; ++file) {
        SCOPED_TRACE(file);
        model.setDuplicateProgress(report(file));
        EXPECT_FALSE(pending(applications));
        EXPECT_FALSE(pending(leftovers));
        EXPECT_EQ(pendingViews(), unsigned(duplicates)) << names(pendingViews());
        settle();
    }
    auto *strip = find<ProgressStrip>(duplicates, "duplicatesProgress");
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->detail(), QStringLiteral("Файл 40 из 40"));
    // No search really runs: the flag is cleared by hand, so the model counts as idle again.
    model.setIsScanningDuplicates(false);
}
