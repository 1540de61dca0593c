#pragma once

// Application records for screen tests, built in one line: a name, and only the fields a test cares about.

#include <AppRecords.h>

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>
#include <vector>

namespace ScreenTesting {

// The moment the screen tests call "now".
inline QDateTime referenceNow()
{
    return QDateTime(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
}

// An application described by its name and only the fields a test cares about:
// AppTraits("Mail").used(30).sized(5000).running().
struct AppTraits {
    AppTraits(const char *appName)
        : name(QString::fromUtf8(appName))
    { }
    AppTraits(const QString &appName)
        : name(appName)
    { }
    AppTraits &used(double days)
    {
        daysAgo = days;
        return *this;
    }
    AppTraits &sized(qint64 bytes)
    {
        size = bytes;
        return *this;
    }
    AppTraits &running(bool value = true)
    {
        isRunning = value;
        return *this;
    }
    AppTraits &bundle(const QString &identifier)
    {
        bundleIdentifier = identifier;
        return *this;
    }
    AppTraits &versioned(const QString &text)
    {
        version = text;
        return *this;
    }
    AppTraits &at(const QString &bundlePath)
    {
        path = bundlePath;
        return *this;
    }

    QString name;
    std::optional<double> daysAgo; // last used, in days before referenceNow(); none: no date
    qint64 size = 1000;
    bool isRunning = false;
    QString bundleIdentifier; // empty: "com.example." + the name in small letters, blanks dropped
    QString version = QStringLiteral("1.0");
    QString path; // empty: "/Applications/NAME.app"
};

inline CleanCore::InstalledApp makeApp(const AppTraits &wanted, const QDateTime &now = referenceNow())
{
    std::optional<QDateTime> lastUsed;
    if (wanted.daysAgo)
        lastUsed = now.addMSecs(-qint64(*wanted.daysAgo * 86400.0 * 1000.0));
    const QString bundle = wanted.bundleIdentifier.isEmpty()
        ? QStringLiteral("com.example.") + wanted.name.toLower().remove(QLatin1Char(' '))
        : wanted.bundleIdentifier;
    const QString path = wanted.path.isEmpty()
        ? QStringLiteral("/Applications/") + wanted.name + QStringLiteral(".app")
        : wanted.path;
    return CleanCore::InstalledApp(wanted.name, bundle, wanted.version, path, wanted.size, lastUsed,
        lastUsed ? std::optional(CleanCore::LastUsedSource::spotlight) : std::nullopt, std::nullopt,
        wanted.isRunning);
}

inline std::vector<CleanCore::InstalledApp> makeApps(
    const std::vector<AppTraits> &traits, const QDateTime &now = referenceNow())
{
    std::vector<CleanCore::InstalledApp> apps;
    for (const AppTraits &wanted : traits)
        apps.push_back(makeApp(wanted, now));
    return apps;
}

inline QStringList namesOf(const std::vector<CleanCore::InstalledApp> &apps)
{
    QStringList names;
    for (const auto &app : apps)
        names.append(app.name());
    return names;
}

inline QStringList pathsOf(const std::vector<CleanCore::InstalledApp> &apps)
{
    QStringList paths;
    for (const auto &app : apps)
        paths.append(app.path());
    return paths;
}

} // namespace ScreenTesting
