#include "CleanupService.h"

#include "BundleIdentifierRules.h"
#include "CleanupServiceJournal.h"
#include "JournalStore.h"
#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/ErrorText.h"
#include "Platform/FileManager.h"
#include "Platform/PropertyList.h"
#include "Platform/RunningApplications.h"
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
        items.push_back({ app.path(), app.name(), [this, bundleID](const QString &bundle) {
                             return validationErrorForApplication(bundle, bundleID);
                         } });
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
            [this, kind](const QString &path) { return validationErrorForResidue(path, kind); } });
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
    for (const BatchItem &item : items) {
        // A check or move that raises is this item's failure; the batch goes on, and what moved before
        // stays in the report and the journal.
        try {
            const QString path = PathSafety::standardized(item.path);
            const QString key = PathSafety::canonical(path);
            if (seen.contains(key))
                continue;
            seen.insert(key);

            // One place for the checks and the move, fixed before either: a folder swapped for a link
            // later cannot make the move go elsewhere than what was checked. The identity is taken before
            // the checks: they are of this file, and only this file may move.
            const QString place = checkedPlace(path);
            const std::optional<FileIdentity> checked = FileIdentity::of(place);
            if (const std::optional<QString> refusal = item.validate(place)) {
                failures.emplace_back(path, *refusal);
                continue;
            }
            measureAndMove(path, place, checked, kind, item.displayName, moved, failures);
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
    const std::optional<FileIdentity> &checked, CleanupKind kind, const QString &displayName,
    std::vector<MovedItem> &moved, std::vector<TrashFailure> &failures)
{
    if (!checked) {
        failures.emplace_back(path, changedItemMessage(kind));
        return;
    }
    // Measured now: after the move nothing is left at the path.
    const qint64 size = PathSafety::allocatedSize(place, *m_fileManager);
    // The place's folders are opened without following links: a folder swapped for a link after the
    // checks makes the move fail instead of leading it elsewhere.
    const MoveResult result = moveToTrash(place, *checked);
    if (!result.success) {
        failures.emplace_back(path,
            result.errorCode == ESTALE ? changedItemMessage(kind) : trashErrorMessage(result.errorCode));
        return;
    }
    moved.emplace_back(path, result.trashedPath, size, kind, displayName);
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
    const QString &canonicalPath, const FileIdentity &checked)
{
    const FileResult<QString> result = m_fileManager->trashItem(canonicalPath, checked);
    if (!result)
        return MoveResult { false, std::nullopt, errorCodeOf(result.error()) };
    std::optional<QString> trashedPath;
    if (!result.value().isEmpty())
        trashedPath = result.value();
    return MoveResult { true, trashedPath, 0 };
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
