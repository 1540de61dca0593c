/*
 * Decides what the leftovers screen lists and how it words it, without keeping state between
 * calls. For the list, a filter picks a set of residues from the model, and these are grouped by
 * owner and sorted by name; orphans stay out of the groups and are only switched on or off by
 * showsOrphans(). For the confirmation, the selected residues are ordered by owner and path, then
 * turned into lines of text. The remaining functions derive captions, counts, tick states and the
 * owner's icon record from the values passed in.
 */
#include "Screens/Leftovers/ResidueFilterRules.h"

#include "Model/AppModel.h"

#include <DisplayFormat.h>
#include <PathNames.h>
#include <TextRules.h>

#include <QHash>

#include <algorithm>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// Forms in the order Russian uses them with 1, 2 and 5: 1 объект, 2 объекта, 5 объектов.
const DisplayFormat::PluralForms kObjectForms { QStringLiteral("объект"), QStringLiteral("объекта"),
    QStringLiteral("объектов") };

qint64 totalSize(const std::vector<ResidueItem> &items)
{
    qint64 total = 0;
    for (const ResidueItem &item : items)
        total += item.sizeBytes();
    return total;
}

// The text the confirmation is sorted by: the owner's name or, for a residue with no owner name,
// its own identifier.
QString ownerKey(const ResidueItem &item)
{
    return item.ownerName().value_or(item.identifier());
}

} // namespace

// The orphan filter yields an empty list here, so visibleLinkedGroups() then gives no groups and
// showsOrphans() alone brings content to the screen.
std::vector<ResidueItem> ResidueFilterRules::linkedSource(ResidueFilter filter, const AppModel &model)
{
    switch (filter) {
    case ResidueFilter::all:
        return model.linkedResidues();
    case ResidueFilter::strong:
        return model.strongResidues();
    case ResidueFilter::name:
        return model.nameMatchedResidues();
    case ResidueFilter::orphan:
        return {};
    }
    return {};
}

std::vector<OwnerResidueGroup> ResidueFilterRules::groupByOwner(const std::vector<ResidueItem> &items)
{
    // Residues without a bundle ID all share this one key, but their group's ownerBundleID stays
    // empty, so iconOwner() finds no app for it.
    const QString unknown = QStringLiteral("unknown");
    std::vector<OwnerResidueGroup> groups;
    // Holds positions rather than pointers, because push_back may reallocate the groups. For
    // owners x, y, x it maps x to 0 and y to 1, and the third item joins group 0.
    QHash<QString, std::size_t> indexByKey;
    for (const ResidueItem &item : items) {
        const QString key = item.ownerBundleID().value_or(unknown);
        auto found = indexByKey.constFind(key);
        if (found == indexByKey.constEnd()) {
            found = indexByKey.insert(key, groups.size());
            OwnerResidueGroup group;
            group.id = key;
            // The first item seen for a key names the group; a different owner name on a later
            // item is ignored.
            group.ownerName = item.ownerName().value_or(key);
            group.ownerBundleID = item.ownerBundleID();
            groups.push_back(std::move(group));
        }
        groups[*found].items.push_back(item);
    }
    // Reorders the groups, so the positions in indexByKey no longer hold after this line. Items
    // inside a group keep their input order.
    TextRules::stableSortByName(groups, [](const OwnerResidueGroup &group) { return group.ownerName; });
    return groups;
}

std::vector<OwnerResidueGroup> ResidueFilterRules::visibleLinkedGroups(
    ResidueFilter filter, const AppModel &model)
{
    return groupByOwner(linkedSource(filter, model));
}

bool ResidueFilterRules::showsOrphans(ResidueFilter filter)
{
    return filter == ResidueFilter::all || filter == ResidueFilter::orphan;
}

QString ResidueFilterRules::listTitle(ResidueFilter filter)
{
    switch (filter) {
    case ResidueFilter::all:
        return QStringLiteral("Найденные остатки");
    case ResidueFilter::strong:
        return QStringLiteral("Совпадения по Bundle ID");
    case ResidueFilter::name:
        return QStringLiteral("Совпадения по имени");
    case ResidueFilter::orphan:
        return QStringLiteral("Возможные остатки удалённых приложений");
    }
    return {};
}

QString ResidueFilterRules::controlsCaption(
    ResidueFilter filter, const std::vector<OwnerResidueGroup> &visibleGroups, qsizetype orphanCount)
{
    switch (filter) {
    case ResidueFilter::all: {
        // Counts items, not groups: groups of 3 and 2 items with 4 orphans give "5 связанных · 4
        // возможных". The other filters ignore both arguments.
        qsizetype linked = 0;
        for (const OwnerResidueGroup &group : visibleGroups)
            linked += qsizetype(group.items.size());
        return QString::number(linked) + QStringLiteral(" связанных · ") + QString::number(orphanCount)
            + QStringLiteral(" возможных");
    }
    case ResidueFilter::strong:
        return QStringLiteral("Надёжное совпадение с идентификатором приложения");
    case ResidueFilter::name:
        return QStringLiteral("Проверьте вручную");
    case ResidueFilter::orphan:
        return QStringLiteral("Требуют вашего решения");
    }
    return {};
}

QString ResidueFilterRules::selectionSummary(const std::vector<ResidueItem> &selected)
{
    const auto count = qint64(selected.size());
    return QStringLiteral("Выбрано: ") + QString::number(count) + QLatin1Char(' ')
        + DisplayFormat::plural(count, kObjectForms) + QStringLiteral(" · ")
        + DisplayFormat::bytes(totalSize(selected));
}

QString ResidueFilterRules::warningsText(qsizetype count)
{
    return QStringLiteral("Не удалось прочитать ") + QString::number(count) + QLatin1Char(' ')
        + DisplayFormat::plural(
            count, { QStringLiteral("замечание"), QStringLiteral("замечания"), QStringLiteral("замечаний") })
        + QStringLiteral(". Часть остатков могла быть пропущена.");
}

QString ResidueFilterRules::countLine(qsizetype count, qint64 totalBytes)
{
    return QString::number(count) + QLatin1Char(' ') + DisplayFormat::plural(count, kObjectForms)
        + QStringLiteral(" · ") + DisplayFormat::bytes(totalBytes);
}

QString ResidueFilterRules::locationLine(const ResidueItem &item)
{
    return title(item.kind()) + QStringLiteral(" · ")
        + DisplayFormat::abbreviatedPath(PathNames::parentPath(item.path()));
}

// Counts by item id, so selected paths that belong to other groups have no effect.
qsizetype ResidueFilterRules::selectedCount(const OwnerResidueGroup &group, const PathSet &selectedPaths)
{
    if (selectedPaths.isEmpty())
        return 0;
    return std::count_if(group.items.begin(), group.items.end(),
        [&](const ResidueItem &item) { return selectedPaths.contains(item.id()); });
}

SelectionState ResidueFilterRules::groupSelectionState(
    const OwnerResidueGroup &group, const PathSet &selectedPaths)
{
    const qsizetype count = selectedCount(group, selectedPaths);
    // Tested before the full match so that an empty group, where both numbers are 0, is off and
    // not on. With 3 items, 0 selected gives off, 2 mixed and 3 on.
    if (count == 0)
        return SelectionState::off;
    if (count == qsizetype(group.items.size()))
        return SelectionState::on;
    return SelectionState::mixed;
}

void ResidueFilterRules::sortForConfirmation(std::vector<ResidueItem> &items)
{
    // Brings keys that collate as equal next to each other; the search for the end of a run below
    // depends on that.
    std::stable_sort(items.begin(), items.end(), [](const ResidueItem &a, const ResidueItem &b) {
        return TextRules::localizedLess(ownerKey(a), ownerKey(b));
    });
    // Only owner keys that are the same text fall back to the path. Keys that collate as the same but
    // are spelled differently (canonically equivalent forms) keep their order, so within such a run
    // each exact key's items are ordered by path among the places those items already hold.
    for (auto run = items.begin(); run != items.end();) {
        const QString runKey = ownerKey(*run);
        const auto runEnd = std::find_if(run, items.end(), [&](const ResidueItem &item) {
            return TextRules::localizedStandardCompare(ownerKey(item), runKey) != 0;
        });
        // Keys already handled in this run, so each exact spelling is sorted once, at its first
        // occurrence.
        QStringList sortedKeys;
        for (auto it = run; it != runEnd; ++it) {
            const QString key = ownerKey(*it);
            if (sortedKeys.contains(key))
                continue;
            sortedKeys << key;
            // Positions counted from the start of the whole list, not of the run. With keys K, L,
            // K and paths /b, /c, /a, key K holds places 0 and 2; after sorting, /a goes to 0 and
            // /b to 2, while L stays at 1.
            std::vector<qsizetype> places;
            std::vector<ResidueItem> sameKey;
            for (auto other = it; other != runEnd; ++other) {
                if (ownerKey(*other) == key) {
                    places.push_back(other - items.begin());
                    sameKey.push_back(*other);
                }
            }
            std::stable_sort(sameKey.begin(), sameKey.end(), [](const ResidueItem &a, const ResidueItem &b) {
                return TextRules::localizedLess(a.path(), b.path());
            });
            // Each place receives an item with the same key it held before, so the outer scan over
            // the run still meets every key where it was.
            for (std::size_t i = 0; i < places.size(); ++i)
                items[std::size_t(places[i])] = std::move(sameKey[i]);
        }
        run = runEnd;
    }
}

// Takes the list by value, so sorting leaves the caller's order alone. A residue without an owner
// name shows the general phrase but is still sorted by its identifier, so such lines can stand
// between named owners.
QList<ConfirmationLine> ResidueFilterRules::confirmationLines(std::vector<ResidueItem> selected)
{
    sortForConfirmation(selected);
    QList<ConfirmationLine> lines;
    lines.reserve(qsizetype(selected.size()));
    for (const ResidueItem &item : selected) {
        const QString owner
            = item.ownerName().value_or(QStringLiteral("Возможный остаток удалённого приложения"));
        lines.append(ConfirmationLine(symbolName(item.kind()), item.name(),
            title(item.kind()) + QStringLiteral(" · ") + owner, DisplayFormat::bytes(item.sizeBytes())));
    }
    return lines;
}

// Returns a pointer into `apps`, valid only while that vector lives and is not changed. It is
// nullptr when there is no bundle ID or no app has exactly that one; of several matches the first
// wins.
const InstalledApp *ResidueFilterRules::iconOwner(
    const std::optional<QString> &bundleID, const std::vector<InstalledApp> &apps)
{
    if (!bundleID)
        return nullptr;
    const auto found = std::find_if(apps.begin(), apps.end(),
        [&](const InstalledApp &app) { return app.bundleIdentifier() == *bundleID; });
    return found == apps.end() ? nullptr : &*found;
}

} // namespace Pellistrander
