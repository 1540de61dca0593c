#include "JournalStore.h"

#include "Platform/ErrorText.h"
#include "Platform/PosixFolders.h"
#include "UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QRegularExpression>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

namespace {

// Decoding errors read like the system's error texts: lower-case start, final period, shown after a
// caller's prefix that ends in ": ".
[[noreturn]] void failDecoding(const QString &detail)
{
    throw JournalError(
        QStringLiteral("файл журнала повреждён или имеет неверный формат (") + detail + QStringLiteral(")."),
        0);
}

[[noreturn]] void failSystem(int error)
{
    throw JournalError(ErrorText::description(error), error);
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

// Whole seconds, rounded down, so that a date before 1970 does not move to the next second either.
qint64 wholeSeconds(const QDateTime &date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

QString dateText(const QDateTime &date)
{
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(wholeSeconds(date), Qt::UTC);
    return utc.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss")) + QLatin1Char('Z');
}

QJsonObject encodeItem(const JournalItem &item)
{
    QJsonObject object;
    object.insert(QStringLiteral("displayName"), item.displayName());
    object.insert(QStringLiteral("id"), uuidText(item.id()));
    object.insert(QStringLiteral("originalPath"), item.originalPath());
    if (item.restoredAt())
        object.insert(QStringLiteral("restoredAt"), dateText(*item.restoredAt()));
    object.insert(QStringLiteral("sizeBytes"), item.sizeBytes());
    if (item.trashedPath())
        object.insert(QStringLiteral("trashedPath"), *item.trashedPath());
    return object;
}

QJsonObject encodeEntry(const JournalEntry &entry)
{
    QJsonArray items;
    for (const JournalItem &item : entry.items())
        items.append(encodeItem(item));
    QJsonObject object;
    object.insert(QStringLiteral("date"), dateText(entry.date()));
    object.insert(QStringLiteral("id"), uuidText(entry.id()));
    object.insert(QStringLiteral("items"), items);
    object.insert(QStringLiteral("kind"), toText(entry.kind()));
    object.insert(QStringLiteral("title"), entry.title());
    return object;
}

QJsonValue required(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd())
        failDecoding(QStringLiteral("нет поля «%1»").arg(key));
    return it.value();
}

QString requiredString(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = required(object, key);
    if (!value.isString())
        failDecoding(QStringLiteral("поле «%1» не строка").arg(key));
    return value.toString();
}

QUuid parseUuid(const QString &text, const QString &key)
{
    // Exactly the 36-character form, digits in either case; the all-zero UUID is a UUID too.
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch())
        failDecoding(QStringLiteral("неверный идентификатор в поле «%1»").arg(key));
    return QUuid::fromString(text);
}

QDateTime parseDate(const QString &text, const QString &key)
{
    // The internet date-time form: a UTC offset is required (a date without one would be read as local
    // time), a fraction of a second is allowed and dropped.
    static const QRegularExpression form(QStringLiteral(
        "\\A[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}(\\.[0-9]+)?(Z|[+-][0-9]{2}:[0-9]{2})\\z"));
    const QRegularExpressionMatch match = form.match(text);
    QDateTime date;
    if (match.hasMatch()) {
        // Qt reads at most milliseconds; the rest of a longer fraction is dropped anyway.
        QString trimmed = text;
        if (match.capturedLength(1) > 4)
            trimmed.remove(match.capturedStart(1) + 4, match.capturedLength(1) - 4);
        date = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    }
    if (!date.isValid())
        failDecoding(QStringLiteral("неверная дата в поле «%1»").arg(key));
    return QDateTime::fromSecsSinceEpoch(wholeSeconds(date), Qt::UTC);
}

std::optional<QString> optionalString(const QJsonObject &object, const QString &key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull())
        return std::nullopt;
    if (!it->isString())
        failDecoding(QStringLiteral("поле «%1» не строка").arg(key));
    return it->toString();
}

qint64 requiredInteger(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = required(object, key);
    if (!value.isDouble())
        failDecoding(QStringLiteral("поле «%1» не число").arg(key));
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong)
        return variant.toLongLong();
    const double number = value.toDouble();
    // 2^63 itself is out of range; the largest double below it is not.
    if (std::trunc(number) != number || number < -9223372036854775808.0 || number >= 9223372036854775808.0)
        failDecoding(QStringLiteral("поле «%1» не целое число").arg(key));
    return static_cast<qint64>(number);
}

JournalItem decodeItem(const QJsonValue &value)
{
    if (!value.isObject())
        failDecoding(QStringLiteral("элемент записи не объект"));
    const QJsonObject object = value.toObject();
    const QUuid id = parseUuid(requiredString(object, QStringLiteral("id")), QStringLiteral("id"));
    const QString originalPath = requiredString(object, QStringLiteral("originalPath"));
    const QString displayName = requiredString(object, QStringLiteral("displayName"));
    const qint64 size = requiredInteger(object, QStringLiteral("sizeBytes"));
    const std::optional<QString> trashed = optionalString(object, QStringLiteral("trashedPath"));
    std::optional<QDateTime> restoredAt;
    if (const std::optional<QString> text = optionalString(object, QStringLiteral("restoredAt")))
        restoredAt = parseDate(*text, QStringLiteral("restoredAt"));
    return JournalItem(id, originalPath, trashed, displayName, size, restoredAt);
}

JournalEntry decodeEntry(const QJsonValue &value)
{
    if (!value.isObject())
        failDecoding(QStringLiteral("запись журнала не объект"));
    const QJsonObject object = value.toObject();
    const QUuid id = parseUuid(requiredString(object, QStringLiteral("id")), QStringLiteral("id"));
    const QDateTime date = parseDate(requiredString(object, QStringLiteral("date")), QStringLiteral("date"));
    const std::optional<CleanupKind> kind
        = fromText<CleanupKind>(requiredString(object, QStringLiteral("kind")));
    if (!kind)
        failDecoding(QStringLiteral("неизвестный вид операции"));
    const QString title = requiredString(object, QStringLiteral("title"));
    const QJsonValue items = required(object, QStringLiteral("items"));
    if (!items.isArray())
        failDecoding(QStringLiteral("поле «items» не массив"));
    std::vector<JournalItem> decoded;
    const QJsonArray array = items.toArray();
    decoded.reserve(array.size());
    for (const QJsonValue &item : array)
        decoded.push_back(decodeItem(item));
    return JournalEntry(id, date, *kind, title, std::move(decoded));
}

} // namespace

JournalError::JournalError(QString description, int errorCode)
    : std::runtime_error(description.toStdString())
    , m_description(std::move(description))
    , m_errorCode(errorCode)
{ }

JournalStore::JournalStore(QString filePath)
    : m_filePath(std::move(filePath))
{ }

std::shared_ptr<JournalStore> JournalStore::defaultStore(const QString &homeDirectory)
{
    return std::make_shared<JournalStore>(
        QDir(homeDirectory).filePath(QStringLiteral("Library/Application Support/Tavio/journal.json")));
}

QByteArray JournalStore::encode(const std::vector<JournalEntry> &entries)
{
    QJsonArray array;
    for (const JournalEntry &entry : entries)
        array.append(encodeEntry(entry));
    // QJsonObject keeps its members sorted by key, which is the file's order.
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

std::vector<JournalEntry> JournalStore::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (bytes.isEmpty())
        failDecoding(QStringLiteral("файл пуст"));
    if (error.error != QJsonParseError::NoError)
        failDecoding(QStringLiteral("ошибка синтаксиса JSON в позиции %1").arg(error.offset));
    if (!document.isArray())
        failDecoding(QStringLiteral("журнал не массив"));
    std::vector<JournalEntry> entries;
    const QJsonArray array = document.array();
    entries.reserve(array.size());
    for (const QJsonValue &value : array)
        entries.push_back(decodeEntry(value));
    return entries;
}

std::vector<JournalEntry> JournalStore::load() const
{
    std::lock_guard guard(m_lock);
    return readUnlocked();
}

void JournalStore::append(const JournalEntry &entry)
{
    std::lock_guard guard(m_lock);
    std::vector<JournalEntry> entries = readUnlocked();
    entries.insert(entries.begin(), entry);
    saveUnlocked(entries);
}

void JournalStore::update(const JournalEntry &entry)
{
    std::lock_guard guard(m_lock);
    std::vector<JournalEntry> entries = readUnlocked();
    for (JournalEntry &existing : entries) {
        if (existing.id() == entry.id()) {
            existing = entry;
            saveUnlocked(entries);
            return;
        }
    }
}

void JournalStore::clear()
{
    std::lock_guard guard(m_lock);
    saveUnlocked({});
}

std::vector<JournalEntry> JournalStore::readUnlocked() const
{
    const QByteArray path = QFile::encodeName(m_filePath);
    struct stat info;
    if (::stat(path.constData(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return {};
        failSystem(errno);
    }
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        failSystem(errno);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            failSystem(error);
        }
        if (got == 0)
            break;
        bytes.append(buffer, got);
    }
    ::close(fd);
    return decode(bytes);
}

void JournalStore::saveUnlocked(const std::vector<JournalEntry> &entries)
{
    const QFileInfo target(m_filePath);
    const QString folder = target.absolutePath();
    if (const int code = PosixFolders::makeFolders(QFile::encodeName(folder), 0777))
        failSystem(code);
    const QByteArray bytes = encode(entries);

    // Written beside the journal and renamed over it, so a reader sees the old file or the new one whole.
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.journal.json.XXXXXX"));
    UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid())
        failSystem(errno);
    ::fchmod(fd.get(), 0644);
    if (!writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0) {
        const int error = errno;
        fd.reset();
        ::unlink(temporary.constData());
        failSystem(error);
    }
    if (!fd.close()) {
        const int error = errno;
        ::unlink(temporary.constData());
        failSystem(error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(m_filePath).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failSystem(error);
    }
    const UniqueFd dir(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid())
        ::fsync(dir.get());
}

} // namespace CleanCore
