#include "Model/SettingsFile.h"

#include <QIODevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace Pellistrander {

namespace {

bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray data = device.readAll();
    if (data.trimmed().isEmpty())
        return true;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(data) == data.size();
}

} // namespace

QSettings::Format SettingsFile::format()
{
    static const QSettings::Format registered
        = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson, Qt::CaseSensitive);
    return registered;
}

std::shared_ptr<QSettings> SettingsFile::openDefault()
{
    return std::make_shared<QSettings>(
        format(), QSettings::UserScope, QStringLiteral("Tavio"), QStringLiteral("Tavio"));
}

std::shared_ptr<QSettings> SettingsFile::open(const QString &filePath)
{
    return std::make_shared<QSettings>(filePath, format());
}

} // namespace Pellistrander
