/*
 * Maintains the list of folders to search for duplicates and runs the search on a worker. A search
 * works on a snapshot of the settings and has its own run id; progress, result, cancellation and
 * failure return to the model with that id, so reports of another run are ignored. The snapshot is
 * stored with the result, which later shows whether the displayed groups still match the chosen
 * settings. Changes to the folder list are written to the settings file at once.
 */
#include "Model/AppModel.h"
#include "Model/SettingsFile.h"

#include <DisplayFormat.h>
#include <DuplicateScanner.h>
#include <PathSafety.h>
#include <UnexpectedError.h>

#include <exception>
#include <mutex>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// Keeps only the latest progress report of the scanning thread and asks the main thread for one drain at
// a time, so a flood of per-file reports never floods the event loop; the last report always arrives, and
// before the search's ending, which is queued after it.
class ProgressRelay {
public:
    // True when the caller must queue a drain.
    bool offer(const DuplicateScanProgress &progress)
    {
        // The scanning thread offers and the main thread takes, so both fields change only under
        // this lock.
        const std::lock_guard lock(m_mutex);
        m_pending = progress;
        // The exchange returns the old flag: the first offer gets true, later ones get false until
        // a drain runs. Reports 1, 2 and 3 offered before the drain cost one event, which delivers
        // report 3.
        return !std::exchange(m_drainQueued, true);
    }

    std::optional<DuplicateScanProgress> take()
    {
        const std::lock_guard lock(m_mutex);
        // The flag and the report are cleared under one lock. An offer that comes right after
        // finds the flag down and queues a new drain, so no report is left without one.
        m_drainQueued = false;
        return std::exchange(m_pending, std::nullopt);
    }

private:
    std::mutex m_mutex;
    std::optional<DuplicateScanProgress> m_pending;
    bool m_drainQueued = false;
};

} // namespace

DuplicateScanSettings AppModel::currentDuplicateSettings() const
{
    DuplicateScanSettings settings;
    for (const QString &folder : m_duplicateFolders) {
        const QString canonical = PathSafety::canonical(folder);
        // Two spellings of one folder give a single root, and the roots keep the order of the
        // list.
        if (!settings.roots.contains(canonical))
            settings.roots.append(canonical);
    }
    // The cast comes first so that the product is computed in 64 bits: 2048 MB is 2,147,483,648
    // bytes, one more than a 32-bit int can hold.
    settings.minSizeBytes = qint64(m_duplicateMinSizeMB) * 1'048'576;
    settings.includeHidden = m_duplicateIncludeHidden;
    return settings;
}

// False before the first finished search. The settings are compared by value, so changing one and
// setting it back makes the results current again.
bool AppModel::duplicateResultsAreStale() const
{
    return m_lastDuplicateSettings && !(*m_lastDuplicateSettings == currentDuplicateSettings());
}

void AppModel::addDuplicateFolder(const QString &folder)
{
    if (isBusy())
        return;

    // The checks below compare canonical paths, so another spelling of a listed folder is
    // recognised.
    const QString added = PathSafety::canonical(folder);
    if (!PathSafety::isDirectory(added, *m_fileManager)) {
        setAlert(AppAlert::make(
            QStringLiteral("Папка недоступна"), QStringLiteral("Не удалось открыть выбранную папку.")));
        return;
    }
    if (PathSafety::isProtectedSystemLocation(added)) {
        setAlert(AppAlert::make(QStringLiteral("Системная папка защищена"),
            QStringLiteral("Выберите папку с пользовательскими файлами: «Загрузки», "
                           "«Документы» или другую личную папку. Системные и программные "
                           "каталоги не сканируются.")));
        return;
    }
    // Rejects a folder that the list already covers: with /h/Docs listed, both /h/Docs and
    // /h/Docs/Old are refused, each with its own message.
    for (const QString &listed : m_duplicateFolders) {
        const QString listedCanonical = PathSafety::canonical(listed);
        if (!PathSafety::isSameOrInside(added, listedCanonical))
            continue;
        const QString message = added == listedCanonical
            ? QStringLiteral("Эта папка уже добавлена.")
            : QStringLiteral("Папка уже входит в выбранную область: ")
                + DisplayFormat::abbreviatedPath(listed)
                + QStringLiteral(". Вложенную папку добавлять не нужно.");
        setAlert(AppAlert::make(QStringLiteral("Папка уже в поиске"), message));
        return;
    }

    // The opposite case: adding /h drops the listed /h/Docs, since the new folder covers it.
    // Together with the check above this keeps a new folder from overlapping a listed one.
    QStringList folders;
    for (const QString &listed : m_duplicateFolders) {
        if (!PathSafety::isSameOrInside(PathSafety::canonical(listed), added))
            folders.append(listed);
    }
    folders.append(added);
    setDuplicateFolders(std::move(folders));
    persistDuplicateFolders();
}

void AppModel::removeDuplicateFolder(const QString &folder)
{
    if (isBusy())
        return;

    const QString removed = PathSafety::canonical(folder);
    QStringList folders;
    for (const QString &listed : m_duplicateFolders) {
        // Compared in canonical form, so every listed spelling of the folder goes.
        if (PathSafety::canonical(listed) != removed)
            folders.append(listed);
    }
    setDuplicateFolders(std::move(folders));
    persistDuplicateFolders();
}

void AppModel::persistDuplicateFolders()
{
    m_settings->setValue(SettingsKeys::duplicateFolders, m_duplicateFolders);
    m_settings->sync();
}

void AppModel::scanDuplicates()
{
    if (isBusy())
        return;

    // This one snapshot drives the scan and is stored with its result, so a setting changed during
    // the search makes the result stale.
    const DuplicateScanSettings settings = currentDuplicateSettings();
    if (settings.roots.isEmpty()) {
        setAlert(AppAlert::make(QStringLiteral("Нет папок для поиска"),
            QStringLiteral("Добавьте хотя бы одну папку, в которой нужно искать дубликаты.")));
        return;
    }

    const QUuid runID = QUuid::createUuid();
    // Set before the worker starts, so that even its first report finds a matching id.
    m_duplicateRunID = runID;
    setIsScanningDuplicates(true);
    setDuplicateProgress(DuplicateScanProgress(DuplicateScanPhase::enumerating,
        QStringLiteral("Готовлю поиск"), QStringLiteral("Просматриваю выбранные папки"), std::nullopt));

    m_duplicateScanTask = m_duplicateWorker.start(
        [this, fileManager = m_fileManager, home = m_home, settings, runID](const StopToken &token) {
            // Shared because a queued drain may run after the worker's function has returned.
            auto relay = std::make_shared<ProgressRelay>();
            const auto forward = [this, relay, runID](const DuplicateScanProgress &progress) {
                // False means that a drain is already queued and will pick up this report.
                if (!relay->offer(progress))
                    return;
                handBack(this, [relay, runID](AppModel &model) {
                    if (std::optional<DuplicateScanProgress> latest = relay->take())
                        model.applyDuplicateProgress(*latest, runID);
                });
            };
            try {
                const DuplicateScanResult result = DuplicateScanner(fileManager, home)
                                                       .scan(settings.roots, settings.minSizeBytes,
                                                           settings.includeHidden, forward, token);
                handBack(this, [result, settings, runID](AppModel &model) {
                    model.finishDuplicateScan(result, settings, runID);
                });
            } catch (const CancellationError &) {
                // Must stand before the catch-all, which would otherwise show a cancelled search
                // as a failure with an alert.
                handBack(this, [runID](AppModel &model) { model.finishCancelledDuplicateScan(runID); });
            } catch (...) {
                const QString description = describeUnexpectedError(std::current_exception());
                handBack(this,
                    [description, runID](AppModel &model) { model.failDuplicateScan(description, runID); });
            }
        });
}

void AppModel::cancelDuplicateScan()
{
    // Only asks the scan to stop. The state changes when the worker hands back its ending, which
    // is still a normal result if the scan finishes first.
    if (m_duplicateScanTask)
        m_duplicateScanTask->requestStop();
}

void AppModel::applyDuplicateProgress(const DuplicateScanProgress &progress, const QUuid &runID)
{
    // The id alone is not enough: it stays set after the run has ended, and a late report would
    // bring the progress back.
    if (!m_isScanningDuplicates || m_duplicateRunID != runID)
        return;
    setDuplicateProgress(progress);
}

void AppModel::finishDuplicateScan(
    const DuplicateScanResult &result, const DuplicateScanSettings &settings, const QUuid &runID)
{
    if (!m_isScanningDuplicates || m_duplicateRunID != runID)
        return;

    setIsScanningDuplicates(false);
    // From here on cancelDuplicateScan has no task to stop and does nothing.
    m_duplicateScanTask.reset();
    setDuplicateProgress(std::nullopt);

    setDuplicateGroups(result.groups());
    setDuplicatesScannedAt(result.scannedAt());
    setDuplicateWarnings(result.warnings());
    setLastDuplicateRoots(result.roots());
    setLastDuplicateSettings(settings);
    setDuplicateRunSummary(DuplicateRunSummary {
        result.scannedFileCount(), result.hashedFileCount(), result.scannedBytes(), result.duration() });

    // Every group keeps its suggested copy and every other copy is ticked.
    QHash<QString, QString> keepPaths;
    PathSet ticked;
    for (const DuplicateGroup &group : result.groups()) {
        const std::optional<DuplicateFile> suggested = group.suggestedKeep();
        // A group without a suggestion gets neither a keep copy nor ticks.
        if (!suggested)
            continue;
        const QString keep = suggested->id();
        keepPaths.insert(group.hash(), keep);
        // With files a, b and c and b suggested, b is kept and a and c are ticked.
        for (const DuplicateFile &file : group.files()) {
            if (file.id() != keep)
                ticked.insert(file.id());
        }
    }
    // Replaces the choices and ticks of the previous search; nothing is merged.
    setDuplicateKeepPaths(std::move(keepPaths));
    setSelectedDuplicatePaths(std::move(ticked));
}

void AppModel::finishCancelledDuplicateScan(const QUuid &runID)
{
    // Touches only the running state: the groups, ticks and settings of the last finished search
    // stay in place. The same holds for a failed search.
    if (m_duplicateRunID != runID)
        return;
    setIsScanningDuplicates(false);
    m_duplicateScanTask.reset();
    setDuplicateProgress(std::nullopt);
}

void AppModel::failDuplicateScan(const QString &errorDescription, const QUuid &runID)
{
    if (m_duplicateRunID != runID)
        return;
    setIsScanningDuplicates(false);
    m_duplicateScanTask.reset();
    setDuplicateProgress(std::nullopt);
    setAlert(AppAlert::make(QStringLiteral("Поиск не удался"), errorDescription));
}

} // namespace Pellistrander
