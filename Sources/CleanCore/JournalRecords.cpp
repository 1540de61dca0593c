/*
 * Holds the fixed texts for each cleanup kind and the value types for journal items, entries and
 * the reports of trashing and undoing. Kinds are turned into text and back through one table, so
 * both directions agree. Equality and hashing of items are a pair and have to cover the same
 * fields by the same rules. The size totals are computed from the items on each call, not stored.
 */
#include "JournalRecords.h"

#include "RecordHashing.h"
#include "SizeArithmetic.h"
#include "TextRules.h"

#include <algorithm>

namespace CleanCore {

namespace {

// The text is what fromText() matches, so changing it makes text written earlier unreadable; the
// title can change freely.
struct CleanupKindInfo {
    const char *text;
    const char *title;
    const char *symbolName;
};

// Indexed by CleanupKind.
const CleanupKindInfo kCleanupKinds[] = {
    { "applications", "Приложения", "square.grid.2x2" },
    { "residue", "Остатки", "archivebox" },
    { "duplicates", "Дубликаты", "doc.on.doc" },
};

// The kind's number is used as the index with no range check, so the rows must stand in the order
// of the enumerators, and a new kind needs its row at the same position.
const CleanupKindInfo &info(CleanupKind kind)
{
    return kCleanupKinds[static_cast<int>(kind)];
}

} // namespace

QString toText(CleanupKind kind)
{
    return QString::fromLatin1(info(kind).text);
}

template <> std::optional<CleanupKind> fromText<CleanupKind>(const QString &text)
{
    // The bound is the number of table rows and must grow with the table. The match is exact and
    // case-sensitive: "residue" gives the kind numbered 1, while "Residue" or an unknown word
    // gives nothing.
    for (int i = 0; i < 3; ++i) {
        if (text == QLatin1String(kCleanupKinds[i].text))
            return static_cast<CleanupKind>(i);
    }
    return std::nullopt;
}

QString title(CleanupKind kind)
{
    // The titles are Cyrillic and need UTF-8 decoding; the other two columns are plain ASCII, for
    // which Latin-1 is enough.
    return QString::fromUtf8(info(kind).title);
}

QString symbolName(CleanupKind kind)
{
    return QString::fromLatin1(info(kind).symbolName);
}

JournalItem::JournalItem(QUuid id, QString originalPath, std::optional<QString> trashedPath,
    QString displayName, qint64 sizeBytes, std::optional<QDateTime> restoredAt)
    : m_id(id)
    , m_originalPath(std::move(originalPath))
    , m_trashedPath(std::move(trashedPath))
    , m_displayName(std::move(displayName))
    , m_sizeBytes(sizeBytes)
    , m_restoredAt(std::move(restoredAt))
{ }

bool operator==(const JournalItem &a, const JournalItem &b)
{
    // Paths are identities and compare as exact text: canonically equivalent names are two files here.
    return a.m_id == b.m_id && a.m_sizeBytes == b.m_sizeBytes && a.m_restoredAt == b.m_restoredAt
        && a.m_originalPath == b.m_originalPath && a.m_trashedPath == b.m_trashedPath
        && TextRules::equals(a.m_displayName, b.m_displayName);
}

// Equal items must hash alike. The display name therefore goes through RecordHashing, since
// operator== compares it by TextRules, while the paths are compared as exact text. A field added
// here must be one that operator== compares too.
size_t qHash(const JournalItem &item, size_t seed)
{
    seed = qHashMulti(seed, item.id(), item.sizeBytes(), item.originalPath());
    seed = RecordHashing::hashText(item.displayName(), seed);
    seed = RecordHashing::hashOptional(item.trashedPath(), seed);
    return RecordHashing::hashOptional(item.restoredAt(), seed);
}

JournalEntry::JournalEntry(
    QUuid id, QDateTime date, CleanupKind kind, QString title, std::vector<JournalItem> items)
    : m_id(id)
    , m_date(std::move(date))
    , m_kind(kind)
    , m_title(std::move(title))
    , m_items(std::move(items))
{ }

// Counts restored items as well, and is 0 for an entry without items. The sum goes through
// SizeArithmetic because plain signed addition is undefined on overflow.
qint64 JournalEntry::totalBytes() const
{
    qint64 total = 0;
    for (const JournalItem &item : m_items)
        total = SizeArithmetic::add(total, item.sizeBytes());
    return total;
}

bool JournalEntry::isFullyRestored() const
{
    // all_of is true for an empty range, so without the first test an entry with no items would
    // count as restored. With three items of which two are stamped the result is false.
    return !m_items.empty() && std::all_of(m_items.begin(), m_items.end(), [](const JournalItem &item) {
        return item.restoredAt().has_value();
    });
}

MovedItem::MovedItem(QString originalPath, std::optional<QString> trashedPath, qint64 sizeBytes,
    CleanupKind kind, QString displayName)
    : m_originalPath(std::move(originalPath))
    , m_trashedPath(std::move(trashedPath))
    , m_sizeBytes(sizeBytes)
    , m_kind(kind)
    , m_displayName(std::move(displayName))
{ }

TrashFailure::TrashFailure(QString path, QString message)
    : m_path(std::move(path))
    , m_message(std::move(message))
{ }

TrashReport::TrashReport(
    std::vector<MovedItem> moved, std::vector<TrashFailure> failures, std::optional<QString> journalError)
    : m_moved(std::move(moved))
    , m_failures(std::move(failures))
    , m_journalError(std::move(journalError))
{ }

// Sums only what was moved; failures carry a path and a message but no size.
qint64 TrashReport::movedBytes() const
{
    qint64 total = 0;
    for (const MovedItem &item : m_moved)
        total = SizeArithmetic::add(total, item.sizeBytes());
    return total;
}

UndoReport::UndoReport(QStringList restored, std::vector<TrashFailure> failures)
    : m_restored(std::move(restored))
    , m_failures(std::move(failures))
{ }

} // namespace CleanCore
