/*
 * Finds out which folders and which part of the disk the program may read, and leads the user from
 * onboarding to the first scan. The folder check runs on a worker over a copy of the rows, then
 * hands its outcomes to the model, which merges them by row id, refreshes the Full Disk Access
 * flag and allows the next check. Opening a privacy pane is a chain of asynchronous attempts that
 * ends in an alert with manual steps when no address works.
 */
#include "Model/AppModel.h"

#include "Desktop/SystemSettingsOpener.h"
#include "Model/SettingsFile.h"

#include <Platform/FileManager.h>
#include <Platform/PathBytes.h>
#include <UnexpectedError.h>
#include <UniqueFd.h>

#include <QHash>
#include <QPointer>
#include <QUrl>

#include <algorithm>
#include <fcntl.h>
#include <sys/stat.h>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// Listing a protected folder is also what makes the system ask the user for access to it.
FolderAccessState checkFolder(FileManager &fileManager, const QString &path)
{
    bool isDirectory = false;
    // A plain file at the path counts as missing too, not as denied.
    if (!fileManager.fileExists(path, &isDirectory) || !isDirectory)
        return FolderAccessState::missing;
    ListingOptions options;
    options.skipsHiddenFiles = true;
    // Only the success of the listing counts: an empty folder is granted, and any listing error
    // reads as denied.
    return fileManager.contentsOfDirectory(path, options).ok() ? FolderAccessState::granted
                                                               : FolderAccessState::denied;
}

} // namespace

void AppModel::refreshFullDiskAccessStatus()
{
    // Opened and closed at once; nothing is read. Any failure to open the database as a file means no
    // access. O_NONBLOCK: a FIFO in its place must not stall the window until a writer comes.
    const QByteArray path = CleanCore::PathBytes::encoded(m_fullDiskAccessProbePath);
    // An empty path gives -1 without a call to open, so the probe is invalid and access counts as
    // absent.
    const CleanCore::UniqueFd probe(
        path.isEmpty() ? -1 : ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat info { };
    // The type is read from the open descriptor, so it describes the very file that was opened. A
    // directory or a FIFO may open without error and still means no access.
    setFullDiskAccessGranted(probe.valid() && ::fstat(probe.get(), &info) == 0 && S_ISREG(info.st_mode));
}

void AppModel::startFolderAccessCheck()
{
    if (m_isCheckingAccess)
        return;
    setIsCheckingAccess(true);

    // The worker gets its own copy, so the model's rows can change while the check runs.
    std::vector<FolderAccessRow> rows = m_folderAccessRows;
    m_accessWorker.start([this, rows = std::move(rows), fileManager = m_fileManager](const StopToken &stop) {
        QHash<QString, FolderAccessState> outcomes;
        std::optional<QString> failure;
        for (const FolderAccessRow &row : rows) {
            if (stop.isCancelled())
                return;
            // A file manager that throws ends the check: the rows checked so far keep their outcome.
            try {
                outcomes.insert(row.id, checkFolder(*fileManager, row.path));
            } catch (...) {
                failure = QStringLiteral("Не удалось проверить папку «") + row.title + QStringLiteral("»: ")
                    + describeUnexpectedError(std::current_exception());
                break;
            }
        }
        handBack(this, [outcomes, failure](AppModel &model) {
            // Starts from the rows the model holds now, not from the worker's copy. A row without
            // an outcome keeps its state: with rows A, B and C and a throw on B, only A is
            // updated.
            std::vector<FolderAccessRow> updated = model.m_folderAccessRows;
            for (FolderAccessRow &row : updated) {
                const auto outcome = outcomes.constFind(row.id);
                if (outcome != outcomes.constEnd())
                    row.state = *outcome;
            }
            model.setFolderAccessRows(std::move(updated));
            // The time is set even when the check broke off early; the alert below tells the user
            // about that.
            model.setFolderAccessCheckedAt(model.now());
            model.setIsCheckingAccess(false);
            model.refreshFullDiskAccessStatus();
            if (failure)
                model.setAlert(AppAlert::make(QStringLiteral("Проверка доступа прервана"), *failure));
        });
    });
}

int AppModel::grantedFolderCount() const
{
    return int(std::count_if(m_folderAccessRows.begin(), m_folderAccessRows.end(),
        [](const FolderAccessRow &row) { return row.state == FolderAccessState::granted; }));
}

bool AppModel::hasDeniedFolder() const
{
    return std::any_of(m_folderAccessRows.begin(), m_folderAccessRows.end(),
        [](const FolderAccessRow &row) { return row.state == FolderAccessState::denied; });
}

void AppModel::finishOnboarding(bool startScan)
{
    // The setting is written only the first time, while the window is closed below on every call.
    if (!m_hasCompletedOnboarding) {
        setHasCompletedOnboarding(true);
        m_settings->setValue(SettingsKeys::hasCompletedOnboarding, true);
        m_settings->sync();
    }
    setIsOnboardingPresented(false);
    if (startScan)
        startInitialScanIfNeeded();
}

void AppModel::startInitialScanIfNeeded()
{
    // Does nothing once a scan time exists or while a scan runs, so repeated calls start no second
    // scan.
    if (!m_appsScannedAt && !m_isScanningInstalled)
        scanInstalled();
}

void AppModel::openPrivacyPane(const QString &anchor)
{
    // The order of the list is the order of the attempts.
    QStringList candidates;
    if (m_triesPrivacySecurityExtension)
        candidates.append(
            QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?")
            + anchor);
    candidates.append(QStringLiteral("x-apple.systempreferences:com.apple.preference.security?") + anchor);

    openPrivacyPaneCandidate(candidates, 0);
}

void AppModel::openPrivacyPaneCandidate(const QStringList &candidates, qsizetype index)
{
    // Malformed addresses are skipped in the loop; a well-formed one goes to the opener and ends
    // this call. With two addresses that both fail, the calls run with index 0, 1 and 2, and the
    // last one finds nothing left and shows the alert.
    for (; index < candidates.size(); ++index) {
        const QUrl url(candidates[index], QUrl::StrictMode);
        if (!url.isValid())
            continue;
        // The opener answers later; the next address is tried only once this one has failed.
        m_settingsOpener->open(url, [model = QPointer<AppModel>(this), candidates, index](bool opened) {
            // The QPointer becomes null when the model is destroyed, so a late answer is dropped
            // instead of reaching a dead object.
            if (model && !opened)
                model->openPrivacyPaneCandidate(candidates, index + 1);
        });
        return;
    }
    setAlert(AppAlert::make(QStringLiteral("Не удалось открыть настройки"),
        QStringLiteral("Откройте вручную: «Системные настройки» → «Конфиденциальность и "
                       "безопасность» → нужный раздел и включите «Тавио».")));
}

} // namespace Pellistrander
