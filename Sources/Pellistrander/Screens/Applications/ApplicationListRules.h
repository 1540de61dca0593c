#pragma once

#include "Components/SelectionState.h"
#include "Model/PathSet.h"
#include "Screens/Applications/AppSort.h"

#include <AppRecords.h>

#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace Pellistrander {

// The screen's own choices that shape the applications list.
struct ApplicationListFilter {
    QString searchText;
    bool showOldOnly = false;
    AppSort sort = AppSort::oldest;
};

// How the applications screen turns the model's applications into the list it shows and selects, and the
// texts it builds from them. Pure functions of their arguments; nothing is cached.
class ApplicationListRules {
public:
    ApplicationListRules() = delete;

    using Clock = std::function<QDateTime()>;

    // The applications the list shows, in display order: old-only filter, then search, then a stable sort.
    // The clock is read afresh for each application the old-only filter tests.
    static std::vector<CleanCore::InstalledApp> visibleApps(const std::vector<CleanCore::InstalledApp> &apps,
        const ApplicationListFilter &filter, int thresholdDays, const Clock &now);
    // The same in two steps, so a screen sorts again only when the applications or the ordering change:
    // filtering a stably sorted list keeps the order a stable sort of the filtered list would give.
    static std::vector<CleanCore::InstalledApp> sortedApps(
        std::vector<CleanCore::InstalledApp> apps, AppSort sort);
    static std::vector<CleanCore::InstalledApp> filteredApps(const std::vector<CleanCore::InstalledApp> &apps,
        const ApplicationListFilter &filter, int thresholdDays, const Clock &now);
    // The search text trimmed and lower-cased; empty means no search.
    static QString searchQuery(const QString &searchText);
    // Whether the lower-cased name, or else the lower-cased bundle identifier, contains the query (whole
    // characters, canonical equivalence). An empty query matches everything.
    static bool matchesQuery(const CleanCore::InstalledApp &app, const QString &query);
    // Whether a stands before b under the ordering.
    static bool ordersBefore(
        const CleanCore::InstalledApp &a, const CleanCore::InstalledApp &b, AppSort sort);

    // The visible applications that may be ticked (not running), same order.
    static std::vector<CleanCore::InstalledApp> eligibleApps(
        const std::vector<CleanCore::InstalledApp> &visible);
    // The header box: off when none of the eligible ones is ticked (also when there are none), on when all.
    static SelectionState selectionState(
        const std::vector<CleanCore::InstalledApp> &eligible, const PathSet &selected);
    // What the header box does: nothing without eligible applications, else the `selected` argument for
    // AppModel::setAppSelection over them (false only when every one is ticked).
    static std::optional<bool> headerToggleSelects(
        const std::vector<CleanCore::InstalledApp> &eligible, const PathSet &selected);

    // "Выбрано: 3 приложения · 1,2 ГБ" over the model's ticked applications.
    static QString selectionSummary(const std::vector<CleanCore::InstalledApp> &selectedApps);
    // "Не удалось прочитать 3 объекта. Эти приложения могли не попасть в список."
    static QString warningsText(qsizetype warningCount);
    // "2 старых приложения · 1,5 ГБ"
    static QString oldAppsTagText(const std::vector<CleanCore::InstalledApp> &oldApps);
    // "12 приложений"
    static QString listCountText(qsizetype visibleCount);
    // "Отмечено: 3"
    static QString selectedCountText(qsizetype selectedCount);
    // "Версия 1.2 · com.example.app"
    static QString versionLine(const CleanCore::InstalledApp &app);
};

} // namespace Pellistrander
