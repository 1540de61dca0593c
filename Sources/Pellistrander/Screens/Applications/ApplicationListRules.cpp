/*
 * Filters, searches and sorts the applications, derives what may be ticked and how the header box
 * behaves, and builds the texts shown around the list. The full path is filter then sort, while a
 * caller that keeps the sorted list can run the two steps separately. Selection rules take the
 * already filtered, non-running applications, so hidden or running ones have no say in the header
 * box.
 */
#include "Screens/Applications/ApplicationListRules.h"

#include <DisplayFormat.h>
#include <TextRules.h>

#include <algorithm>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// Query and application texts both pass through here, so case and composed or decomposed letters
// cannot make them differ. Changing the folding on one side alone would lose matches.
QString foldedForSearch(const QString &text)
{
    return TextRules::nfc(TextRules::lowercased(text));
}

int nameOrder(const InstalledApp &a, const InstalledApp &b)
{
    return TextRules::localizedStandardCompare(a.name(), b.name());
}

qint64 totalSize(const std::vector<InstalledApp> &apps)
{
    qint64 total = 0;
    for (const InstalledApp &app : apps)
        total += app.sizeBytes();
    return total;
}

} // namespace

QString ApplicationListRules::searchQuery(const QString &searchText)
{
    return foldedForSearch(TextRules::trimmed(searchText));
}

bool ApplicationListRules::matchesQuery(const InstalledApp &app, const QString &query)
{
    if (query.isEmpty())
        return true;
    return TextRules::contains(foldedForSearch(app.name()), query)
        || TextRules::contains(foldedForSearch(app.bundleIdentifier()), query);
}

// Equal elements must give false in both directions, as std::stable_sort needs a strict ordering;
// hence the strict comparisons throughout.
bool ApplicationListRules::ordersBefore(const InstalledApp &a, const InstalledApp &b, AppSort sort)
{
    switch (sort) {
    case AppSort::oldest: {
        const auto &dateA = a.lastUsed();
        const auto &dateB = b.lastUsed();
        if (dateA && dateB && *dateA != *dateB)
            return *dateA < *dateB;
        // Dated applications stand before undated ones. With A used in 2023, B in 2024 and C
        // without a date, the order is A, B, C. Equal dates, or two missing ones, fall through to
        // the name.
        if (dateA.has_value() != dateB.has_value())
            return dateA.has_value();
        return nameOrder(a, b) < 0;
    }
    case AppSort::largest:
        if (a.sizeBytes() != b.sizeBytes())
            return a.sizeBytes() > b.sizeBytes();
        return nameOrder(a, b) < 0;
    case AppSort::name:
        return nameOrder(a, b) < 0;
    }
    return false;
}

std::vector<InstalledApp> ApplicationListRules::visibleApps(const std::vector<InstalledApp> &apps,
    const ApplicationListFilter &filter, int thresholdDays, const Clock &now)
{
    return sortedApps(filteredApps(apps, filter, thresholdDays, now), filter.sort);
}

std::vector<InstalledApp> ApplicationListRules::sortedApps(std::vector<InstalledApp> apps, AppSort sort)
{
    std::stable_sort(apps.begin(), apps.end(),
        [sort](const InstalledApp &a, const InstalledApp &b) { return ordersBefore(a, b, sort); });
    return apps;
}

std::vector<InstalledApp> ApplicationListRules::filteredApps(const std::vector<InstalledApp> &apps,
    const ApplicationListFilter &filter, int thresholdDays, const Clock &now)
{
    // Folded once for the whole pass; matchesQuery() expects a query already prepared this way.
    const QString query = searchQuery(filter.searchText);
    std::vector<InstalledApp> result;
    result.reserve(apps.size());
    for (const InstalledApp &app : apps) {
        // The left operand short-circuits, so neither the clock nor the age test runs while the
        // old-only filter is off.
        if (filter.showOldOnly && !app.isOld(now(), thresholdDays))
            continue;
        if (!matchesQuery(app, query))
            continue;
        result.push_back(app);
    }
    return result;
}

std::vector<InstalledApp> ApplicationListRules::eligibleApps(const std::vector<InstalledApp> &visible)
{
    std::vector<InstalledApp> result;
    std::copy_if(visible.begin(), visible.end(), std::back_inserter(result),
        [](const InstalledApp &app) { return !app.isRunning(); });
    return result;
}

SelectionState ApplicationListRules::selectionState(
    const std::vector<InstalledApp> &eligible, const PathSet &selected)
{
    // Walks the eligible applications rather than the selected paths, so a ticked path outside the
    // list is not counted.
    const auto ticked = std::count_if(eligible.begin(), eligible.end(),
        [&](const InstalledApp &app) { return selected.contains(app.id()); });
    // Has to come before the comparison below: for an empty list 0 equals 0, and the box would
    // show on. With three eligible applications, two ticked ones give mixed and three give on.
    if (ticked == 0)
        return SelectionState::off;
    return ticked == static_cast<qsizetype>(eligible.size()) ? SelectionState::on : SelectionState::mixed;
}

std::optional<bool> ApplicationListRules::headerToggleSelects(
    const std::vector<InstalledApp> &eligible, const PathSet &selected)
{
    // std::all_of is true for an empty range, so without this return an empty list would ask for
    // unticking.
    if (eligible.empty())
        return std::nullopt;
    const bool allTicked = std::all_of(eligible.begin(), eligible.end(),
        [&](const InstalledApp &app) { return selected.contains(app.id()); });
    // A partly ticked list is completed first: two of three ticked gives true, and the next click,
    // with all three ticked, gives false.
    return !allTicked;
}

QString ApplicationListRules::selectionSummary(const std::vector<InstalledApp> &selectedApps)
{
    // The vector's unsigned size is converted once, and the same number feeds both the digits and
    // the choice of word form.
    const auto count = static_cast<qint64>(selectedApps.size());
    return QStringLiteral("Выбрано: ") + QString::number(count) + QLatin1Char(' ')
        + DisplayFormat::plural(count,
            { QStringLiteral("приложение"), QStringLiteral("приложения"), QStringLiteral("приложений") })
        + QStringLiteral(" · ") + DisplayFormat::bytes(totalSize(selectedApps));
}

QString ApplicationListRules::warningsText(qsizetype warningCount)
{
    return QStringLiteral("Не удалось прочитать ") + QString::number(warningCount) + QLatin1Char(' ')
        + DisplayFormat::plural(
            warningCount, { QStringLiteral("объект"), QStringLiteral("объекта"), QStringLiteral("объектов") })
        + QStringLiteral(". Эти приложения могли не попасть в список.");
}

QString ApplicationListRules::oldAppsTagText(const std::vector<InstalledApp> &oldApps)
{
    const auto count = static_cast<qint64>(oldApps.size());
    // Adjective and noun change together, so each form holds the whole phrase: 1 старое
    // приложение, 2 старых приложения, 5 старых приложений.
    return QString::number(count) + QLatin1Char(' ')
        + DisplayFormat::plural(count,
            { QStringLiteral("старое приложение"), QStringLiteral("старых приложения"),
                QStringLiteral("старых приложений") })
        + QStringLiteral(" · ") + DisplayFormat::bytes(totalSize(oldApps));
}

QString ApplicationListRules::listCountText(qsizetype visibleCount)
{
    return QString::number(visibleCount) + QLatin1Char(' ')
        + DisplayFormat::plural(visibleCount,
            { QStringLiteral("приложение"), QStringLiteral("приложения"), QStringLiteral("приложений") });
}

QString ApplicationListRules::selectedCountText(qsizetype selectedCount)
{
    return QStringLiteral("Отмечено: ") + QString::number(selectedCount);
}

QString ApplicationListRules::versionLine(const InstalledApp &app)
{
    return QStringLiteral("Версия ") + app.version() + QStringLiteral(" · ") + app.bundleIdentifier();
}

} // namespace Pellistrander
