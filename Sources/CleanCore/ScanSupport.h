#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Small name and warning helpers shared by the application and leftover scanners.
namespace CleanCore::ScanSupport {

// The text after the last "." of a file name; none for a name without a dot, one that starts with its
// only dot (".plist"), or one that ends with a dot.
QString pathExtension(const QString &fileName);
// The file name without its extension (as pathExtension defines it) and that dot.
QString deletingPathExtension(const QString &fileName);

// The texts with repeats dropped (under canonical equivalence), each first occurrence in its place.
QStringList unique(const QStringList &texts);

// A date read from the disk, or nothing when the platform gave none.
inline std::optional<QDateTime> presentDate(const QDateTime &date)
{
    if (!date.isValid())
        return std::nullopt;
    return date;
}

} // namespace CleanCore::ScanSupport
