/*
 * Derives filtered lists and size totals from the scanned applications and leftovers, and changes
 * the two sets of ticked paths. The lists are copies built anew on each call, so they reflect
 * m_apps and m_residues at that moment. Each selection method prepares a complete PathSet and
 * passes it to its setter once, instead of editing the stored set path by path.
 */
#include "Model/AppModel.h"

namespace Pellistrander {

using namespace CleanCore;

namespace {

// Copies the items that pass, in their original order; an empty input gives an empty result.
template <typename T, typename Keep> std::vector<T> filtered(const std::vector<T> &items, Keep keep)
{
    std::vector<T> result;
    for (const T &item : items) {
        if (keep(item))
            result.push_back(item);
    }
    return result;
}

template <typename T> qint64 totalSize(const std::vector<T> &items)
{
    qint64 total = 0;
    for (const T &item : items)
        total += item.sizeBytes();
    return total;
}

} // namespace

std::vector<InstalledApp> AppModel::oldApps() const
{
    return filtered(m_apps, [this](const InstalledApp &app) { return app.isOld(now(), m_oldThresholdDays); });
}

std::vector<InstalledApp> AppModel::selectedApps() const
{
    // Goes through the applications, not the ticks, so a ticked path without a matching
    // application in m_apps adds nothing.
    return filtered(
        m_apps, [this](const InstalledApp &app) { return m_selectedAppPaths.contains(app.id()); });
}

std::vector<ResidueItem> AppModel::linkedResidues() const
{
    return filtered(m_residues, [](const ResidueItem &item) { return !item.isOrphan(); });
}

std::vector<ResidueItem> AppModel::strongResidues() const
{
    return filtered(m_residues,
        [](const ResidueItem &item) { return item.confidence() == ResidueConfidence::bundleIdentifier; });
}

std::vector<ResidueItem> AppModel::nameMatchedResidues() const
{
    return filtered(m_residues,
        [](const ResidueItem &item) { return item.confidence() == ResidueConfidence::nameMatch; });
}

std::vector<ResidueItem> AppModel::orphanResidues() const
{
    return filtered(m_residues, [](const ResidueItem &item) { return item.isOrphan(); });
}

std::vector<ResidueItem> AppModel::selectedResidues() const
{
    return filtered(
        m_residues, [this](const ResidueItem &item) { return m_selectedResiduePaths.contains(item.id()); });
}

qint64 AppModel::residuesTotalSize() const
{
    return totalSize(m_residues);
}

qint64 AppModel::orphanResiduesSize() const
{
    return totalSize(orphanResidues());
}

void AppModel::toggleApp(const InstalledApp &app)
{
    // A running application can be neither ticked nor unticked here.
    if (app.isRunning() || isBusyWithApplications())
        return;
    PathSet paths = m_selectedAppPaths;
    if (paths.contains(app.id()))
        paths.remove(app.id());
    else
        paths.insert(app.id());
    setSelectedAppPaths(std::move(paths));
}

void AppModel::selectOldApps()
{
    // Starts from an empty set, so earlier ticks on applications that are not old are dropped.
    PathSet paths;
    for (const InstalledApp &app : oldApps()) {
        if (!app.isRunning())
            paths.insert(app.id());
    }
    setSelectedAppPaths(std::move(paths));
}

void AppModel::setAppSelection(const std::vector<InstalledApp> &apps, bool selected)
{
    // Starts from the current set, so applications outside the given list keep their ticks.
    PathSet paths = m_selectedAppPaths;
    for (const InstalledApp &app : apps) {
        // Skipped in both directions: clearing a selection leaves a running application's tick as
        // it was.
        if (app.isRunning())
            continue;
        if (selected)
            paths.insert(app.id());
        else
            paths.remove(app.id());
    }
    setSelectedAppPaths(std::move(paths));
}

void AppModel::toggleResidue(const ResidueItem &item)
{
    if (isBusy())
        return;
    PathSet paths = m_selectedResiduePaths;
    if (paths.contains(item.id()))
        paths.remove(item.id());
    else
        paths.insert(item.id());
    setSelectedResiduePaths(std::move(paths));
}

void AppModel::selectStrongResidues()
{
    // Replaces the whole selection: leftovers matched by name alone lose their ticks.
    PathSet paths;
    for (const ResidueItem &item : strongResidues())
        paths.insert(item.id());
    setSelectedResiduePaths(std::move(paths));
}

void AppModel::setResidueSelection(const std::vector<ResidueItem> &items, bool selected)
{
    // Leftovers outside the given list keep their ticks, and adding one that is already ticked
    // changes nothing.
    PathSet paths = m_selectedResiduePaths;
    for (const ResidueItem &item : items) {
        if (selected)
            paths.insert(item.id());
        else
            paths.remove(item.id());
    }
    setSelectedResiduePaths(std::move(paths));
}

} // namespace Pellistrander
