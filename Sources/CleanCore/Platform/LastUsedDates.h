#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace CleanCore {

// When an application bundle was last used, where the system keeps such a record.
class LastUsedDates {
public:
    virtual ~LastUsedDates() = default;
    // infoPlist: the bundle's Info.plist, as the caller has already read it. Nothing when no date is
    // known. Callable from any thread.
    virtual std::optional<QDateTime> lastUsedDate(
        const QString &bundlePath, const QVariantMap &infoPlist) const = 0;
};

// There is no Spotlight on Linux. Starting a program reads its executable, which moves the access
// time past the modification time (also under relatime), so: the access time (UTC, milliseconds) of
// "Contents/MacOS/" + CFBundleExecutable when it is later than that file's modification time;
// otherwise nothing. Nothing, too, when CFBundleExecutable is missing or no text, the name is not a
// plain file name, or the executable is not a regular file (a symbolic link is not followed: its
// target's times say nothing about this bundle).
class LinuxLastUsedDates final : public LastUsedDates {
public:
    std::optional<QDateTime> lastUsedDate(
        const QString &bundlePath, const QVariantMap &infoPlist) const override;
};

} // namespace CleanCore
