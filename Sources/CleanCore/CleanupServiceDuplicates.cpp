#include "CleanupService.h"

#include "CancellationToken.h"
#include "CleanupServiceJournal.h"
#include "FileError.h"
#include "Hashing.h"
#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/FileManager.h"
#include "Platform/ResourceValues.h"
#include "UnexpectedError.h"

#include <QSet>

#include <cerrno>

namespace CleanCore {

TrashReport CleanupService::trashDuplicates(
    const std::vector<DuplicateCleanupGroup> &groups, const QStringList &roots)
{
    QStringList canonicalRoots;
    canonicalRoots.reserve(roots.size());
    for (const QString &root : roots)
        canonicalRoots.append(PathSafety::canonical(root));

    std::vector<MovedItem> moved;
    std::vector<TrashFailure> failures;
    JournalProgress journal(*this, QStringLiteral("Очистка дубликатов"), CleanupKind::duplicates);
    // One set for the whole call: a copy listed in two groups moves with the first.
    QSet<QString> seen;
    for (const DuplicateCleanupGroup &group : groups) {
        const QString keep = PathSafety::standardized(group.keep());
        std::optional<QString> keepRefusal;
        try {
            keepRefusal = validationErrorForDuplicate(
                keep, group.expectedHash(), group.expectedSize(), canonicalRoots);
        } catch (...) {
            keepRefusal = describeUnexpectedError(std::current_exception());
        }
        if (const std::optional<QString> &refusal = keepRefusal) {
            // Without a verified copy to keep, no copy of the group may go.
            const QString message
                = QStringLiteral("Группа пропущена: копия для сохранения не прошла проверку — ") + *refusal;
            for (const QString &path : group.deletePaths())
                failures.emplace_back(path, message);
            continue;
        }
        const QString keepKey = PathSafety::canonical(keep);

        for (const QString &given : group.deletePaths()) {
            // As in every batch, a copy whose check or move raises is that copy's failure.
            try {
                const QString path = PathSafety::standardized(given);
                const QString key = PathSafety::canonical(path);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                if (key == keepKey) {
                    failures.emplace_back(
                        path, QStringLiteral("Эту копию нельзя удалить: она выбрана как оригинал."));
                    continue;
                }
                // The copy that moves is the file whose content was just hashed, not what its path leads
                // to by the time of the move: both go by one place, without links.
                const QString place = checkedPlace(path);
                FileIdentity hashed;
                if (const std::optional<QString> refusal = validationErrorForDuplicate(
                        place, group.expectedHash(), group.expectedSize(), canonicalRoots, &hashed)) {
                    failures.emplace_back(path, *refusal);
                    continue;
                }
                measureAndMove(path, place, hashed, CleanupKind::duplicates, PathNames::lastComponent(path),
                    moved, failures);
            } catch (...) {
                failures.emplace_back(given, describeUnexpectedError(std::current_exception()));
            }
            journal.moved(moved);
        }
    }
    const std::optional<JournalError> journalError = journal.finish();
    return TrashReport(std::move(moved), std::move(failures),
        journalError ? std::optional<QString>(journalError->description()) : std::nullopt);
}

std::optional<QString> CleanupService::validationErrorForDuplicate(const QString &path,
    const QString &expectedHash, qint64 expectedSize, const QStringList &canonicalRoots,
    FileIdentity *identity) const
{
    if (!m_fileManager->fileExists(path))
        return QStringLiteral("Файл уже отсутствует.");
    if (PathSafety::isSymbolicLink(path, *m_fileManager))
        return QStringLiteral("Пропущено: символическая ссылка.");
    const std::optional<ResourceValues> values = m_fileManager->resourceValues(path);
    if (!values || !values->isRegularFile)
        return QStringLiteral("Пропущено: это не обычный файл.");
    if (PathSafety::isProtectedSystemLocation(path))
        return QStringLiteral("Системные файлы защищены.");

    for (const QString &root : canonicalRoots) {
        if (!PathSafety::isInside(path, root))
            continue;
        // A changed length settles it without reading the file.
        if (values->fileSize != expectedSize)
            return QStringLiteral("Пропущено: размер файла изменился после сканирования.");
        QString digest;
        try {
            digest = FileHashing::sha256Hex(path, identity);
        } catch (const FileError &error) {
            // A link on the way to a file read without links: its folder was swapped since the scan.
            if (identity && errorCodeOf(error) == ELOOP)
                return QStringLiteral("Пропущено: содержимое файла изменилось после сканирования.");
            return QStringLiteral("Не удалось перепроверить файл: ") + errorDescription(errorCodeOf(error));
        } catch (const CancellationError &) {
            return QStringLiteral("Не удалось перепроверить файл: проверка прервана.");
        } catch (const std::exception &) {
            return QStringLiteral("Не удалось перепроверить файл: не удалось вычислить SHA-256.");
        }
        if (digest != expectedHash)
            return QStringLiteral("Пропущено: содержимое файла изменилось после сканирования.");
        return std::nullopt;
    }
    return QStringLiteral("Пропущено: файл находится вне выбранных для поиска папок.");
}

} // namespace CleanCore
