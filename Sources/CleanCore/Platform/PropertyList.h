#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace CleanCore {

// Reads Apple property lists, XML or binary, into Qt values:
// dict → QVariantMap, array → QVariantList, string → QString, integer → qint64 (libplist 2.2 cannot
// tell a negative value from a huge unsigned one, so values above INT64_MAX come out negative),
// real → double, boolean → bool, date → QDateTime (UTC), data → QByteArray, UID → quint64.
// Nothing means "not readable as a property list". Thread-safe; never throws.
//
// Files larger than maxFileBytes, nestings deeper than maxDepth and lists of more than maxValues
// values (counting every reuse of a shared object in a binary list) are refused as unreadable: the
// parser recurses without limit and copies shared objects, so a small hostile file in an application
// bundle or in ~/Library could otherwise crash the scan or exhaust memory.
class PropertyList {
public:
    static constexpr qint64 maxFileBytes = 8 * 1024 * 1024;
    static constexpr int maxDepth = 512;
    static constexpr qint64 maxValues = 1'000'000;

    static std::optional<QVariant> parse(const QByteArray &data);

    // Reads a regular file whole (links followed; a FIFO or device is never opened for reading).
    static std::optional<QVariant> readFile(const QString &path);

    // The file's top-level dictionary; nothing when unreadable or the top level is anything else.
    static std::optional<QVariantMap> readDictionary(const QString &path);

    // "Contents/Info.plist" of a bundle, as a dictionary.
    static std::optional<QVariantMap> readInfoPlist(const QString &bundlePath);

    // The value under key when it is text; nothing when absent or of another type.
    static std::optional<QString> text(const QVariantMap &dictionary, const QString &key);
};

} // namespace CleanCore
