#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace CleanCore {

// One running application, as the scanner and the cleanup service compare it: by bundle path and
// by bundle identifier. Either may be absent.
struct RunningApplication {
    std::optional<QString> bundlePath;
    std::optional<QString> bundleIdentifier;
};

// The applications that the current user is running now.
class RunningApplications {
public:
    virtual ~RunningApplications() = default;
    // A fresh reading on every call; callable from any thread.
    virtual std::vector<RunningApplication> runningApplications() const = 0;
};

// Reads /proc: every process of the current user (real uid) whose executable lies inside an ".app"
// folder (extension in any letter case) gives the outermost such folder on the executable's path,
// so a helper running from inside a bundle marks the whole bundle as running, and the trimmed
// "CFBundleIdentifier" of that folder's Info.plist (absent when unreadable or blank). The path is
// where the bundle lies now (the kernel follows renames); a bundle appears once however many of
// its processes run. One pass over /proc, one Info.plist read per bundle.
class LinuxRunningApplications final : public RunningApplications {
public:
    std::vector<RunningApplication> runningApplications() const override;
};

} // namespace CleanCore
