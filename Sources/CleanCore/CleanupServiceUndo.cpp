#include "CleanupService.h"

#include "CleanupServiceJournal.h"
#include "JournalStore.h"
#include "PathNames.h"
#include "Platform/FileManager.h"
#include "Platform/Trash.h"

#include <cerrno>

namespace CleanCore {

namespace {

const QString kWholeJournal = QStringLiteral("/");

QString journalFailureText(const JournalError &error)
{
    return QStringLiteral("Не удалось прочитать журнал: ") + error.description();
}

// The failure of a move back. ESTALE: the folder on the original path is no longer the one the item
// came from (a link or another folder put there), so the item stays in the Trash.
QString restoreFailureText(int errorCode, const QString &description)
{
    if (errorCode == ESTALE)
        return QStringLiteral("Не удалось вернуть: исходная папка заменена ссылкой или другой папкой.");
    return QStringLiteral("Не удалось вернуть: ") + description;
}

} // namespace

UndoReport CleanupService::undo(const QUuid &entryID)
{
    QStringList restored;
    std::vector<TrashFailure> failures;

    std::optional<JournalEntry> entry;
    try {
        for (JournalEntry &candidate : m_journal->load()) {
            if (candidate.id() == entryID) {
                entry = std::move(candidate);
                break;
            }
        }
    } catch (const JournalError &error) {
        failures.emplace_back(kWholeJournal, journalFailureText(error));
        return UndoReport(restored, std::move(failures));
    }
    if (!entry) {
        failures.emplace_back(kWholeJournal, QStringLiteral("Операция не найдена в журнале."));
        return UndoReport(restored, std::move(failures));
    }

    // Stamps are written as they are made, so that an undo cut off still knows what it put back.
    JournalProgress journal(*this, *entry);
    std::vector<JournalItem> items = entry->items();
    for (JournalItem &item : items) {
        if (item.restoredAt())
            continue;
        const QString original = item.originalPath();
        if (!item.trashedPath()) {
            failures.emplace_back(original, QStringLiteral("Не сохранён путь в Корзине."));
            continue;
        }
        const QString trashed = *item.trashedPath();
        // A hand-edited or foreign journal may name any file: only what lies in a Trash goes back.
        if (!Trash::isItemInKnownTrash(trashed)) {
            failures.emplace_back(
                original, QStringLiteral("Не удалось вернуть: объект находится не в Корзине."));
            continue;
        }
        if (m_fileManager->fileExists(original)) {
            failures.emplace_back(
                original, QStringLiteral("Не удалось вернуть: по исходному пути уже есть объект."));
            continue;
        }
        if (!m_fileManager->fileExists(trashed)) {
            failures.emplace_back(
                original, QStringLiteral("Не удалось вернуть: объект больше не находится в Корзине."));
            continue;
        }
        if (!m_fileManager->fileExists(PathNames::parentPath(original))) {
            failures.emplace_back(
                original, QStringLiteral("Не удалось вернуть: папка назначения больше не существует."));
            continue;
        }
        // Told before the move, with what lies in the Trash: an undo cut off right after it is finished
        // by the next one without calling the item's own place occupied.
        const size_t index = size_t(&item - items.data());
        const QDateTime restoredAt = m_now();
        journal.restoring(index, FileIdentity::of(trashed), restoredAt);
        // Never replaces: something that appeared at the original path since the test above wins.
        const FileResult<void> moved = m_fileManager->moveItem(trashed, original);
        if (!moved) {
            failures.emplace_back(original,
                restoreFailureText(errorCodeOf(moved.error()), errorDescription(errorCodeOf(moved.error()))));
            continue;
        }
        item.setRestoredAt(restoredAt);
        restored.append(original);
        journal.stamped(index, restoredAt);
    }
    if (const std::optional<JournalError> error = journal.finish())
        failures.emplace_back(kWholeJournal, journalFailureText(*error));
    return UndoReport(restored, std::move(failures));
}

} // namespace CleanCore
