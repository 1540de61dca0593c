#pragma once

#include "EnumText.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <vector>

namespace CleanCore {

// What a cleanup batch removed. Its text value is the journal file's "kind".
enum class CleanupKind { applications, residue, duplicates };

QString toText(CleanupKind kind);
template <> std::optional<CleanupKind> fromText<CleanupKind>(const QString &text);
// "Приложения", "Остатки", "Дубликаты".
QString title(CleanupKind kind);
QString symbolName(CleanupKind kind);

// One item of a recorded batch. Only restoredAt changes after creation (undo stamps it).
class JournalItem {
public:
    JournalItem(QUuid id, QString originalPath, std::optional<QString> trashedPath, QString displayName,
        qint64 sizeBytes, std::optional<QDateTime> restoredAt = std::nullopt);

    const QUuid &id() const { return m_id; }
    const QString &originalPath() const { return m_originalPath; }
    // Absent when the move reported no location.
    const std::optional<QString> &trashedPath() const { return m_trashedPath; }
    const QString &displayName() const { return m_displayName; }
    // Allocated size measured just before the move.
    qint64 sizeBytes() const { return m_sizeBytes; }
    // Absent while the item is in the Trash.
    const std::optional<QDateTime> &restoredAt() const { return m_restoredAt; }
    void setRestoredAt(std::optional<QDateTime> restoredAt) { m_restoredAt = std::move(restoredAt); }

    // All six fields equal, texts under canonical equivalence.
    friend bool operator==(const JournalItem &a, const JournalItem &b);

private:
    QUuid m_id;
    QString m_originalPath;
    std::optional<QString> m_trashedPath;
    QString m_displayName;
    qint64 m_sizeBytes;
    std::optional<QDateTime> m_restoredAt;
};

size_t qHash(const JournalItem &item, size_t seed = 0);

// One recorded batch, identified by id; no equality. Only items change after creation.
class JournalEntry {
public:
    JournalEntry(QUuid id, QDateTime date, CleanupKind kind, QString title, std::vector<JournalItem> items);

    const QUuid &id() const { return m_id; }
    // When the batch was recorded, from the cleanup service's clock.
    const QDateTime &date() const { return m_date; }
    CleanupKind kind() const { return m_kind; }
    const QString &title() const { return m_title; }
    // In the order in which the items were moved.
    const std::vector<JournalItem> &items() const { return m_items; }
    void setItems(std::vector<JournalItem> items) { m_items = std::move(items); }

    qint64 totalBytes() const;
    // True when there is at least one item and every item has been put back.
    bool isFullyRestored() const;

private:
    QUuid m_id;
    QDateTime m_date;
    CleanupKind m_kind;
    QString m_title;
    std::vector<JournalItem> m_items;
};

// One item that a batch moved to the Trash.
class MovedItem {
public:
    MovedItem(QString originalPath, std::optional<QString> trashedPath, qint64 sizeBytes, CleanupKind kind,
        QString displayName);

    const QString &originalPath() const { return m_originalPath; }
    const std::optional<QString> &trashedPath() const { return m_trashedPath; }
    // Allocated size measured before the move.
    qint64 sizeBytes() const { return m_sizeBytes; }
    CleanupKind kind() const { return m_kind; }
    const QString &displayName() const { return m_displayName; }

private:
    QString m_originalPath;
    std::optional<QString> m_trashedPath;
    qint64 m_sizeBytes;
    CleanupKind m_kind;
    QString m_displayName;
};

// One refused or failed item; path "/" for a failure that concerns the journal as a whole.
class TrashFailure {
public:
    TrashFailure(QString path, QString message);

    const QString &path() const { return m_path; }
    // Russian reason for the user.
    const QString &message() const { return m_message; }

private:
    QString m_path;
    QString m_message;
};

class TrashReport {
public:
    TrashReport(std::vector<MovedItem> moved, std::vector<TrashFailure> failures,
        std::optional<QString> journalError = std::nullopt);

    const std::vector<MovedItem> &moved() const { return m_moved; }
    const std::vector<TrashFailure> &failures() const { return m_failures; }
    qint64 movedBytes() const;
    // Why the batch's journal entry was not saved (Russian, lower-case start, final period); none when it
    // was, or when nothing moved. The moved items are in the Trash either way.
    const std::optional<QString> &journalError() const { return m_journalError; }

private:
    std::vector<MovedItem> m_moved;
    std::vector<TrashFailure> m_failures;
    std::optional<QString> m_journalError;
};

class UndoReport {
public:
    UndoReport(QStringList restored, std::vector<TrashFailure> failures);

    // The original locations the items were put back to, in item order.
    const QStringList &restored() const { return m_restored; }
    const std::vector<TrashFailure> &failures() const { return m_failures; }

private:
    QStringList m_restored;
    std::vector<TrashFailure> m_failures;
};

} // namespace CleanCore
