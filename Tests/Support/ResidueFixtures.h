/*
 * Builds leftover and application records from plain strings and sizes, with no helper here
 * touching the disk. The shorthands for leftovers fix the confidence and the owner fields of one
 * sort of match and go through residue(), which derives path, name and identifier. app() stands
 * apart and makes the application side.
 */
#pragma once

// Leftover and application records made in memory, for the leftovers screen's tests.

#include <AppRecords.h>

#include <QString>

#include <optional>

namespace ResidueFixtures {

using CleanCore::ResidueConfidence;
using CleanCore::ResidueKind;

// A leftover under `library` (the ~/Library folder): its name is the last part of `relative`.
inline CleanCore::ResidueItem residue(const QString &library, const QString &relative, ResidueKind kind,
    ResidueConfidence confidence, qint64 size, const std::optional<QString> &ownerBundleID,
    const std::optional<QString> &ownerName, const QString &identifier = QString())
{
    const QString path = library + QLatin1Char('/') + relative;
    const QString name = relative.section(QLatin1Char('/'), -1);
    // Without an explicit identifier the owner's bundle ID is used, and without an owner the name:
    // "Caches/org.example.Tool" with neither gets "org.example.Tool".
    return CleanCore::ResidueItem(name, kind, path, size, std::nullopt, confidence,
        identifier.isEmpty() ? ownerBundleID.value_or(name) : identifier, ownerBundleID, ownerName);
}

inline CleanCore::ResidueItem strong(const QString &library, const QString &relative, qint64 size,
    const QString &bundleID, const QString &owner, ResidueKind kind = ResidueKind::caches)
{
    return residue(library, relative, kind, ResidueConfidence::bundleIdentifier, size, bundleID, owner);
}

inline CleanCore::ResidueItem byName(const QString &library, const QString &relative, qint64 size,
    const QString &bundleID, const QString &owner, ResidueKind kind = ResidueKind::applicationSupport)
{
    return residue(library, relative, kind, ResidueConfidence::nameMatch, size, bundleID, owner);
}

// With no owner to fall back on, the identifier is passed in; left empty it would become the file
// name, such as "org.example.Gone.plist" with its suffix.
inline CleanCore::ResidueItem orphan(const QString &library, const QString &relative, qint64 size,
    const QString &identifier, ResidueKind kind = ResidueKind::preferences)
{
    return residue(library, relative, kind, ResidueConfidence::orphanIdentifier, size, std::nullopt,
        std::nullopt, identifier);
}

// Only path, name and bundle ID vary; the other fields are the same for every record.
inline CleanCore::InstalledApp app(const QString &path, const QString &name, const QString &bundleID)
{
    return CleanCore::InstalledApp(
        name, bundleID, QStringLiteral("1.0"), path, 0, std::nullopt, std::nullopt, std::nullopt, false);
}

} // namespace ResidueFixtures
