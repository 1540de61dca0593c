#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// Small warning and date helpers shared by the application and leftover scanners.
namespace CleanCore::ScanSupport {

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
