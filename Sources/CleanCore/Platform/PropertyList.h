#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace CleanCore {

// Reads Apple property lists, XML or binary ("bplist00"), into Qt values:
// dict → QVariantMap, array (and a binary set) → QVariantList, string → QString, integer → qint64
// (values from INT64_MAX + 1 to UINT64_MAX wrap around to negative numbers, as the platform's
// 64-bit unsigned integers would), real → double, boolean → bool, date → QDateTime (UTC,
// milliseconds), data → QByteArray, binary UID → quint64.
// Nothing means "not readable as a property list". Thread-safe; never throws; never recurses on the
// input's nesting.
//
// Refused as unreadable: files larger than maxFileBytes, nestings of more than maxDepth containers
// and lists of more than maxValues values, counting every use of an object that a binary list
// shares. A shared object is decoded once and its value shared (Qt's implicit sharing), and binary
// objects that overlap one another are refused, so the values take memory in proportion to the
// file, never to the number of references.
// XML: any document type, but no entity declarations and no entities other than the predefined
// ones and character references; text without a byte-order mark is read as UTF-8.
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
