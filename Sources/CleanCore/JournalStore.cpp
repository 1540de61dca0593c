#include "JournalStore.h"

#include "Platform/ErrorText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

namespace {

const QString kDecodingError = QStringLiteral("Не удалось прочитать данные: журнал операций повреждён или имеет неверный формат");

[[noreturn]] void failDecoding(const QString &detail)
{
    throw JournalError(kDecodingError + QStringLiteral(" (") + detail + QStringLiteral(")."));
}

[[noreturn]] void failSystem(int error)
{
    throw JournalError(ErrorText::description(error));
}

// mkdir -p that keeps errno, unlike QDir::mkpath.
bool makeFolders(const QByteArray &path)
{
    struct stat info;
    if (::stat(path.constData(), &info) == 0) {
        if (S_ISDIR(info.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0 && !makeFolders(path.left(slash)))
        return false;
    if (::mkdir(path.constData(), 0755) != 0 && errno != EEXIST)
        return false;
    return true;
}

QString uuidText(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

QString dateText(const QDateTime &date)
{
    // Whole seconds in UTC with "Z"; fractions are dropped, never rounded up.
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), QTimeZone::UTC);
    return utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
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
    // Exactly the 36-character form; either letter case.
    const QUuid id = QUuid::fromString(text);
    if (text.size() != 36 || id.isNull())
        failDecoding(QStringLiteral("неверный идентификатор в поле «%1»").arg(key));
    return id;
}

QDateTime parseDate(const QString &text, const QString &key)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        failDecoding(QStringLiteral("неверная дата в поле «%1»").arg(key));
    // Stored precision is whole seconds.
    return QDateTime::fromSecsSinceEpoch(date.toSecsSinceEpoch(), QTimeZone::UTC);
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
    const std::optional<CleanupKind> kind = fromText<CleanupKind>(requiredString(object, QStringLiteral("kind")));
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

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace

JournalError::JournalError(QString description)
    : std::runtime_error(description.toStdString())
    , m_description(std::move(description))
{
}

JournalStore::JournalStore(QString filePath)
    : m_filePath(std::move(filePath))
{
}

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
    if (error.error != QJsonParseError::NoError)
        failDecoding(error.errorString());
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
    if (!makeFolders(QFile::encodeName(folder)))
        failSystem(errno);
    const QByteArray bytes = encode(entries);

    // Written beside the journal and renamed over it, so a reader sees the old file or the new one whole.
    QByteArray temporary = QFile::encodeName(folder + QStringLiteral("/.journal.json.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        failSystem(errno);
    ::fchmod(fd, 0644);
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.constData());
        failSystem(error);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failSystem(error);
    }
    if (::rename(temporary.constData(), QFile::encodeName(m_filePath).constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        failSystem(error);
    }
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
}

} // namespace CleanCore
