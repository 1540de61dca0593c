#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace Pellistrander {

// The program's settings store: a QSettings in a JSON file, so that an integer, a text, a boolean and a list
// of texts read back as what was written (INI files turn every value into text).
class SettingsFile {
public:
    // The JSON format, registered with QSettings on first use.
    static QSettings::Format format();
    // The user's settings file, ~/.config/Tavio/Tavio.json (under $XDG_CONFIG_HOME when set).
    static std::shared_ptr<QSettings> openDefault();
    // A store in the given file; tests isolate their settings this way.
    static std::shared_ptr<QSettings> open(const QString &filePath);
};

// The keys the settings are stored under.
namespace SettingsKeys {
inline const QString hasCompletedOnboarding = QStringLiteral("hasCompletedOnboarding");
inline const QString oldThresholdDays = QStringLiteral("oldThresholdDays");
inline const QString duplicateMinSizeMB = QStringLiteral("duplicateMinSizeMB");
inline const QString duplicateIncludeHidden = QStringLiteral("duplicateIncludeHidden");
inline const QString duplicateFolders = QStringLiteral("duplicateFolders");
} // namespace SettingsKeys

} // namespace Pellistrander
