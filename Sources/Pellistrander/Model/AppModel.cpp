/*
 * Sets up the model's state, restores its settings and folders, reads the journal in the
 * background and holds the setters of the published values. The constructor's order matters, as
 * later steps use what earlier ones set. Worker results come back through handBack(), which queues
 * a closure that runHandBacks() runs on the model's own thread. A journal read passes from
 * startJournalRead() through readJournal() on the worker to finishJournalRead() and
 * applyJournalRead(), with two flags allowing one background read at a time and sequence numbers
 * keeping an older result from replacing a newer one.
 */
#include "Model/AppModel.h"

#include "Desktop/DesktopSettingsOpener.h"
#include "Model/SettingsFile.h"

#include <CleanupService.h>
#include <JournalStore.h>
#include <PathSafety.h>
#include <Platform/FileManager.h>
#include <Platform/UserDirectories.h>
#include <UnexpectedError.h>

#include <QDir>
#include <QMetaObject>
#include <QMetaType>
#include <QVariant>

#include <algorithm>
#include <cmath>
#include <exception>

namespace Pellistrander {

using namespace CleanCore;

namespace {

// Booleans and texts are not numbers here, so each reader below has to deal with them itself.
bool isNumber(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// The integer stored under a key: a whole number, not a text that looks like one.
std::optional<qint64> storedInteger(const QVariant &value)
{
    if (!isNumber(value))
        return std::nullopt;
    const double number = value.toDouble();
    // Up to 9.0e15, just under 2^53, a double holds every whole number exactly and the cast is
    // well defined. 365.0 passes; 365.5, infinities and NaN do not.
    if (!std::isfinite(number) || number != std::floor(number) || std::fabs(number) > 9.0e15)
        return std::nullopt;
    return static_cast<qint64>(number);
}

// The store's integer reading of a key: numbers truncated, numeric texts parsed, anything else 0.
qint64 integerReading(const QVariant &value)
{
    if (isNumber(value)) {
        const double number = value.toDouble();
        // These values would make the cast undefined, so they read as 0. Others lose their
        // fraction: 5.9 gives 5 and -5.9 gives -5.
        if (!std::isfinite(number) || std::fabs(number) > 9.0e15)
            return 0;
        return static_cast<qint64>(number);
    }
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    if (value.metaType().id() == QMetaType::QString) {
        bool ok = false;
        // The whole text must be a decimal integer: " 10 " gives 10, but "10.5" and "10 MB" give
        // 0.
        const qint64 parsed = value.toString().trimmed().toLongLong(&ok);
        return ok ? parsed : 0;
    }
    return 0;
}

// The store's boolean reading of a key: false when absent or unusable.
bool booleanReading(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::Bool)
        return value.toBool();
    // Compared as a double, so 0.5 is true although integerReading() would make it 0.
    if (isNumber(value))
        return value.toDouble() != 0;
    if (value.metaType().id() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
        // "1" and "2" are true; a word such as "on" does not parse, reads as 0 and so is false.
        return integerReading(value) != 0;
    }
    return false;
}

// A list of texts, or none when the value is anything else.
std::optional<QStringList> storedTextList(const QVariant &value)
{
    if (value.metaType().id() == QMetaType::QStringList)
        return value.toStringList();
    if (value.metaType().id() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant &element : value.toList()) {
        // One element that is not a text rejects the whole list. An empty list is still a list and
        // comes back empty, not as nullopt; restoreDuplicateFolders() relies on that difference.
        if (element.metaType().id() != QMetaType::QString)
            return std::nullopt;
        texts.append(element.toString());
    }
    return texts;
}

} // namespace

AppModel::AppModel(QObject *parent)
    : AppModel(AppModelEnvironment {}, parent)
{ }

AppModel::AppModel(AppModelEnvironment environment, QObject *parent)
    : QObject(parent)
{
    // 1. Fixed initial values and the collaborators; nothing is notified while the model is made.
    m_home = environment.homeDirectory.isEmpty() ? PathSafety::homeDirectory() : environment.homeDirectory;
    // A field left empty in the environment gets its default, here and in the lines around; a test
    // can replace just the parts it needs.
    m_settings = environment.settings ? environment.settings : SettingsFile::openDefault();
    m_fileManager = environment.fileManager ? environment.fileManager : FileManager::defaultManager();
    m_runningApplications = environment.runningApplications;
    m_applicationRoots = environment.applicationRoots;
    m_now = environment.now ? environment.now : [] { return QDateTime::currentDateTimeUtc(); };
    m_afterJournalRead = environment.afterJournalRead;
    m_settingsOpener
        = environment.settingsOpener ? environment.settingsOpener : std::make_shared<DesktopSettingsOpener>();
    m_fullDiskAccessProbePath = environment.fullDiskAccessProbePath.isEmpty()
        ? m_home + QStringLiteral("/Library/Application Support/com.apple.TCC/TCC.db")
        : environment.fullDiskAccessProbePath;
    m_triesPrivacySecurityExtension = environment.triesPrivacySecurityExtension;

    // Both lists must be filled before readSettings() runs, because it accepts only values found
    // in them. With empty lists every stored choice would fall back to its default.
    m_ageOptions = { { 90, QStringLiteral("3 месяца") }, { 180, QStringLiteral("6 месяцев") },
        { 365, QStringLiteral("1 год") }, { 730, QStringLiteral("2 года") } };
    m_duplicateSizeOptions = { 1, 5, 10, 50, 100 };
    m_duplicateRunID = QUuid::createUuid();

    // 2. The four settings.
    readSettings();

    // 3, 4. The journal store and the cleanup service that shares it.
    m_journalStore = JournalStore::defaultStore(m_home);
    m_cleanupService = std::make_shared<CleanupService>(
        m_fileManager, m_home, m_journalStore, m_applicationRoots, m_now, m_runningApplications);

    // 5. The duplicate-search folders.
    m_duplicateFolders = restoreDuplicateFolders();

    // 6. The journal, read in the background (a large one takes seconds); a damaged one is remembered
    // and shown after the first scan, never raised.
    startJournalRead(JournalReadUse::creation);

    // 7. The folder-access rows.
    m_folderAccessRows = makeFolderAccessRows();

    // 8. Full Disk Access, without notifying anyone yet.
    const QSignalBlocker blocker(this);
    // The blocker lasts to the end of the constructor, and a signal emitted under it is lost, not
    // delayed. The journal read started above cannot land in between: its result waits in the
    // event queue.
    refreshFullDiskAccessStatus();
}

AppModel::~AppModel()
{
    // All asked at once, so that they stop side by side; then each is waited for. Moves and undo take no
    // stop request: they run to their end and write their journal entry.
    m_installedScanWorker.requestStop();
    m_accessWorker.requestStop();
    m_duplicateWorker.requestStop();
    // The workers' tasks use the model's members, so they must end before those are destroyed.
    // Results handed back while this waits are not applied, as Qt discards queued calls to a
    // receiver that is gone.
    m_installedScanWorker.join();
    m_accessWorker.join();
    m_duplicateWorker.join();
    m_journalWorker.join();
    m_cleanupWorker.join();
}

// Assigns the members directly, so no signal goes out and nothing is written back, even when a
// stored value is replaced by a default.
void AppModel::readSettings()
{
    m_hasCompletedOnboarding = booleanReading(m_settings->value(SettingsKeys::hasCompletedOnboarding));

    const std::optional<qint64> threshold = storedInteger(m_settings->value(SettingsKeys::oldThresholdDays));
    // Only a value the age choice offers; the lists are the ones the screens show.
    const bool isOfferedAge = threshold && std::ranges::any_of(m_ageOptions, [&](const AgeOption &option) {
        return option.days == *threshold;
    });
    // 180 stored as a number is taken; 200, or the text "180", gives 365.
    m_oldThresholdDays = isOfferedAge ? int(*threshold) : 365;

    // Read more loosely than the threshold: the text "10" and the number 10.9 both give 10. What
    // is then not on the list, such as 7, or 0 for a missing value, becomes 1.
    const qint64 minSize = integerReading(m_settings->value(SettingsKeys::duplicateMinSizeMB));
    const bool isOfferedSize
        = std::ranges::find(m_duplicateSizeOptions, minSize) != m_duplicateSizeOptions.end();
    m_duplicateMinSizeMB = isOfferedSize ? int(minSize) : 1;

    m_duplicateIncludeHidden = booleanReading(m_settings->value(SettingsKeys::duplicateIncludeHidden));
}

QStringList AppModel::restoreDuplicateFolders() const
{
    const std::optional<QStringList> stored
        = storedTextList(m_settings->value(SettingsKeys::duplicateFolders));
    // The defaults are for a missing or unusable value only. A stored empty list stays empty, and
    // so does one whose folders have all gone.
    if (!stored)
        return defaultDuplicateFolders();

    // Stored folders keep the spelling they were stored with; repeats go by canonical path.
    QStringList folders;
    QStringList seenCanonical;
    for (const QString &text : *stored) {
        // Tidies the spelling before the checks: "/home/a/../b/" becomes "/home/b". A relative
        // path is dropped, since its meaning would depend on the working directory.
        const QString path = QDir::cleanPath(text);
        if (path.isEmpty() || !QDir::isAbsolutePath(path) || !PathSafety::isDirectory(path, *m_fileManager))
            continue;
        // Used for comparison alone; of two spellings of one folder the first in the list is kept.
        const QString canonical = PathSafety::canonical(path);
        if (seenCanonical.contains(canonical))
            continue;
        seenCanonical.append(canonical);
        folders.append(path);
    }
    return folders;
}

QStringList AppModel::defaultDuplicateFolders() const
{
    using Kind = UserDirectories::Kind;
    QStringList folders;
    for (const Kind kind :
        { Kind::downloads, Kind::desktop, Kind::documents, Kind::pictures, Kind::videos, Kind::music }) {
        // Unlike the restored folders, the defaults are kept in canonical form, so the same string
        // serves for the checks, the comparison and the result.
        const QString canonical = PathSafety::canonical(UserDirectories::location(m_home, kind));
        if (!PathSafety::isDirectory(canonical, *m_fileManager)
            || PathSafety::isProtectedSystemLocation(canonical))
            continue;
        // Two kinds may be set to the same folder; it is then listed once, at the place of the
        // first.
        if (folders.contains(canonical))
            continue;
        folders.append(canonical);
    }
    return folders;
}

// The rows start as unknown because no access is tried here; the paths follow m_home, so a model
// given another home shows that home's folders.
std::vector<FolderAccessRow> AppModel::makeFolderAccessRows() const
{
    using Kind = UserDirectories::Kind;
    return { { QStringLiteral("downloads"), QStringLiteral("Загрузки"),
                 UserDirectories::location(m_home, Kind::downloads), FolderAccessState::unknown },
        { QStringLiteral("documents"), QStringLiteral("Документы"),
            UserDirectories::location(m_home, Kind::documents), FolderAccessState::unknown },
        { QStringLiteral("desktop"), QStringLiteral("Рабочий стол"),
            UserDirectories::location(m_home, Kind::desktop), FolderAccessState::unknown } };
}

QDateTime AppModel::now() const
{
    return m_now();
}

QString AppModel::journalFilePath() const
{
    return m_journalStore->fileURL();
}

// Called from worker threads. When two results arrive before the model's thread gets to run, the
// first sets the flag and queues a call, the second is only appended, and one runHandBacks() runs
// both in order. The model must outlive the call, which the joins in the destructor ensure for its
// own workers.
void AppModel::handBack(AppModel *model, std::function<void(AppModel &)> work)
{
    bool queue = false;
    {
        const std::lock_guard lock(model->m_handBackMutex);
        model->m_handBacks.push_back(std::move(work));
        // exchange() gives the old flag: false means that no call is on its way and this one has
        // to queue it. It belongs under the same lock as the append, or a result could be left
        // with no call to run it.
        queue = !std::exchange(model->m_handBacksQueued, true);
    }
    // Asked by name: the call Qt queues carries nothing of ours across the threads.
    if (queue)
        QMetaObject::invokeMethod(model, "runHandBacks", Qt::QueuedConnection);
}

// Found by its name as a string, so a rename here must be made in handBack() too: the compiler
// would not notice, and no result would arrive.
void AppModel::runHandBacks()
{
    std::vector<std::function<void(AppModel &)>> due;
    {
        const std::lock_guard lock(m_handBackMutex);
        // The list is swapped out and the flag cleared under one lock, so work added from now on
        // queues a new call. The work runs after the lock is released: it may take long or hand
        // back more, and workers must be able to add theirs meanwhile.
        due.swap(m_handBacks);
        m_handBacksQueued = false;
    }
    for (const std::function<void(AppModel &)> &work : due)
        work(*this);
}

AppModel::JournalRead AppModel::readJournal()
{
    JournalRead read;
    // Numbered before loading, so the sequence tells the order in which reads began, not the order
    // in which they ended.
    read.sequence = ++m_journalReadCount;
    // No exception of load() gets out of here: a failure leaves entries empty and puts its text in
    // error, which is how applyJournalRead() tells the two cases apart.
    try {
        read.entries = m_journalStore->load();
    } catch (const JournalError &error) {
        read.error = error.description();
    } catch (...) {
        read.error = describeUnexpectedError(std::current_exception());
    }
    if (m_afterJournalRead)
        m_afterJournalRead();
    return read;
}

void AppModel::startJournalRead(JournalReadUse use)
{
    // One read at a time: a reload asked for meanwhile follows the running one.
    if (m_isReadingJournal) {
        // A flag, not a count: three requests during one read lead to a single further read. It
        // starts after they were made, so it covers them all.
        m_journalReadAgain = true;
        return;
    }
    m_isReadingJournal = true;
    // The stop token is ignored, so a read that has begun runs to its end and the destructor waits
    // for it.
    m_journalWorker.start([this, use](const StopToken &) {
        JournalRead read = readJournal();
        handBack(
            this, [read = std::move(read), use](AppModel &model) { model.finishJournalRead(read, use); });
    });
}

void AppModel::finishJournalRead(const JournalRead &read, JournalReadUse use)
{
    // Cleared before anything else: while it is set, startJournalRead() below would just note
    // another request and return, and no read would ever start again.
    m_isReadingJournal = false;
    applyJournalRead(read, use);
    if (std::exchange(m_journalReadAgain, false))
        startJournalRead(JournalReadUse::reload);
}

void AppModel::applyJournalRead(const JournalRead &read, JournalReadUse use)
{
    // If read 2 has been applied when read 1 lands, read 1 is dropped, whether it holds entries or
    // an error. A failed read raises the mark as well, so an older one cannot land after it.
    if (read.sequence < m_appliedJournalRead)
        return;
    m_appliedJournalRead = read.sequence;
    // A read that failed is landed too: the screens then show the empty journal, and the alert says why.
    setIsJournalLoaded(true);
    // Entries are replaced only by a read that succeeded; after a failed reload those already held
    // stay.
    if (read.entries) {
        setJournalEntries(*read.entries);
        return;
    }
    switch (use) {
    case JournalReadUse::creation: {
        const QString message = QStringLiteral("Не удалось прочитать журнал операций: ") + read.error;
        // Shown once, when the first scan of applications and leftovers ends; at once if it has.
        if (m_installedScanHasEnded)
            setAlert(AppAlert::make(QStringLiteral("Журнал недоступен"), message));
        else
            m_didLoadJournalError = message;
        break;
    }
    case JournalReadUse::reload:
        setAlert(AppAlert::make(QStringLiteral("Журнал недоступен"),
            QStringLiteral("Не удалось прочитать журнал: ") + read.error));
        break;
    case JournalReadUse::afterCleanup:
        // The outcome alert that follows takes the place of the journal alert.
        break;
    }
}

// ---- Published values ----

void AppModel::setSection(AppSection section)
{
    // The setters in this part all go through publish() with the member, the new value and its
    // change signal; assigning a member directly would leave the signal out.
    publish(m_section, section, &AppModel::sectionChanged);
}

void AppModel::setAlert(std::optional<AppAlert> alert)
{
    // There is room for one alert: a new one takes the place of the one held, and nullopt clears
    // it.
    publish(m_alert, std::move(alert), &AppModel::alertChanged);
}

void AppModel::setHasCompletedOnboarding(bool value)
{
    // Writes nothing to m_settings, unlike the setters of the threshold, the minimum size and the
    // hidden-files switch.
    publish(m_hasCompletedOnboarding, value, &AppModel::hasCompletedOnboardingChanged);
}

void AppModel::setIsOnboardingPresented(bool value)
{
    publish(m_isOnboardingPresented, value, &AppModel::isOnboardingPresentedChanged);
}

void AppModel::setFolderAccessRows(std::vector<FolderAccessRow> rows)
{
    publish(m_folderAccessRows, std::move(rows), &AppModel::folderAccessRowsChanged);
}

void AppModel::setIsCheckingAccess(bool value)
{
    publish(m_isCheckingAccess, value, &AppModel::isCheckingAccessChanged);
}

void AppModel::setFullDiskAccessGranted(bool value)
{
    publish(m_fullDiskAccessGranted, value, &AppModel::fullDiskAccessGrantedChanged);
}

void AppModel::setFolderAccessCheckedAt(std::optional<QDateTime> value)
{
    publish(m_folderAccessCheckedAt, std::move(value), &AppModel::folderAccessCheckedAtChanged);
}

void AppModel::setApps(std::vector<InstalledApp> apps)
{
    publish(m_apps, std::move(apps), &AppModel::appsChanged);
}

void AppModel::setResidues(std::vector<ResidueItem> residues)
{
    publish(m_residues, std::move(residues), &AppModel::residuesChanged);
}

void AppModel::setAppsScannedAt(std::optional<QDateTime> value)
{
    publish(m_appsScannedAt, std::move(value), &AppModel::appsScannedAtChanged);
}

void AppModel::setResiduesScannedAt(std::optional<QDateTime> value)
{
    publish(m_residuesScannedAt, std::move(value), &AppModel::residuesScannedAtChanged);
}

void AppModel::setAppWarnings(QStringList warnings)
{
    publish(m_appWarnings, std::move(warnings), &AppModel::appWarningsChanged);
}

void AppModel::setResidueWarnings(QStringList warnings)
{
    publish(m_residueWarnings, std::move(warnings), &AppModel::residueWarningsChanged);
}

void AppModel::setIsScanningInstalled(bool value)
{
    publish(m_isScanningInstalled, value, &AppModel::isScanningInstalledChanged);
}

void AppModel::setInstalledScanStage(QString stage)
{
    publish(m_installedScanStage, std::move(stage), &AppModel::installedScanStageChanged);
}

void AppModel::setOldThresholdDays(int days)
{
    // Kept because publish() is about to replace the member, and the test below needs the value
    // from before. Going from 365 to 180 stores 180 and clears the selection; setting 365 again
    // does neither. The value should be one of m_ageOptions: 200 would be stored, but
    // readSettings() would turn it into 365 at the next start.
    const int old = m_oldThresholdDays;
    publish(m_oldThresholdDays, days, &AppModel::oldThresholdDaysChanged);
    if (days != old) {
        m_settings->setValue(SettingsKeys::oldThresholdDays, days);
        m_settings->sync();
        // Applications were picked under the old age, so the choice is not carried over to the new
        // one.
        setSelectedAppPaths({});
    }
}

void AppModel::setSelectedAppPaths(PathSet paths)
{
    publish(m_selectedAppPaths, std::move(paths), &AppModel::selectedAppPathsChanged);
}

void AppModel::setSelectedResiduePaths(PathSet paths)
{
    publish(m_selectedResiduePaths, std::move(paths), &AppModel::selectedResiduePathsChanged);
}

void AppModel::setIsTrashing(bool value)
{
    publish(m_isTrashing, value, &AppModel::isTrashingChanged);
}

void AppModel::setDuplicateFolders(QStringList folders)
{
    // Changes the value in memory only; m_settings is not touched here.
    publish(m_duplicateFolders, std::move(folders), &AppModel::duplicateFoldersChanged);
}

void AppModel::setDuplicateMinSizeMB(int megabytes)
{
    // Same pattern as for the threshold, but no selection is cleared. A size missing from
    // m_duplicateSizeOptions would come back as 1 at the next start.
    const int old = m_duplicateMinSizeMB;
    publish(m_duplicateMinSizeMB, megabytes, &AppModel::duplicateMinSizeMBChanged);
    if (megabytes != old) {
        m_settings->setValue(SettingsKeys::duplicateMinSizeMB, megabytes);
        m_settings->sync();
    }
}

void AppModel::setDuplicateIncludeHidden(bool value)
{
    const bool old = m_duplicateIncludeHidden;
    publish(m_duplicateIncludeHidden, value, &AppModel::duplicateIncludeHiddenChanged);
    if (value != old) {
        // Off is written as false, which booleanReading() reads the same way as a missing value.
        m_settings->setValue(SettingsKeys::duplicateIncludeHidden, value);
        m_settings->sync();
    }
}

void AppModel::setDuplicateGroups(std::vector<DuplicateGroup> groups)
{
    publish(m_duplicateGroups, std::move(groups), &AppModel::duplicateGroupsChanged);
}

void AppModel::setDuplicateKeepPaths(QHash<QString, QString> keepPaths)
{
    publish(m_duplicateKeepPaths, std::move(keepPaths), &AppModel::duplicateKeepPathsChanged);
}

void AppModel::setSelectedDuplicatePaths(PathSet paths)
{
    publish(m_selectedDuplicatePaths, std::move(paths), &AppModel::selectedDuplicatePathsChanged);
}

void AppModel::setDuplicateWarnings(QStringList warnings)
{
    publish(m_duplicateWarnings, std::move(warnings), &AppModel::duplicateWarningsChanged);
}

void AppModel::setDuplicatesScannedAt(std::optional<QDateTime> value)
{
    publish(m_duplicatesScannedAt, std::move(value), &AppModel::duplicatesScannedAtChanged);
}

void AppModel::setIsScanningDuplicates(bool value)
{
    publish(m_isScanningDuplicates, value, &AppModel::isScanningDuplicatesChanged);
}

void AppModel::setDuplicateProgress(std::optional<DuplicateScanProgress> progress)
{
    publish(m_duplicateProgress, std::move(progress), &AppModel::duplicateProgressChanged);
}

void AppModel::setLastDuplicateRoots(QStringList roots)
{
    publish(m_lastDuplicateRoots, std::move(roots), &AppModel::lastDuplicateRootsChanged);
}

void AppModel::setLastDuplicateSettings(std::optional<DuplicateScanSettings> settings)
{
    publish(m_lastDuplicateSettings, std::move(settings), &AppModel::lastDuplicateSettingsChanged);
}

void AppModel::setDuplicateRunSummary(std::optional<DuplicateRunSummary> summary)
{
    publish(m_duplicateRunSummary, std::move(summary), &AppModel::duplicateRunSummaryChanged);
}

void AppModel::setJournalEntries(std::vector<JournalEntry> entries)
{
    // Entries set are entries known: the journal counts as loaded from then on.
    setIsJournalLoaded(true);
    // Published after the loaded flag, so a slot on journalEntriesChanged already finds the
    // journal loaded, while one on isJournalLoadedChanged still sees the former entries.
    publish(m_journalEntries, std::move(entries), &AppModel::journalEntriesChanged);
}

// True means that a read has ended or entries were set, not that the journal could be read:
// applyJournalRead() sets it after a failure too.
void AppModel::setIsJournalLoaded(bool loaded)
{
    publish(m_isJournalLoaded, loaded, &AppModel::isJournalLoadedChanged);
}

} // namespace Pellistrander
