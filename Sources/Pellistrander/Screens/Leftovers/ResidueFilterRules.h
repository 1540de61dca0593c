#pragma once

#include "Components/ConfirmationLine.h"
#include "Components/SelectionState.h"
#include "Model/OwnerResidueGroup.h"
#include "Model/PathSet.h"
#include "Screens/Leftovers/ResidueFilter.h"

#include <AppRecords.h>

#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace Pellistrander {

class AppModel;

// The leftovers screen's rules: what each filter lists, how linked leftovers are grouped by owner and
// ordered, and the texts built from counts and sizes. Pure functions of their inputs; nothing is cached.
class ResidueFilterRules {
public:
    ResidueFilterRules() = delete;

    // The leftovers the filter groups by owner, in the model's order; none under `orphan`.
    static std::vector<CleanCore::ResidueItem> linkedSource(ResidueFilter filter, const AppModel &model);
    // One group per owner bundle identifier ("unknown" without one), keys compared as exact texts, items in
    // list order, the groups stably sorted by owner name in the file browser's order.
    static std::vector<OwnerResidueGroup> groupByOwner(const std::vector<CleanCore::ResidueItem> &items);
    static std::vector<OwnerResidueGroup> visibleLinkedGroups(ResidueFilter filter, const AppModel &model);
    static bool showsOrphans(ResidueFilter filter);

    // The heading of the controls row.
    static QString listTitle(ResidueFilter filter);
    // The caption beside it; under `all` built from the linked leftovers in the groups and the orphans.
    static QString controlsCaption(
        ResidueFilter filter, const std::vector<OwnerResidueGroup> &visibleGroups, qsizetype orphanCount);

    // "Выбрано: 3 объекта · 1,5 МБ" over the ticked leftovers.
    static QString selectionSummary(const std::vector<CleanCore::ResidueItem> &selected);
    // The text of the scan-warnings notice for `count` warnings.
    static QString warningsText(qsizetype count);
    // "3 объекта · 1,5 МБ": a card's count and size line.
    static QString countLine(qsizetype count, qint64 totalBytes);
    // The kind's title and the folder holding the item, home written as "~".
    static QString locationLine(const CleanCore::ResidueItem &item);
    // Off when none of the group's items is ticked, on when all are, mixed otherwise.
    static SelectionState groupSelectionState(const OwnerResidueGroup &group, const PathSet &selectedPaths);
    static qsizetype selectedCount(const OwnerResidueGroup &group, const PathSet &selectedPaths);

    // The confirmation sheet's order: by owner name (the identifier for a possible leftover), then, for
    // owner names that are the same text, by path.
    static void sortForConfirmation(std::vector<CleanCore::ResidueItem> &items);
    // One line per ticked leftover, in confirmation order, each with a new id.
    static QList<ConfirmationLine> confirmationLines(std::vector<CleanCore::ResidueItem> selected);

    // The application whose icon stands for the owner: the first in list order whose bundle identifier is
    // exactly `bundleID`; nullptr without an identifier or a match.
    static const CleanCore::InstalledApp *iconOwner(
        const std::optional<QString> &bundleID, const std::vector<CleanCore::InstalledApp> &apps);
};

} // namespace Pellistrander
