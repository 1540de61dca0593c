#pragma once

// Property-list fixtures for tests: writes Qt values as XML or binary property lists with libplist,
// and fake ".app" bundles with a real Info.plist. Needs libplist at link time.

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <plist/plist.h>

#include <cstdlib>
#include <locale.h>

namespace TestSupport {

enum class PlistFormat { xml, binary };

inline const char *plistFormatName(PlistFormat format)
{
    return format == PlistFormat::xml ? "xml" : "binary";
}

// The plist node for a Qt value: QVariantMap, QVariantList/QStringList, QString, bool, integers,
// double, QDateTime, QByteArray. nullptr for anything else.
inline plist_t toPlistNode(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::QVariantMap: {
        plist_t dict = plist_new_dict();
        const QVariantMap map = value.toMap();
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            plist_t item = toPlistNode(it.value());
            if (!item) {
                plist_free(dict);
                return nullptr;
            }
            plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
        }
        return dict;
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList: {
        plist_t array = plist_new_array();
        for (const QVariant &element : value.toList()) {
            plist_t item = toPlistNode(element);
            if (!item) {
                plist_free(array);
                return nullptr;
            }
            plist_array_append_item(array, item);
        }
        return array;
    }
    case QMetaType::QString:
        return plist_new_string(value.toString().toUtf8().constData());
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return plist_new_uint(static_cast<uint64_t>(value.toLongLong()));
    case QMetaType::Double:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime: {
        const qint64 msecs = value.toDateTime().toMSecsSinceEpoch() - 978307200LL * 1000;
        const qint64 seconds = msecs >= 0 ? msecs / 1000 : -((-msecs + 999) / 1000);
        return plist_new_date(int32_t(seconds), int32_t((msecs - seconds * 1000) * 1000));
    }
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    default:
        return nullptr;
    }
}

// The bytes of a property list; empty when the value cannot be written.
inline QByteArray plistBytes(const QVariant &value, PlistFormat format)
{
    plist_t node = toPlistNode(value);
    if (!node)
        return {};
    // libplist formats reals by the thread's locale; write them with a decimal point.
    const locale_t classic = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const locale_t previous = classic ? uselocale(classic) : nullptr;
    char *raw = nullptr;
    uint32_t length = 0;
    if (format == PlistFormat::xml)
        plist_to_xml(node, &raw, &length);
    else
        plist_to_bin(node, &raw, &length);
    if (previous)
        uselocale(previous);
    if (classic)
        freelocale(classic);
    plist_free(node);
    QByteArray bytes = raw ? QByteArray(raw, qsizetype(length)) : QByteArray();
    std::free(raw);
    return bytes;
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Writes a property list, creating missing parent folders.
inline bool writePlist(const QString &path, const QVariant &value, PlistFormat format = PlistFormat::xml)
{
    const QByteArray bytes = plistBytes(value, format);
    return !bytes.isEmpty() && writeFile(path, bytes);
}

// Makes parentFolder/bundleName with Contents/Info.plist holding info; returns the bundle path,
// or an empty text on failure.
inline QString makeBundle(const QString &parentFolder, const QString &bundleName, const QVariantMap &info,
    PlistFormat format = PlistFormat::xml)
{
    const QString bundle = QDir(parentFolder).filePath(bundleName);
    if (!QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")))
        return {};
    return writePlist(bundle + QStringLiteral("/Contents/Info.plist"), info, format) ? bundle : QString();
}

} // namespace TestSupport
