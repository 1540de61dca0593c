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
    // The platform services left out (nullptr) are the Linux stand-ins.
    AppScanner(std::shared_ptr<FileManager> fileManager, QString homeDirectory,
        std::shared_ptr<const RunningApplications> runningApplications = nullptr,
        std::shared_ptr<const LastUsedDates> lastUsedDates = nullptr);

    const std::shared_ptr<FileManager> &fileManager() const { return m_fileManager; }
    const QString &homeDirectory() const { return m_homeDirectory; }

    // Without roots the existing application folders of the home folder are searched. Throws
    // CancellationError, between bundles, once the stop token is triggered.
    InstalledAppsResult scan(
        const std::optional<QStringList> &roots = std::nullopt, const StopToken &stopToken = {}) const;

private:
    struct FoundBundle {
        QString path;
        std::optional<QDateTime> modificationDate;
        FileIdentity identity;
    };

    // Finds bundles below one folder, depth first in name order; an unreadable folder becomes a warning.
    void discoverApplications(
        const QString &folder, int depth, std::vector<FoundBundle> &results, QStringList &warnings) const;
    // A bundle's Info.plist as a dictionary, or nothing when it is missing, damaged or not a dictionary.
    static std::optional<QVariantMap> readInfoPlist(const QString &bundlePath);
    // The last-used date from the platform's record, or nothing; info is the bundle's Info.plist,
    // read once for the whole record.
    std::optional<QDateTime> spotlightLastUsedDate(const QString &bundlePath, const QVariantMap &info) const;

    std::shared_ptr<FileManager> m_fileManager;
    QString m_homeDirectory;
    std::shared_ptr<const RunningApplications> m_runningApplications;
    std::shared_ptr<const LastUsedDates> m_lastUsedDates;
};

} // namespace CleanCore
