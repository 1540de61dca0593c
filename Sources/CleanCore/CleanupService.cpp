#include "CleanupService.h"

#include "BundleIdentifierRules.h"
#include "CleanupServiceJournal.h"
#include "FileError.h"
#include "JournalStore.h"
#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/ErrorText.h"
#include "Platform/FileManager.h"
#include "Platform/PosixFolders.h"
#include "Platform/PropertyList.h"
#include "Platform/RunningApplications.h"
#include "Platform/Trash.h"
#include "TextRules.h"
#include "UnexpectedError.h"

#include <QSet>

#include <cerrno>

namespace CleanCore {

CleanupService::CleanupService(std::shared_ptr<FileManager> fileManager, QString homeDirectory,
    std::shared_ptr<JournalStore> journal, std::optional<QStringList> applicationRoots, Clock now,
    std::shared_ptr<const RunningApplications> runningApplications)
    : m_fileManager(std::move(fileManager))
    , m_homeDirectory(std::move(homeDirectory))
    , m_journal(journal ? std::move(journal) : JournalStore::defaultStore(m_homeDirectory))
    , m_applicationRoots(applicationRoots
              ? std::move(*applicationRoots)
              : PathSafety::existingApplicationRoots(m_homeDirectory, *m_fileManager))
    , m_now(now ? std::move(now) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
    , m_runningApplications(runningApplications ? std::move(runningApplications)
                                                : std::make_shared<const LinuxRunningApplications>())
{ }

CleanupService::~CleanupService() = default;

TrashReport CleanupService::trashApplications(const std::vector<InstalledApp> &apps)
{
    std::vector<BatchItem> items;
    items.reserve(apps.size());
    for (const InstalledApp &app : apps) {
        const QString bundleID = app.bundleIdentifier();
        items.push_back({ app.path(), app.name(),
            [this, bundleID](
                const QString &bundle) { return validationErrorForApplication(bundle, bundleID); },
            applicationPlace(PathSafety::standardized(app.path())), app.identity() });
    }
    return trashBatch(items, CleanupKind::applications, QStringLiteral("Удаление приложений"));
}

TrashReport CleanupService::trashResidues(const std::vector<ResidueItem> &residues)
{
    std::vector<BatchItem> items;
    items.reserve(residues.size());
    for (const ResidueItem &residue : residues) {
        const ResidueKind kind = residue.kind();
        items.push_back({ residue.path(), residue.name(),
            [this, kind](const QString &path) { return validationErrorForResidue(path, kind); },
            PathSafety::standardized(
                m_homeDirectory + QStringLiteral("/Library/") + relativeLibraryPath(kind)),
            residue.identity() });
    }
    return trashBatch(items, CleanupKind::residue, QStringLiteral("Очистка остатков"));
}

TrashReport CleanupService::trashBatch(
    const std::vector<BatchItem> &items, CleanupKind kind, const QString &title)
{
    std::vector<MovedItem> moved;
    std::vector<TrashFailure> failures;
    JournalProgress journal(*this, title, kind);
    // Exact canonical paths: Linux file systems keep canonically equivalent names apart, so two spellings
    // of "café" are two items, while a path through a link is a repeat.
    QSet<QString> seen;
    BatchPlaces places;
    for (const BatchItem &item : items) {
        // A check or move that raises is this item's failure; the batch goes on, and what moved before
        // stays in the report and the journal.
        try {
            const QString path = PathSafety::standardized(item.path);
            const QString key = PathSafety::canonical(path);
            if (seen.contains(key))
                continue;
            seen.insert(key);

            // The item is reached from its allowed folder, opened once for the batch, and what moves is
            // the entry met there, only while it is the file the scan listed (or, for an item made by
            // hand, the one met when the batch first reached it, before the checks). The checks read
            // the path for their texts; they never decide which file moves.
            const QString place = checkedPlace(path);
            BatchPlaces::Entry entry = places.reach(item.place, path);
            const std::optional<FileIdentity> listed = item.identity ? item.identity : entry.identity;
            if (const std::optional<QString> refusal = item.validate(place)) {
                failures.emplace_back(path, *refusal);
                continue;
            }
            measureAndMove(path, place, entry, listed, kind, item.displayName, moved, failures);
        } catch (...) {
            failures.emplace_back(item.path, describeUnexpectedError(std::current_exception()));
        }
        journal.moved(moved);
    }
    const std::optional<JournalError> journalError = journal.finish();
    return TrashReport(std::move(moved), std::move(failures),
        journalError ? std::optional<QString>(journalError->description()) : std::nullopt);
}

QString CleanupService::checkedPlace(const QString &path)
{
    return PathNames::childPath(
        PathSafety::canonical(PathNames::parentPath(path)), PathNames::lastComponent(path));
}

void CleanupService::measureAndMove(const QString &path, const QString &place,
    const BatchPlaces::Entry &entry, const std::optional<FileIdentity> &listed, CleanupKind kind,
    const QString &displayName, std::vector<MovedItem> &moved, std::vector<TrashFailure> &failures)
{
    if (!listed || !entry.identity || !entry.identity->sameFile(*listed)) {
        failures.emplace_back(path, changedItemMessage(kind));
        return;
    }
    // Measured now: after the move nothing is left at the path.
    const qint64 size = PathSafety::allocatedSize(place, *m_fileManager);
    // Renamed relative to the held folder, and only while the entry is still the listed file: what the
    // path leads to by now plays no part.
    const MoveResult result = moveToTrash(entry, *listed, place);
    if (!result.success) {
        failures.emplace_back(path, moveFailureMessage(result, kind));
        return;
    }
    moved.emplace_back(path, result.trashedPath, size, kind, displayName);
}

QString CleanupService::moveFailureMessage(const MoveResult &result, CleanupKind kind)
{
    if (result.errorCode == ESTALE)
        return changedItemMessage(kind);
    if (result.errorCode == Trash::untrustedTrashError)
        return QStringLiteral("Не удалось переместить в Корзину: Корзина «") + result.errorPath
            + QStringLiteral("» не принадлежит вам или открыта для записи другим пользователям.");
    return trashErrorMessage(result.errorCode);
}

QString CleanupService::applicationPlace(const QString &bundle) const
{
    for (const QString &root : m_applicationRoots) {
        const QString folder = PathSafety::standardized(root);
        if (bundle.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')))
            return folder;
    }
    for (const QString &root : m_applicationRoots) {
        if (PathSafety::isInside(bundle, root))
            return PathSafety::standardized(root);
    }
    return {};
}

QString CleanupService::duplicatePlace(const QString &path, const QStringList &canonicalRoots)
{
    for (const QString &root : canonicalRoots) {
        if (path.startsWith(root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/')))
            return root;
    }
    for (const QString &root : canonicalRoots) {
        if (PathSafety::isInside(path, root))
            return root;
    }
    return {};
}

std::optional<QString> CleanupService::validationErrorForApplication(
    const QString &bundle, const QString &expectedBundleID) const
{
    if (TextRules::lowercased(PathNames::extension(bundle)) != QLatin1String("app"))
        return QStringLiteral("Пропущено: это не пакет приложения.");
    if (!m_fileManager->fileExists(bundle))
        return QStringLiteral("Приложение уже отсутствует.");
    if (PathSafety::isSymbolicLink(bundle, *m_fileManager))
        return QStringLiteral("Пропущено: символическая ссылка вместо приложения.");

    for (const QString &root : m_applicationRoots) {
        if (!PathSafety::isInside(bundle, root))
            continue;
        if (PathSafety::isSameOrInside(bundle, QStringLiteral("/System")))
            return QStringLiteral("Системные приложения защищены.");
        // The recorded identifier settles it without reading the bundle.
        if (TextRules::hasPrefix(TextRules::lowercased(expectedBundleID), QStringLiteral("com.apple.")))
            return QStringLiteral("Приложения Apple защищены.");
        // The bundle's identifier as it is now: the bundle may have been replaced since the scan.
        if (const std::optional<QVariantMap> info = PropertyList::readInfoPlist(bundle)) {
            const std::optional<QString> current
                = PropertyList::text(*info, QStringLiteral("CFBundleIdentifier"));
            if (current && BundleIdentifierRules::isAppleSystem(*current))
                return QStringLiteral("Приложения Apple защищены.");
        }
        if (isApplicationRunning(bundle, expectedBundleID))
            return QStringLiteral("Приложение запущено. Завершите его и повторите очистку.");
        return std::nullopt;
    }
    return QStringLiteral("Пропущено: приложение находится вне папок «Программы».");
}

std::optional<QString> CleanupService::validationErrorForResidue(const QString &path, ResidueKind kind) const
{
    if (PathSafety::isSymbolicLink(path, *m_fileManager))
        return QStringLiteral("Пропущено: символическая ссылка.");
    if (!m_fileManager->fileExists(path))
        return QStringLiteral("Объект уже отсутствует.");
    // Only direct children of the kind's own folder: nothing deeper, nothing elsewhere.
    const QString allowed = m_homeDirectory + QStringLiteral("/Library/") + relativeLibraryPath(kind);
    if (!TextRules::equals(
            PathSafety::canonical(PathNames::parentPath(path)), PathSafety::canonical(allowed)))
        return QStringLiteral("Пропущено: объект находится вне разрешённой папки этого типа.");
    if (BundleIdentifierRules::isAppleSystem(PathNames::lastComponent(path)))
        return QStringLiteral("Системные данные Apple защищены.");
    return std::nullopt;
}

bool CleanupService::isApplicationRunning(const QString &bundle, const QString &bundleID) const
{
    const QString canonicalBundle = PathSafety::canonical(bundle);
    const QString expected = TextRules::lowercased(bundleID);
    for (const RunningApplication &application : m_runningApplications->runningApplications()) {
        if (application.bundlePath
            && TextRules::equals(PathSafety::canonical(*application.bundlePath), canonicalBundle))
            return true;
        if (application.bundleIdentifier
            && TextRules::equals(TextRules::lowercased(*application.bundleIdentifier), expected))
            return true;
    }
    return false;
}

CleanupService::MoveResult CleanupService::moveToTrash(
    const BatchPlaces::Entry &entry, const FileIdentity &listed, const QString &place)
{
    // A folder renamed away since it was reached is not where the item was listed: refused before the
    // Trash is asked (which checks it again, with the entry, at the rename).
    if (!entry.folder.valid() || PosixFolders::pathOf(entry.folder.get()) != entry.folderPath)
        return MoveResult { false, std::nullopt, ESTALE, place };
    const FileResult<QString> result
        = m_fileManager->trashEntry(entry.folder.get(), entry.folderPath, entry.name, listed, place);
    if (!result)
        return MoveResult { false, std::nullopt, errorCodeOf(result.error()), result.error().path() };
    std::optional<QString> trashedPath;
    if (!result.value().isEmpty())
        trashedPath = result.value();
    return MoveResult { true, trashedPath, 0, {} };
}

QString CleanupService::trashErrorMessage(int errorCode)
{
    if (ErrorText::isPermissionError(errorCode))
        return QStringLiteral("Нет доступа. Разрешите приложению доступ к файлам в «Конфиденциальность и "
                              "безопасность» и повторите.");
    return QStringLiteral("Не удалось переместить в Корзину: ") + errorDescription(errorCode);
}

QString CleanupService::changedItemMessage(CleanupKind kind)
{
    if (kind == CleanupKind::duplicates)
        return QStringLiteral("Пропущено: содержимое файла изменилось после сканирования.");
    return QStringLiteral("Пропущено: объект изменился после проверки.");
}

int CleanupService::errorCodeOf(const FileError &error)
{
    return error.errorCode();
}

QString CleanupService::errorDescription(int errorCode)
{
    return ErrorText::description(errorCode);
}

} // namespace CleanCore
