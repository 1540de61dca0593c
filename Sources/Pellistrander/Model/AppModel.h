#pragma once

#include "Components/SelectionState.h"
#include "Model/AgeOption.h"
#include "Model/AppAlert.h"
#include "Model/AppModelEnvironment.h"
#include "Model/AppSection.h"
#include "Model/DuplicateRunSummary.h"
#include "Model/DuplicateScanSettings.h"
#include "Model/FolderAccessRow.h"
#include "Model/ModelWorker.h"
#include "Model/PathSet.h"

#include <AppRecords.h>
#include <CancellationToken.h>
#include <DuplicateRecords.h>
#include <JournalRecords.h>

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace CleanCore {
class CleanupService;
class FileManager;
class JournalStore;
} // namespace CleanCore

namespace Pellistrander {

class SystemSettingsOpener;

// The one model of the application: every list, result, selection, busy flag, setting and alert the screens
// show, and every user action. Lives on the main thread and is used only there; long work (scans, the
// duplicate search, the access check, moves, undo and every read of the journal) runs on worker threads
// that the model owns, and comes back through calls queued to the model itself.
//
// Every assignment of a published value emits that value's own signal, also when the value is equal; there
// is no signal for "anything changed", so a view subscribes to the values it shows and hears of no other.
// Actions never throw: refusals and outcomes reach the user through alert().
class AppModel : public QObject {
    Q_OBJECT

public:
    explicit AppModel(QObject *parent = nullptr);
    explicit AppModel(AppModelEnvironment environment, QObject *parent = nullptr);
    // Asks the scans, the duplicate search and the access check to stop and waits for every worker; a
    // running move to the Trash or undo is waited for to its end, so that no batch is cut off.
    ~AppModel() override;

    // ---- Published values (read and assign) ----

    AppSection section() const { return m_section; }
    void setSection(AppSection section);

    const std::optional<AppAlert> &alert() const { return m_alert; }
    void setAlert(std::optional<AppAlert> alert);

    bool hasCompletedOnboarding() const { return m_hasCompletedOnboarding; }
    void setHasCompletedOnboarding(bool value);
    bool isOnboardingPresented() const { return m_isOnboardingPresented; }
    void setIsOnboardingPresented(bool value);

    const std::vector<FolderAccessRow> &folderAccessRows() const { return m_folderAccessRows; }
    void setFolderAccessRows(std::vector<FolderAccessRow> rows);
    bool isCheckingAccess() const { return m_isCheckingAccess; }
    void setIsCheckingAccess(bool value);
    bool fullDiskAccessGranted() const { return m_fullDiskAccessGranted; }
    void setFullDiskAccessGranted(bool value);
    const std::optional<QDateTime> &folderAccessCheckedAt() const { return m_folderAccessCheckedAt; }
    void setFolderAccessCheckedAt(std::optional<QDateTime> value);

    const std::vector<CleanCore::InstalledApp> &apps() const { return m_apps; }
    void setApps(std::vector<CleanCore::InstalledApp> apps);
    const std::vector<CleanCore::ResidueItem> &residues() const { return m_residues; }
    void setResidues(std::vector<CleanCore::ResidueItem> residues);
    const std::optional<QDateTime> &appsScannedAt() const { return m_appsScannedAt; }
    void setAppsScannedAt(std::optional<QDateTime> value);
    const std::optional<QDateTime> &residuesScannedAt() const { return m_residuesScannedAt; }
    void setResiduesScannedAt(std::optional<QDateTime> value);
    const QStringList &appWarnings() const { return m_appWarnings; }
    void setAppWarnings(QStringList warnings);
    const QStringList &residueWarnings() const { return m_residueWarnings; }
    void setResidueWarnings(QStringList warnings);
    bool isScanningInstalled() const { return m_isScanningInstalled; }
    void setIsScanningInstalled(bool value);
    // "Сканирую приложения…", then "Проверяю остатки…"; empty when no scan runs.
    const QString &installedScanStage() const { return m_installedScanStage; }
    void setInstalledScanStage(QString stage);

    // Setting: a different value is stored and clears selectedAppPaths.
    int oldThresholdDays() const { return m_oldThresholdDays; }
    void setOldThresholdDays(int days);
    const std::vector<AgeOption> &ageOptions() const { return m_ageOptions; }

    const PathSet &selectedAppPaths() const { return m_selectedAppPaths; }
    void setSelectedAppPaths(PathSet paths);
    const PathSet &selectedResiduePaths() const { return m_selectedResiduePaths; }
    void setSelectedResiduePaths(PathSet paths);

    // Busy flag of a move to the Trash and of an undo.
    bool isTrashing() const { return m_isTrashing; }
    void setIsTrashing(bool value);

    // A move or undo, a scan of applications and leftovers or a duplicate search runs: what the moves,
    // undo, both scans, the folder operations and the leftover tick wait for.
    bool isBusy() const { return m_isTrashing || m_isScanningInstalled || m_isScanningDuplicates; }
    // A move or undo, or a duplicate search, runs: what the duplicate ticks and keep choices wait for.
    bool isBusyWithDuplicates() const { return m_isTrashing || m_isScanningDuplicates; }
    // A move or undo, or a scan of applications, runs: what the application tick waits for.
    bool isBusyWithApplications() const { return m_isTrashing || m_isScanningInstalled; }

    const QStringList &duplicateFolders() const { return m_duplicateFolders; }
    void setDuplicateFolders(QStringList folders);
    // Setting: a different value is stored.
    int duplicateMinSizeMB() const { return m_duplicateMinSizeMB; }
    void setDuplicateMinSizeMB(int megabytes);
    // Setting: a different value is stored.
    bool duplicateIncludeHidden() const { return m_duplicateIncludeHidden; }
    void setDuplicateIncludeHidden(bool value);
    const std::vector<int> &duplicateSizeOptions() const { return m_duplicateSizeOptions; }

    const std::vector<CleanCore::DuplicateGroup> &duplicateGroups() const { return m_duplicateGroups; }
    void setDuplicateGroups(std::vector<CleanCore::DuplicateGroup> groups);
    // Group hash to the path of the copy to keep.
    const QHash<QString, QString> &duplicateKeepPaths() const { return m_duplicateKeepPaths; }
    void setDuplicateKeepPaths(QHash<QString, QString> keepPaths);
    const PathSet &selectedDuplicatePaths() const { return m_selectedDuplicatePaths; }
    void setSelectedDuplicatePaths(PathSet paths);
    const QStringList &duplicateWarnings() const { return m_duplicateWarnings; }
    void setDuplicateWarnings(QStringList warnings);
    const std::optional<QDateTime> &duplicatesScannedAt() const { return m_duplicatesScannedAt; }
    void setDuplicatesScannedAt(std::optional<QDateTime> value);
    bool isScanningDuplicates() const { return m_isScanningDuplicates; }
    void setIsScanningDuplicates(bool value);
    const std::optional<CleanCore::DuplicateScanProgress> &duplicateProgress() const
    {
        return m_duplicateProgress;
    }
    void setDuplicateProgress(std::optional<CleanCore::DuplicateScanProgress> progress);
    const QStringList &lastDuplicateRoots() const { return m_lastDuplicateRoots; }
    void setLastDuplicateRoots(QStringList roots);
    const std::optional<DuplicateScanSettings> &lastDuplicateSettings() const
    {
        return m_lastDuplicateSettings;
    }
    void setLastDuplicateSettings(std::optional<DuplicateScanSettings> settings);
    const std::optional<DuplicateRunSummary> &duplicateRunSummary() const { return m_duplicateRunSummary; }
    void setDuplicateRunSummary(std::optional<DuplicateRunSummary> summary);

    // Newest first. Read in the background: at creation the list stays empty until the first read lands.
    const std::vector<CleanCore::JournalEntry> &journalEntries() const { return m_journalEntries; }
    void setJournalEntries(std::vector<CleanCore::JournalEntry> entries);
    // A read of the journal that was asked for (at creation or by reloadJournal()) has not landed yet.
    bool isReadingJournal() const { return m_isReadingJournal; }
    // The first read of the journal has landed (or entries were set): until then an empty list means
    // "not known yet", never "empty".
    bool isJournalLoaded() const { return m_isJournalLoaded; }
    void setIsJournalLoaded(bool loaded);

    // ---- Setup assistant and access checks ----

    // Opens the privacy database for reading and closes it at once; sets fullDiskAccessGranted.
    void refreshFullDiskAccessStatus();
    // Lists Downloads, Documents and Desktop in the background; nothing while a check runs.
    void startFolderAccessCheck();
    int grantedFolderCount() const;
    bool hasDeniedFolder() const;
    void finishOnboarding(bool startScan);
    // Starts the scan of applications and leftovers when none has finished or runs.
    void startInitialScanIfNeeded();
    // Tries the System Settings addresses for the anchor in order, each once the one before has failed
    // (the desktop answers later); none opens: the alert with the manual way.
    void openPrivacyPane(const QString &anchor);

    // ---- Applications and leftovers ----

    void scanInstalled();
    qint64 appsTotalSize() const;
    QString oldThresholdTitle() const;

    std::vector<CleanCore::InstalledApp> oldApps() const;
    std::vector<CleanCore::InstalledApp> selectedApps() const;
    std::vector<CleanCore::ResidueItem> linkedResidues() const;
    std::vector<CleanCore::ResidueItem> strongResidues() const;
    std::vector<CleanCore::ResidueItem> nameMatchedResidues() const;
    std::vector<CleanCore::ResidueItem> orphanResidues() const;
    std::vector<CleanCore::ResidueItem> selectedResidues() const;
    qint64 residuesTotalSize() const;
    qint64 orphanResiduesSize() const;

    void toggleApp(const CleanCore::InstalledApp &app);
    void selectOldApps();
    void setAppSelection(const std::vector<CleanCore::InstalledApp> &apps, bool selected);
    void toggleResidue(const CleanCore::ResidueItem &item);
    void selectStrongResidues();
    void setResidueSelection(const std::vector<CleanCore::ResidueItem> &items, bool selected);

    // ---- Duplicate search ----

    DuplicateScanSettings currentDuplicateSettings() const;
    bool duplicateResultsAreStale() const;
    void addDuplicateFolder(const QString &folder);
    void removeDuplicateFolder(const QString &folder);
    void scanDuplicates();
    // Only asks the running search to stop; the flags clear when its ending arrives.
    void cancelDuplicateScan();

    // ---- Duplicate selection and keep choices ----

    QString keepPath(const CleanCore::DuplicateGroup &group) const;
    void toggleDuplicateFile(const CleanCore::DuplicateFile &file, const CleanCore::DuplicateGroup &group);
    void setDuplicateKeep(const CleanCore::DuplicateFile &file, const CleanCore::DuplicateGroup &group);
    void toggleDuplicateGroup(const CleanCore::DuplicateGroup &group);
    void selectAllDuplicateExtras();
    SelectionState duplicateSelectionState(const CleanCore::DuplicateGroup &group) const;
    qint64 duplicatePotentialSavings() const;
    qint64 duplicateExtraFileCount() const;

    // ---- Cleanup, undo and reports ----

    void trashSelectedApps();
    void trashSelectedResidues();
    void trashSelectedDuplicates();
    void undoEntry(const CleanCore::JournalEntry &entry);
    // Reads the journal in the background; the entries (or the alert of a failure) arrive later.
    void reloadJournal();
    void showWarnings(const QStringList &warnings, const QString &title);

    // The home folder the model works in.
    const QString &homeDirectory() const { return m_home; }
    // The model's clock: the current moment in UTC, by which applications count as old.
    QDateTime now() const;
    // The journal file of the model's journal store.
    QString journalFilePath() const;

signals:
    void sectionChanged();
    void alertChanged();
    void hasCompletedOnboardingChanged();
    void isOnboardingPresentedChanged();
    void folderAccessRowsChanged();
    void isCheckingAccessChanged();
    void fullDiskAccessGrantedChanged();
    void folderAccessCheckedAtChanged();
    void appsChanged();
    void residuesChanged();
    void appsScannedAtChanged();
    void residuesScannedAtChanged();
    void appWarningsChanged();
    void residueWarningsChanged();
    void isScanningInstalledChanged();
    void installedScanStageChanged();
    void oldThresholdDaysChanged();
    void selectedAppPathsChanged();
    void selectedResiduePathsChanged();
    void isTrashingChanged();
    void duplicateFoldersChanged();
    void duplicateMinSizeMBChanged();
    void duplicateIncludeHiddenChanged();
    void duplicateGroupsChanged();
    void duplicateKeepPathsChanged();
    void selectedDuplicatePathsChanged();
    void duplicateWarningsChanged();
    void duplicatesScannedAtChanged();
    void isScanningDuplicatesChanged();
    void duplicateProgressChanged();
    void lastDuplicateRootsChanged();
    void lastDuplicateSettingsChanged();
    void duplicateRunSummaryChanged();
    void journalEntriesChanged();
    void isJournalLoadedChanged();

private:
    template <typename Field, typename Value>
    void publish(Field &field, Value &&value, void (AppModel::*signal)())
    {
        field = std::forward<Value>(value);
        emit(this->*signal)();
    }

    // Start-up.
    void readSettings();
    QStringList restoreDuplicateFolders() const;
    QStringList defaultDuplicateFolders() const;
    std::vector<FolderAccessRow> makeFolderAccessRows() const;

    void openPrivacyPaneCandidate(const QStringList &candidates, qsizetype index);

    // A read of the journal: its entries, or the description of why it failed.
    struct JournalRead {
        std::optional<std::vector<CleanCore::JournalEntry>> entries;
        QString error;
        // The order of the reads, so that an older read never replaces the result of a newer one.
        quint64 sequence = 0;
    };
    // What a move or undo hands back: its report and the journal as read right after it.
    template <typename Report> struct CleanupOutcome {
        Report report;
        JournalRead journal;
        // A failure that escaped the service, so that what moved is not known.
        std::optional<QString> fault;
    };
    enum class JournalReadUse { creation, reload, afterCleanup };

    // Queues work for the main thread from a worker. The model stops and joins its workers before it
    // goes, and calls queued to it die with it, so the work only ever meets a live model.
    static void handBack(AppModel *model, std::function<void(AppModel &)> work);
    // Runs the queued work, in the order it was queued (main thread).
    Q_INVOKABLE void runHandBacks();

    // Journal reads (any thread; they touch no model state but the read counter).
    JournalRead readJournal();
    void startJournalRead(JournalReadUse use);
    void finishJournalRead(const JournalRead &read, JournalReadUse use);
    void applyJournalRead(const JournalRead &read, JournalReadUse use);

    // The shared steps of the three moves: the busy test, the empty-batch alert, the busy flag, and the
    // move on the cleanup thread, whose outcome comes back to `finish`.
    void startMove(bool batchIsEmpty, const QString &emptyMessage,
        std::function<CleanCore::TrashReport(CleanCore::CleanupService &)> move,
        void (AppModel::*finish)(const CleanupOutcome<CleanCore::TrashReport> &));
    // The shared steps of the three finishers around `prune`, which removes the moved paths from the
    // kind's lists and selection.
    void finishCleanup(const CleanupOutcome<CleanCore::TrashReport> &outcome, const QString &successTitle,
        const std::function<void(const PathSet &moved)> &prune);

    // The end of the scan of applications and leftovers: flags cleared, the start-up journal error shown.
    void endInstalledScan();
    void failInstalledScan(const QString &description, bool appsArrived);
    void persistDuplicateFolders();
    void finishDuplicateScan(const CleanCore::DuplicateScanResult &result,
        const DuplicateScanSettings &settings, const QUuid &runID);
    void finishCancelledDuplicateScan(const QUuid &runID);
    void failDuplicateScan(const QString &errorDescription, const QUuid &runID);
    void applyDuplicateProgress(const CleanCore::DuplicateScanProgress &progress, const QUuid &runID);

    void finishAppCleanup(const CleanupOutcome<CleanCore::TrashReport> &outcome);
    void finishResidueCleanup(const CleanupOutcome<CleanCore::TrashReport> &outcome);
    void finishDuplicateCleanup(const CleanupOutcome<CleanCore::TrashReport> &outcome);
    void finishUndo(const CleanupOutcome<CleanCore::UndoReport> &outcome);

    // Collaborators.
    QString m_home;
    std::shared_ptr<SettingsFile> m_settings;
    std::shared_ptr<CleanCore::FileManager> m_fileManager;
    std::shared_ptr<const CleanCore::RunningApplications> m_runningApplications;
    std::optional<QStringList> m_applicationRoots;
    std::function<QDateTime()> m_now;
    std::function<void()> m_afterJournalRead;
    std::shared_ptr<SystemSettingsOpener> m_settingsOpener;
    QString m_fullDiskAccessProbePath;
    bool m_triesPrivacySecurityExtension = true;

    // Published state, in the order the screens know it.
    AppSection m_section = AppSection::overview;
    std::optional<AppAlert> m_alert;
    bool m_hasCompletedOnboarding = false;
    bool m_isOnboardingPresented = false;
    std::vector<FolderAccessRow> m_folderAccessRows;
    bool m_isCheckingAccess = false;
    bool m_fullDiskAccessGranted = false;
    std::optional<QDateTime> m_folderAccessCheckedAt;
    std::vector<CleanCore::InstalledApp> m_apps;
    std::vector<CleanCore::ResidueItem> m_residues;
    std::optional<QDateTime> m_appsScannedAt;
    std::optional<QDateTime> m_residuesScannedAt;
    QStringList m_appWarnings;
    QStringList m_residueWarnings;
    bool m_isScanningInstalled = false;
    QString m_installedScanStage;
    int m_oldThresholdDays = 365;
    std::vector<AgeOption> m_ageOptions;
    PathSet m_selectedAppPaths;
    PathSet m_selectedResiduePaths;
    bool m_isTrashing = false;
    QStringList m_duplicateFolders;
    int m_duplicateMinSizeMB = 1;
    bool m_duplicateIncludeHidden = false;
    std::vector<int> m_duplicateSizeOptions;
    std::vector<CleanCore::DuplicateGroup> m_duplicateGroups;
    QHash<QString, QString> m_duplicateKeepPaths;
    PathSet m_selectedDuplicatePaths;
    QStringList m_duplicateWarnings;
    std::optional<QDateTime> m_duplicatesScannedAt;
    bool m_isScanningDuplicates = false;
    std::optional<CleanCore::DuplicateScanProgress> m_duplicateProgress;
    QStringList m_lastDuplicateRoots;
    std::optional<DuplicateScanSettings> m_lastDuplicateSettings;
    std::optional<DuplicateRunSummary> m_duplicateRunSummary;
    std::vector<CleanCore::JournalEntry> m_journalEntries;
    bool m_isJournalLoaded = false;

    // Private state.
    std::shared_ptr<CleanCore::JournalStore> m_journalStore;
    std::shared_ptr<CleanCore::CleanupService> m_cleanupService;
    QUuid m_duplicateRunID;
    // The running duplicate search, kept for cancelling.
    std::optional<CleanCore::StopSource> m_duplicateScanTask;
    // A journal error of start-up, shown once when the first scan of applications and leftovers ends.
    std::optional<QString> m_didLoadJournalError;
    // A scan of applications and leftovers has ended: a start-up journal error landing later is shown then.
    bool m_installedScanHasEnded = false;
    bool m_isReadingJournal = false;
    // A reload was asked for while a read ran; it starts when that read lands.
    bool m_journalReadAgain = false;
    quint64 m_appliedJournalRead = 0;
    std::atomic<quint64> m_journalReadCount { 0 };

    // Work handed back and not yet run. Taken under the lock, which (unlike Qt's event queue, out of
    // ThreadSanitizer's sight) orders a worker's writes before the main thread's reads.
    std::mutex m_handBackMutex;
    std::vector<std::function<void(AppModel &)>> m_handBacks;
    bool m_handBacksQueued = false;

    // The workers, last: they go first, before anything they might still read.
    ModelWorker m_installedScanWorker;
    ModelWorker m_accessWorker;
    ModelWorker m_duplicateWorker;
    ModelWorker m_journalWorker;
    ModelWorker m_cleanupWorker;
};

} // namespace Pellistrander
