#include "Model/SettingsFile.h"

#include <Platform/PathBytes.h>
#include <RegularFile.h>

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <unistd.h>

namespace Pellistrander {

namespace {

// Far beyond five small values; a larger file is not the program's.
constexpr qint64 kMaxSettingsBytes = 1024 * 1024;

// The file's values; none when it is missing, empty, not a regular file, too large or not a JSON object.
QVariantMap readValues(const QString &path)
{
    const CleanCore::FileResult<QByteArray> data = CleanCore::RegularFile::read(path, kMaxSettingsBytes);
    if (!data || data.value().trimmed().isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data.value(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    return document.object().toVariantMap();
}

} // namespace

SettingsFile::SettingsFile(QString filePath)
    : m_filePath(std::move(filePath))
    , m_values(readValues(m_filePath))
{ }

std::shared_ptr<SettingsFile> SettingsFile::openDefault()
{
    return open(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Tavio/Tavio.json"));
}

std::shared_ptr<SettingsFile> SettingsFile::open(const QString &filePath)
{
    return std::make_shared<SettingsFile>(filePath);
}

void SettingsFile::setValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    m_changed.insert(key, value);
}

bool SettingsFile::sync()
{
    if (m_changed.isEmpty())
        return true;
    QVariantMap values = readValues(m_filePath);
    for (auto it = m_changed.cbegin(); it != m_changed.cend(); ++it)
        values.insert(it.key(), it.value());
    QJsonObject object;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));

    const QString folder = QFileInfo(m_filePath).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // A new file renamed over the name itself: whatever stood there (a FIFO, or a link to a device) is
    // replaced, never opened or written through.
    QTemporaryFile file(folder + QStringLiteral("/.Tavio.json.XXXXXX"));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0
        || ::rename(QFile::encodeName(file.fileName()).constData(),
               CleanCore::PathBytes::encoded(m_filePath).constData())
            != 0)
        return false;
    file.setAutoRemove(false);
    m_values = values;
    m_changed.clear();
    return true;
}

} // namespace Pellistrander
