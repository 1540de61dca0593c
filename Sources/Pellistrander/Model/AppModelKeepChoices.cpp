/*
 * Decides which copy of a duplicate group stays and which copies are ticked for removal. The keep
 * copy is resolved through keepPath, which prefers the user's stored choice and falls back to the
 * group's suggestion. Keep choices are stored by group hash, while the ticks of all groups share
 * one set of paths. The editing methods do nothing while duplicates are busy; otherwise they
 * change a copy of that state and publish it whole through the setters.
 */
#include "Model/AppModel.h"

#include <algorithm>

namespace Pellistrander {

using namespace CleanCore;

namespace {

bool hasFile(const DuplicateGroup &group, const QString &path)
{
    return std::any_of(group.files().begin(), group.files().end(),
        [&](const DuplicateFile &file) { return file.id() == path; });
}

} // namespace

QString AppModel::keepPath(const DuplicateGroup &group) const
{
    const auto stored = m_duplicateKeepPaths.constFind(group.hash());
    // A stored choice counts only while its file is still in the group; once that copy has been
    // moved, the suggestion takes over. Without a suggestion the result is an empty string.
    if (stored != m_duplicateKeepPaths.constEnd() && hasFile(group, *stored))
        return *stored;
    const std::optional<DuplicateFile> suggested = group.suggestedKeep();
    return suggested ? suggested->id() : QString();
}

void AppModel::toggleDuplicateFile(const DuplicateFile &file, const DuplicateGroup &group)
{
    if (isBusyWithDuplicates())
        return;
    // The keep copy cannot be ticked; another copy has to be made the keep copy first.
    if (file.id() == keepPath(group))
        return;
    PathSet paths = m_selectedDuplicatePaths;
    if (paths.contains(file.id()))
        paths.remove(file.id());
    else
        paths.insert(file.id());
    setSelectedDuplicatePaths(std::move(paths));
}

void AppModel::setDuplicateKeep(const DuplicateFile &file, const DuplicateGroup &group)
{
    if (isBusyWithDuplicates())
        return;
    // Read before the new choice is stored, since keepPath would return the new file afterwards.
    const QString previous = keepPath(group);
    if (previous == file.id())
        return;

    QHash<QString, QString> keepPaths = m_duplicateKeepPaths;
    keepPaths.insert(group.hash(), file.id());
    setDuplicateKeepPaths(std::move(keepPaths));

    // The copy that stayed until now becomes a ticked extra copy.
    PathSet paths = m_selectedDuplicatePaths;
    // With a kept and b and c ticked, choosing b leaves b kept and a and c ticked.
    paths.remove(file.id());
    // The previous path is empty when the group had neither a choice nor a suggestion; then there
    // is nothing to tick.
    if (hasFile(group, previous))
        paths.insert(previous);
    setSelectedDuplicatePaths(std::move(paths));
}

SelectionState AppModel::duplicateSelectionState(const DuplicateGroup &group) const
{
    const QString keep = keepPath(group);
    qsizetype extras = 0;
    qsizetype ticked = 0;
    for (const DuplicateFile &file : group.files()) {
        if (file.id() == keep)
            continue;
        ++extras;
        if (m_selectedDuplicatePaths.contains(file.id()))
            ++ticked;
    }
    // Tested first so that a group without extra copies is off: its zero ticks also equal its zero
    // extras.
    if (ticked == 0)
        return SelectionState::off;
    return ticked == extras ? SelectionState::on : SelectionState::mixed;
}

void AppModel::toggleDuplicateGroup(const DuplicateGroup &group)
{
    if (isBusyWithDuplicates())
        return;
    // Only a fully ticked group is unticked. With one of two extras ticked the state is mixed, and
    // the toggle ticks both.
    const bool untick = duplicateSelectionState(group) == SelectionState::on;
    const QString keep = keepPath(group);
    PathSet paths = m_selectedDuplicatePaths;
    for (const DuplicateFile &file : group.files()) {
        if (file.id() == keep)
            continue;
        if (untick)
            paths.remove(file.id());
        else
            paths.insert(file.id());
    }
    setSelectedDuplicatePaths(std::move(paths));
}

void AppModel::selectAllDuplicateExtras()
{
    if (isBusyWithDuplicates())
        return;
    // Stores the suggestion for each group that has no choice yet; existing choices are left
    // alone.
    QHash<QString, QString> keepPaths = m_duplicateKeepPaths;
    for (const DuplicateGroup &group : m_duplicateGroups) {
        if (keepPaths.contains(group.hash()))
            continue;
        if (const std::optional<DuplicateFile> suggested = group.suggestedKeep())
            keepPaths.insert(group.hash(), suggested->id());
    }
    // Must come before the next loop, because keepPath reads the model's choices and not this
    // local copy.
    setDuplicateKeepPaths(std::move(keepPaths));

    PathSet paths = m_selectedDuplicatePaths;
    for (const DuplicateGroup &group : m_duplicateGroups) {
        const QString keep = keepPath(group);
        for (const DuplicateFile &file : group.files()) {
            if (file.id() != keep)
                paths.insert(file.id());
        }
    }
    setSelectedDuplicatePaths(std::move(paths));
}

// Sums over all groups, whatever is ticked.
qint64 AppModel::duplicatePotentialSavings() const
{
    qint64 total = 0;
    for (const DuplicateGroup &group : m_duplicateGroups)
        total += group.potentialSavingsBytes();
    return total;
}

qint64 AppModel::duplicateExtraFileCount() const
{
    qint64 count = 0;
    for (const DuplicateGroup &group : m_duplicateGroups) {
        // An empty group would otherwise subtract one. Groups of three and two files give 2 + 1 =
        // 3 extra copies.
        if (!group.files().empty())
            count += qint64(group.files().size()) - 1;
    }
    return count;
}

} // namespace Pellistrander
