#include "Model/AppModel.h"

#include "Model/ReportAlerts.h"

#include <CleanupService.h>
#include <JournalStore.h>

#include <exception>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// The service never throws; should it all the same, the batch ends as one that moved nothing, so the busy
// flag is cleared and the user is told, instead of the program ending on a worker thread.
template <typename Work> TrashReport guardedTrash(Work work)
{
    try {
        return work();
    } catch (...) {
        return TrashReport({}, {});
    }
}

PathSet movedPaths(const TrashReport &report)
{
    PathSet moved;
    for (const MovedItem &item : report.moved())
        moved.insert(item.originalPath());
    return moved;
}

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

void AppModel::trashSelectedApps()
{
    if (m_isTrashing || m_isScanningInstalled || m_isScanningDuplicates)
        return;
    std::vector<InstalledApp> batch = selectedApps();
    if (batch.empty()) {
        setAlert(AppAlert::make(QStringLiteral("Ничего не выбрано"),
            QStringLiteral("Отметьте приложения, которые хотите переместить в Корзину.")));
        return;
    }
    setIsTrashing(true);
    runCleanup([guard = QPointer<AppModel>(this), service = m_cleanupService, batch = std::move(batch)] {
        const TrashReport report = guardedTrash([&] { return service->trashApplications(batch); });
        handBack(guard, [report](AppModel &model) { model.finishAppCleanup(report); });
    });
}

void AppModel::trashSelectedResidues()
{
    if (m_isTrashing || m_isScanningInstalled || m_isScanningDuplicates)
        return;
    std::vector<ResidueItem> batch = selectedResidues();
    if (batch.empty()) {
        setAlert(AppAlert::make(QStringLiteral("Ничего не выбрано"),
            QStringLiteral("Отметьте остатки, которые хотите переместить в Корзину.")));
        return;
    }
    setIsTrashing(true);
    runCleanup([guard = QPointer<AppModel>(this), service = m_cleanupService, batch = std::move(batch)] {
        const TrashReport report = guardedTrash([&] { return service->trashResidues(batch); });
        handBack(guard, [report](AppModel &model) { model.finishResidueCleanup(report); });
    });
}

void AppModel::trashSelectedDuplicates()
{
    if (m_isTrashing || m_isScanningInstalled || m_isScanningDuplicates)
        return;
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
        for (const DuplicateFile &file : group.files()) {
            if (file.id() != keep && m_selectedDuplicatePaths.contains(file.id()))
                copies.append(file.path());
        }
        if (!copies.isEmpty())
            batch.emplace_back(keep, copies, group.hash(), group.sizeBytes());
    }
    if (batch.empty()) {
        setAlert(AppAlert::make(QStringLiteral("Ничего не выбрано"),
            QStringLiteral("Отметьте лишние копии, которые хотите переместить в Корзину.")));
        return;
    }
    setIsTrashing(true);
    runCleanup([guard = QPointer<AppModel>(this), service = m_cleanupService, batch = std::move(batch),
                   roots = m_lastDuplicateRoots] {
        const TrashReport report = guardedTrash([&] { return service->trashDuplicates(batch, roots); });
        handBack(guard, [report](AppModel &model) { model.finishDuplicateCleanup(report); });
    });
}

void AppModel::undoEntry(const JournalEntry &entry)
{
    if (m_isTrashing || m_isScanningDuplicates || m_isScanningInstalled)
        return;
    setIsTrashing(true);
    runCleanup([guard = QPointer<AppModel>(this), service = m_cleanupService, entryID = entry.id()] {
        UndoReport report({}, {});
        try {
            report = service->undo(entryID);
        } catch (const std::exception &error) {
            report = UndoReport({}, { TrashFailure(QStringLiteral("/"), QString::fromUtf8(error.what())) });
        }
        handBack(guard, [report](AppModel &model) { model.finishUndo(report); });
    });
}

void AppModel::finishAppCleanup(const TrashReport &report)
{
    setIsTrashing(false);
    const PathSet moved = movedPaths(report);
    setApps(withoutMoved(m_apps, moved));
    PathSet selection = m_selectedAppPaths;
    selection.subtract(moved);
    setSelectedAppPaths(std::move(selection));
    reloadJournal();
    setAlert(ReportAlerts::reportAlert(qsizetype(report.moved().size()), report.movedBytes(),
        report.failures(), QStringLiteral("Приложения перемещены в Корзину")));
}

void AppModel::finishResidueCleanup(const TrashReport &report)
{
    setIsTrashing(false);
    const PathSet moved = movedPaths(report);
    setResidues(withoutMoved(m_residues, moved));
    PathSet selection = m_selectedResiduePaths;
    selection.subtract(moved);
    setSelectedResiduePaths(std::move(selection));
    reloadJournal();
    setAlert(ReportAlerts::reportAlert(qsizetype(report.moved().size()), report.movedBytes(),
        report.failures(), QStringLiteral("Остатки перемещены в Корзину")));
}

void AppModel::finishDuplicateCleanup(const TrashReport &report)
{
    setIsTrashing(false);
    const PathSet moved = movedPaths(report);

    // A group keeps its unmoved files and disappears when fewer than two remain.
    std::vector<DuplicateGroup> remaining;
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
    for (const DuplicateGroup &group : m_duplicateGroups) {
        const auto stored = m_duplicateKeepPaths.constFind(group.hash());
        if (stored != m_duplicateKeepPaths.constEnd())
            keepPaths.insert(group.hash(), *stored);
    }
    setDuplicateKeepPaths(std::move(keepPaths));

    reloadJournal();
    setAlert(ReportAlerts::reportAlert(qsizetype(report.moved().size()), report.movedBytes(),
        report.failures(), QStringLiteral("Лишние копии перемещены в Корзину")));
}

void AppModel::finishUndo(const UndoReport &report)
{
    setIsTrashing(false);
    reloadJournal();
    setAlert(ReportAlerts::undoAlert(report));
}

void AppModel::reloadJournal()
{
    try {
        setJournalEntries(m_journalStore->load());
    } catch (const JournalError &error) {
        setAlert(AppAlert::make(QStringLiteral("Журнал недоступен"),
            QStringLiteral("Не удалось прочитать журнал: ") + error.description()));
    } catch (const std::exception &error) {
        setAlert(AppAlert::make(QStringLiteral("Журнал недоступен"),
            QStringLiteral("Не удалось прочитать журнал: ") + QString::fromUtf8(error.what())));
    }
}

void AppModel::showWarnings(const QStringList &warnings, const QString &title)
{
    if (warnings.isEmpty())
        return;
    setAlert(AppAlert::make(title, ReportAlerts::warningsMessage(warnings)));
}

} // namespace Pellistrander
