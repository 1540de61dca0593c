#pragma once

#include "AppRecords.h"
#include "CancellationToken.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace CleanCore {

class FileManager;
class LastUsedDates;
class RunningApplications;

// Finds the application bundles in the application folders and describes each as an InstalledApp.
// Missing or unreadable folders and unreadable Info.plist files become Russian warnings in the result;
// a scan never throws. Immutable once set up: several scans may run at once on different threads.
class AppScanner {
public:
    // The platform services default to the Linux stand-ins; tests replace them with the setters.
    AppScanner(std::shared_ptr<FileManager> fileManager, QString homeDirectory);

    const std::shared_ptr<FileManager> &fileManager() const { return m_fileManager; }
    const QString &homeDirectory() const { return m_homeDirectory; }

    void setRunningApplications(std::shared_ptr<RunningApplications> runningApplications);
    void setLastUsedDates(std::shared_ptr<LastUsedDates> lastUsedDates);

    // Without roots the existing application folders of the home folder are searched. Throws
    // CancellationError, between bundles, once the stop token is triggered.
    InstalledAppsResult scan(
        const std::optional<QStringList> &roots = std::nullopt, const StopToken &stopToken = {}) const;

private:
    struct FoundBundle {
        QString path;
        std::optional<QDateTime> modificationDate;
    };

    // Finds bundles below one folder, depth first in name order; an unreadable folder becomes a warning.
    void discoverApplications(
        const QString &folder, int depth, std::vector<FoundBundle> &results, QStringList &warnings) const;
    // A bundle's Info.plist as a dictionary, or nothing when it is missing, damaged or not a dictionary.
    static std::optional<QVariantMap> readInfoPlist(const QString &bundlePath);
    // The last-used date from the platform's record, or nothing.
    std::optional<QDateTime> spotlightLastUsedDate(const QString &bundlePath) const;

    std::shared_ptr<FileManager> m_fileManager;
    QString m_homeDirectory;
    std::shared_ptr<RunningApplications> m_runningApplications;
    std::shared_ptr<LastUsedDates> m_lastUsedDates;
};

} // namespace CleanCore
