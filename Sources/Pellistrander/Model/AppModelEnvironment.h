#pragma once

#include "Model/SettingsFile.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace CleanCore {
class FileManager;
class RunningApplications;
}

namespace Pellistrander {

class SystemSettingsOpener;

// What the model works with. Every member left empty takes the real one, so AppModel() runs the program
// and tests replace only what they isolate: a fake home, their own settings file, a failing file manager.
struct AppModelEnvironment {
    // The user's home folder; empty: the current user's.
    QString homeDirectory;
    // The settings store; null: the user's settings file.
    std::shared_ptr<SettingsFile> settings;
    // The file manager of the scanners, the folder check and the cleanup service; null: the platform's.
    std::shared_ptr<CleanCore::FileManager> fileManager;
    // The running applications the scan marks and the cleanup service refuses to move; null: the
    // current user's processes.
    std::shared_ptr<const CleanCore::RunningApplications> runningApplications;
    // The application folders; none: those that exist (the scan looks each time, the service once).
    std::optional<QStringList> applicationRoots;
    // The clock; empty: the current time in UTC.
    std::function<QDateTime()> now;
    // Opens System Settings addresses; null: the desktop's URL handlers.
    std::shared_ptr<SystemSettingsOpener> settingsOpener;
    // The file whose opening proves Full Disk Access; empty: the privacy database under the home folder.
    QString fullDiskAccessProbePath;
    // Run on the worker of each journal read once it has read and before it hands the result back;
    // empty: nothing. Lets a test land reads out of order, as a busy machine may.
    std::function<void()> afterJournalRead;
    // Whether the newer System Settings address is tried before the older one.
    bool triesPrivacySecurityExtension = true;
};

} // namespace Pellistrander
