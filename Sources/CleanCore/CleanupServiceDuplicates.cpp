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
    BatchPlaces places;
    const QString skipped = QStringLiteral("Группа пропущена: копия для сохранения не прошла проверку — ");
    for (const DuplicateCleanupGroup &group : groups) {
        const QString keep = PathSafety::standardized(group.keep());
        // The kept copy is reached, hashed and later checked again through its folder's descriptor:
        // every copy is compared with that file, not with whatever its path leads to.
        const BatchPlaces::Entry keepEntry = places.reach(duplicatePlace(keep, canonicalRoots), keep);
        const std::optional<FileIdentity> keepListed
            = group.keepIdentity() ? group.keepIdentity() : keepEntry.identity;
        std::optional<QString> keepRefusal;
        try {
            keepRefusal = validationErrorForDuplicate(
                keep, group.expectedHash(), group.expectedSize(), canonicalRoots, &keepEntry, keepListed);
        } catch (...) {
            keepRefusal = describeUnexpectedError(std::current_exception());
        }
        if (const std::optional<QString> &refusal = keepRefusal) {
            // Without a verified copy to keep, no copy of the group may go.
            for (const QString &path : group.deletePaths())
                failures.emplace_back(path, skipped + *refusal);
            continue;
        }
        const QString keepKey = PathSafety::canonical(keep);

        for (qsizetype index = 0; index < group.deletePaths().size(); ++index) {
            const QString &given = group.deletePaths().at(index);
            // As in every batch, a copy whose check or move raises is that copy's failure.
            try {
                const QString path = PathSafety::standardized(given);
                const QString key = PathSafety::canonical(path);
                if (seen.contains(key))
                    continue;
                seen.insert(key);
                const BatchPlaces::Entry entry = places.reach(duplicatePlace(path, canonicalRoots), path);
                const std::optional<FileIdentity> listed
                    = group.deleteIdentity(index) ? group.deleteIdentity(index) : entry.identity;
                // The kept copy's own file under another name (a hard link is another matter: it has
                // its own name, but the same inode, so it is refused too) never goes.
                const auto isKept = [&](const std::optional<FileIdentity> &identity) {
                    return identity && keepListed && identity->sameFile(*keepListed);
                };
                if (key == keepKey || isKept(listed) || isKept(entry.identity)) {
                    failures.emplace_back(
                        path, QStringLiteral("Эту копию нельзя удалить: она выбрана как оригинал."));
                    continue;
                }
                if (const std::optional<QString> refusal = validationErrorForDuplicate(
                        path, group.expectedHash(), group.expectedSize(), canonicalRoots, &entry, listed)) {
                    failures.emplace_back(path, *refusal);
                    continue;
                }
                // The kept copy must still be there, itself, at the moment its twin goes.
                const std::optional<FileIdentity> keptNow = keepEntry.identityNow();
                if (!keptNow || !keepListed || !keptNow->sameFile(*keepListed)) {
                    failures.emplace_back(path,
                        skipped
                            + (keptNow ? changedItemMessage(CleanupKind::duplicates)
                                       : QStringLiteral("Файл уже отсутствует.")));
                    continue;
                }
                measureAndMove(path, checkedPlace(path), entry, listed, CleanupKind::duplicates,
                    PathNames::lastComponent(path), moved, failures);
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
    const BatchPlaces::Entry *entry, const std::optional<FileIdentity> &listed) const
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
        const QString changed = QStringLiteral("Пропущено: содержимое файла изменилось после сканирования.");
        QString digest;
        try {
            if (entry) {
                // A link on the way from the search folder: the folder was swapped since the scan.
                if (!entry->folder.valid())
                    throw FileError(entry->error, path);
                HashSource source(entry->folder.get(), entry->name, path);
                if (!listed || !source.identity().sameFile(*listed))
                    return changed;
                FileHasher hasher;
                digest = hasher.sha256Hex(source);
            } else {
                digest = FileHashing::sha256Hex(path);
            }
        } catch (const FileError &error) {
            if (entry && (errorCodeOf(error) == ELOOP || errorCodeOf(error) == EXDEV))
                return changed;
            return QStringLiteral("Не удалось перепроверить файл: ") + errorDescription(errorCodeOf(error));
        } catch (const CancellationError &) {
            return QStringLiteral("Не удалось перепроверить файл: проверка прервана.");
        } catch (const std::exception &) {
            return QStringLiteral("Не удалось перепроверить файл: не удалось вычислить SHA-256.");
        }
        if (digest != expectedHash)
            return changed;
        return std::nullopt;
    }
    return QStringLiteral("Пропущено: файл находится вне выбранных для поиска папок.");
}

} // namespace CleanCore
