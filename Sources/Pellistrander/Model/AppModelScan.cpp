#include "Model/AppModel.h"

#include <AppScanner.h>
#include <ResidueScanner.h>
#include <UnexpectedError.h>

namespace Pellistrander {

using namespace CleanCore;

void AppModel::scanInstalled()
{
    if (isBusy())
        return;

    setIsScanningInstalled(true);
    setInstalledScanStage(QStringLiteral("Сканирую приложения…"));
    setAppWarnings({});
    setResidueWarnings({});
    setSelectedAppPaths({});
    setSelectedResiduePaths({});

    // The previous lists stay on screen until each new result arrives; applications always come first.
    m_installedScanWorker.start([this, fileManager = m_fileManager, home = m_home, roots = m_applicationRoots,
                                    running = m_runningApplications](const StopToken &stop) {
        bool appsArrived = false;
        try {
            const InstalledAppsResult apps = AppScanner(fileManager, home, running).scan(roots, stop);
            handBack(this, [apps](AppModel &model) {
                model.setApps(apps.apps());
                model.setAppsScannedAt(apps.scannedAt());
                model.setAppWarnings(apps.warnings());
                model.setInstalledScanStage(QStringLiteral("Проверяю остатки…"));
            });
            appsArrived = true;
            const ResiduesResult residues = ResidueScanner(fileManager, home).scan(apps.apps(), stop);
            handBack(this, [residues](AppModel &model) {
                model.setResidues(residues.items());
                model.setResiduesScannedAt(residues.scannedAt());
                model.setResidueWarnings(residues.warnings());
                model.endInstalledScan();
            });
        } catch (const CancellationError &) {
            // Only the model's end stops this scan: nobody is left to tell.
        } catch (...) {
            // The scanners never throw; should one all the same, the scan ends with what arrived, and says
            // so.
            const QString description = describeUnexpectedError(std::current_exception());
            handBack(this, [description, appsArrived](AppModel &model) {
                model.failInstalledScan(description, appsArrived);
            });
        }
    });
}

void AppModel::endInstalledScan()
{
    setIsScanningInstalled(false);
    setInstalledScanStage(QString());
    m_installedScanHasEnded = true;
    // The journal error of start-up is shown once, when the first scan ends.
    if (std::optional<QString> journalError = std::exchange(m_didLoadJournalError, std::nullopt))
        setAlert(AppAlert::make(QStringLiteral("Журнал недоступен"), *journalError));
}

void AppModel::failInstalledScan(const QString &description, bool appsArrived)
{
    // A start-up journal error waits for a scan that ends normally: one alert at a time.
    setIsScanningInstalled(false);
    setInstalledScanStage(QString());
    const QString known = appsArrived
        ? QStringLiteral("Список приложений обновлён, но остатки не проверены: ")
        : QStringLiteral("Списки приложений и остатков не обновлены: ");
    setAlert(AppAlert::make(QStringLiteral("Сканирование прервано"), known + description));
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
