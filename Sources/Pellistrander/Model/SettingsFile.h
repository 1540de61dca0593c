#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace Pellistrander {

// The program's settings store: a JSON object in one file, so that an integer, a text, a boolean and a
// list of texts read back as what was written. The file is read when the store opens and written whole
// by sync(). It is read only as a regular file, without waiting: a FIFO, a device, a folder or a damaged
// file in its place gives no values (the settings' defaults) and never a hang.
class SettingsFile {
public:
    explicit SettingsFile(QString filePath);

    // The user's settings file, ~/.config/Tavio/Tavio.json (under $XDG_CONFIG_HOME when set).
    static std::shared_ptr<SettingsFile> openDefault();
    // A store in the given file; tests isolate their settings this way.
    static std::shared_ptr<SettingsFile> open(const QString &filePath);

    const QString &filePath() const { return m_filePath; }
    QVariant value(const QString &key) const { return m_values.value(key); }
    bool contains(const QString &key) const { return m_values.contains(key); }
    void setValue(const QString &key, const QVariant &value);
    // Writes the values set since opening over what the file holds now, in one atomic replacement.
    // False when the file could not be written.
    bool sync();

private:
    QString m_filePath;
    QVariantMap m_values;
    QVariantMap m_changed;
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
