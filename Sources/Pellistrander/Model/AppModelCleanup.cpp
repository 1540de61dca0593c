/*
 * Moves the chosen applications, residues or duplicate copies to the Trash and undoes earlier
 * moves. A trash command takes a snapshot of its batch, startMove runs the service on the cleanup
 * worker, and the report returns to the matching finish method together with a new journal read
 * and a possible fault. The lists and selections are then pruned by what the report says was
 * moved, not by what was requested. The trashing flag goes up before the worker starts and comes
 * down when the outcome arrives.
 */
#include "Model/AppModel.h"

#include "Model/ReportAlerts.h"

#include <CleanupService.h>
#include <JournalStore.h>
#include <UnexpectedError.h>

#include <exception>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// These paths are matched against the ids of the listed items, so an item's id has to be its
// original path for pruning to find it.
PathSet movedPaths(const TrashReport &report)
{
    PathSet moved;
    for (const MovedItem &item : report.moved())
        moved.insert(item.originalPath());
    return moved;
}

// Keeps the order of the items; those that failed to move are absent from the set and so stay
// listed.
template <typename T> std::vector<T> withoutMoved(const std::vector<T> &items, const PathSet &moved)
{
    std::vector<T> kept;
    for (const T &item : items) {
        if (!moved.contains(item.id()))
            kept.push_back(item);
    }
    return kept;
}

} // namespace

// The common frame of the three trash commands: `move` runs on the worker, `finish` runs on the
// model afterwards. The batch is hidden inside `move`, so the caller has to say separately whether
// it is empty.
void AppModel::startMove(bool batchIsEmpty, const QString &emptyMessage,
    std::function<TrashReport(CleanupService &)> move,
    void (AppModel::*finish)(const CleanupOutcome<TrashReport> &))
{
    // Checked before the flag is raised, because no worker starts here and nothing would lower it
    // again.
    if (batchIsEmpty) {
        setAlert(AppAlert::make(QStringLiteral("Ничего не выбрано"), emptyMessage));
        return;
    }
    setIsTrashing(true);
    // The stop token is left unnamed and is not passed on: a stop request does not reach a move
    // that has begun.
    m_cleanupWorker.start([this, service = m_cleanupService, move = std::move(move), finish](
                              const StopToken &) {
        std::optional<TrashReport> report;
        std::optional<QString> fault;
        try {
            report = move(*service);
        } catch (...) {
            // The service turns a fault of one item into that item's failure, so what escapes it leaves
            // the batch's extent unknown: it is said as such, never as "nothing moved".
            report = TrashReport({}, {});
            fault = describeUnexpectedError(std::current_exception());
        }
        // The report is set on both paths, so the dereference holds. The journal is read after the
        // move, also after a fault, so it is never older than the move it is shown with.
        CleanupOutcome<TrashReport> outcome { std::move(*report), readJournal(), fault };
        handBack(this, [outcome = std::move(outcome), finish](AppModel &model) { (model.*finish)(outcome); });
    });
}

void AppModel::trashSelectedApps()
{
    if (isBusy())
        return;
    std::vector<InstalledApp> batch = selectedApps();
    // Taken before the call on purpose. The order in which arguments are evaluated is not fixed,
    // so batch.empty() written next to the std::move could look at a vector already emptied.
    const bool empty = batch.empty();
    startMove(
        empty, QStringLiteral("Отметьте приложения, которые хотите переместить в Корзину."),
        [batch = std::move(batch)](CleanupService &service) { return service.trashApplications(batch); },
        &AppModel::finishAppCleanup);
}

void AppModel::trashSelectedResidues()
{
    if (isBusy())
        return;
    std::vector<ResidueItem> batch = selectedResidues();
    const bool empty = batch.empty();
    startMove(
        empty, QStringLiteral("Отметьте остатки, которые хотите переместить в Корзину."),
        [batch = std::move(batch)](CleanupService &service) { return service.trashResidues(batch); },
        &AppModel::finishResidueCleanup);
}

void AppModel::trashSelectedDuplicates()
{
    if (isBusy())
        return;
    // The service is given the roots of the search that produced the groups, not the folders
    // listed now, so a finished search must exist.
    if (!m_lastDuplicateSettings || m_lastDuplicateRoots.isEmpty()) {
        setAlert(AppAlert::make(QStringLiteral("Сначала выполните поиск"),
            QStringLiteral("Список дубликатов устарел. Запустите поиск ещё раз.")));
        return;
    }

    // Only ticked extra copies of current groups are sent; a ticked keep copy never is.
    std::vector<DuplicateCleanupGroup> batch;
    for (const DuplicateGroup &group : m_duplicateGroups) {
        const QString keep = keepPath(group);
        QStringList copies;
        std::optional<FileIdentity> keepIdentity;
        std::vector<std::optional<FileIdentity>> identities;
        // With files a, b and c, keep copy a and ticks on a and c, a gives only its identity, c
        // joins the copies and b is left out.
        for (const DuplicateFile &file : group.files()) {
            if (file.id() == keep)
                keepIdentity = file.identity();
            else if (m_selectedDuplicatePaths.contains(file.id())) {
                copies.append(file.path());
                // Appended in step with the copies, so index i means the same file in both lists.
                identities.push_back(file.identity());
            }
        }
        // A group with no ticked extra copy is not sent, so an empty batch means that nothing was
        // ticked.
        if (!copies.isEmpty())
            batch.emplace_back(
                keep, copies, group.hash(), group.sizeBytes(), keepIdentity, std::move(identities));
    }
    const bool empty = batch.empty();
    startMove(
        empty, QStringLiteral("Отметьте лишние копии, которые хотите переместить в Корзину."),
        [batch = std::move(batch), roots = m_lastDuplicateRoots](
            CleanupService &service) { return service.trashDuplicates(batch, roots); },
        &AppModel::finishDuplicateCleanup);
}

void AppModel::undoEntry(const JournalEntry &entry)
{
    if (isBusy())
        return;
    setIsTrashing(true);
    // Only the entry's id is captured: the referenced entry may be gone by the time the worker
    // runs.
    m_cleanupWorker.start([this, service = m_cleanupService, entryID = entry.id()](const StopToken &) {
        UndoReport report({}, {});
        try {
            report = service->undo(entryID);
        } catch (...) {
            // A fault here belongs to no single item, so it is filed as a failure under "/". The
            // fault field of the outcome stays empty and the alert is built from the report alone.
            report = UndoReport(
                {}, { TrashFailure(QStringLiteral("/"), describeUnexpectedError(std::current_exception())) });
        }
        CleanupOutcome<UndoReport> outcome { std::move(report), readJournal(), std::nullopt };
        handBack(this, [outcome = std::move(outcome)](AppModel &model) { model.finishUndo(outcome); });
    });
}

// The shared ending of the three moves; `prune` receives the moved paths and updates the lists of
// its own kind. After a fault the report is empty, so nothing is pruned and the interruption alert
// replaces the success title.
void AppModel::finishCleanup(const CleanupOutcome<TrashReport> &outcome, const QString &successTitle,
    const std::function<void(const PathSet &moved)> &prune)
{
    setIsTrashing(false);
    prune(movedPaths(outcome.report));
    applyJournalRead(outcome.journal, JournalReadUse::afterCleanup);
    if (outcome.fault)
        setAlert(ReportAlerts::interruptedAlert(*outcome.fault));
    else
        setAlert(ReportAlerts::reportAlert(outcome.report, successTitle));
}

void AppModel::finishAppCleanup(const CleanupOutcome<TrashReport> &outcome)
{
    finishCleanup(outcome, QStringLiteral("Приложения перемещены в Корзину"), [this](const PathSet &moved) {
        setApps(withoutMoved(m_apps, moved));
        // The selection is cut by the same set as the list, so no tick remains for an item that
        // has left it.
        PathSet selection = m_selectedAppPaths;
        selection.subtract(moved);
        setSelectedAppPaths(std::move(selection));
    });
}

void AppModel::finishResidueCleanup(const CleanupOutcome<TrashReport> &outcome)
{
    finishCleanup(outcome, QStringLiteral("Остатки перемещены в Корзину"), [this](const PathSet &moved) {
        setResidues(withoutMoved(m_residues, moved));
        PathSet selection = m_selectedResiduePaths;
        selection.subtract(moved);
        setSelectedResiduePaths(std::move(selection));
    });
}

void AppModel::finishDuplicateCleanup(const CleanupOutcome<TrashReport> &outcome)
{
    finishCleanup(outcome, QStringLiteral("Лишние копии перемещены в Корзину"), [this](const PathSet &moved) {
        // A group keeps its unmoved files and disappears when fewer than two remain.
        std::vector<DuplicateGroup> remaining;
        // Of three files, one moved leaves a group of two; two moved leave a single file, which is
        // no duplicate any more.
        for (const DuplicateGroup &group : m_duplicateGroups) {
            std::vector<DuplicateFile> files = withoutMoved(group.files(), moved);
            if (files.size() >= 2)
                remaining.emplace_back(group.hash(), group.sizeBytes(), std::move(files));
        }
        setDuplicateGroups(std::move(remaining));

        PathSet selection = m_selectedDuplicatePaths;
        selection.subtract(moved);
        setSelectedDuplicatePaths(std::move(selection));

        QHash<QString, QString> keepPaths;
        // Runs after setDuplicateGroups because it reads the pruned groups: the keep choice of a
        // group that disappeared is dropped with it.
        for (const DuplicateGroup &group : m_duplicateGroups) {
            const auto stored = m_duplicateKeepPaths.constFind(group.hash());
            if (stored != m_duplicateKeepPaths.constEnd())
                keepPaths.insert(group.hash(), *stored);
        }
        setDuplicateKeepPaths(std::move(keepPaths));
    });
}

// Undo prunes nothing and leaves the selections alone; it refreshes the journal and reports the
// result.
void AppModel::finishUndo(const CleanupOutcome<UndoReport> &outcome)
{
    setIsTrashing(false);
    applyJournalRead(outcome.journal, JournalReadUse::afterCleanup);
    setAlert(ReportAlerts::undoAlert(outcome.report));
}

void AppModel::reloadJournal()
{
    startJournalRead(JournalReadUse::reload);
}

void AppModel::showWarnings(const QStringList &warnings, const QString &title)
{
    if (warnings.isEmpty())
        return;
    setAlert(AppAlert::make(title, ReportAlerts::warningsMessage(warnings)));
}

} // namespace Pellistrander
