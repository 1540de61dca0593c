#include "Model/AppModel.h"

#include <AppScanner.h>
#include <ResidueScanner.h>

#include <thread>

namespace Pellistrander {

using namespace CleanCore;

void AppModel::scanInstalled()
{
    if (m_isScanningInstalled || m_isTrashing || m_isScanningDuplicates)
        return;

    setIsScanningInstalled(true);
    setInstalledScanStage(QStringLiteral("Сканирую приложения…"));
    setAppWarnings({});
    setResidueWarnings({});
    setSelectedAppPaths({});
    setSelectedResiduePaths({});

    // The previous lists stay on screen until each new result arrives; applications always come first.
    std::thread([guard = QPointer<AppModel>(this), fileManager = m_fileManager, home = m_home,
                    roots = m_applicationRoots, running = m_runningApplications] {
        // The scanners never throw; should one all the same, the scan ends with the previous lists.
        std::optional<InstalledAppsResult> scanned;
        try {
            scanned = AppScanner(fileManager, home, running).scan(roots);
        } catch (...) {
            handBack(guard, [](AppModel &model) { model.endInstalledScan(); });
            return;
        }
        const InstalledAppsResult apps = *scanned;
        handBack(guard, [apps](AppModel &model) {
            model.setApps(apps.apps());
            model.setAppsScannedAt(apps.scannedAt());
            model.setAppWarnings(apps.warnings());
            model.setInstalledScanStage(QStringLiteral("Проверяю остатки…"));
        });

        std::optional<ResiduesResult> residues;
        try {
            residues = ResidueScanner(fileManager, home).scan(apps.apps());
        } catch (...) { }
        handBack(guard, [residues](AppModel &model) {
            if (residues) {
                model.setResidues(residues->items());
                model.setResiduesScannedAt(residues->scannedAt());
                model.setResidueWarnings(residues->warnings());
            }
            model.endInstalledScan();
        });
    }).detach();
}

void AppModel::endInstalledScan()
{
    setIsScanningInstalled(false);
    setInstalledScanStage(QString());
    // The journal error of start-up is shown once, when the first scan ends.
    if (std::optional<QString> journalError = std::exchange(m_didLoadJournalError, std::nullopt))
        setAlert(AppAlert::make(QStringLiteral("Журнал недоступен"), *journalError));
}

qint64 AppModel::appsTotalSize() const
{
    qint64 total = 0;
    for (const InstalledApp &app : m_apps)
        total += app.sizeBytes();
    return total;
}

QString AppModel::oldThresholdTitle() const
{
    for (const AgeOption &option : m_ageOptions) {
        if (option.days == m_oldThresholdDays)
            return option.title;
    }
    return QString::number(m_oldThresholdDays) + QStringLiteral(" дн.");
}

} // namespace Pellistrander
