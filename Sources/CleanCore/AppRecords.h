#pragma once

#include "EnumText.h"
#include "Platform/FileIdentity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <vector>

namespace CleanCore {

// Where InstalledApp::lastUsed came from.
enum class LastUsedSource { spotlight };

QString toText(LastUsedSource source);
template <> std::optional<LastUsedSource> fromText<LastUsedSource>(const QString &text);

// One application bundle found in an application folder; created whole by the scanner.
class InstalledApp {
public:
    InstalledApp(QString name, QString bundleIdentifier, QString version, QString path, qint64 sizeBytes,
        std::optional<QDateTime> lastUsed, std::optional<LastUsedSource> lastUsedSource,
        std::optional<QDateTime> modificationDate, bool isRunning,
        std::optional<FileIdentity> identity = std::nullopt);

    const QString &name() const { return m_name; }
    const QString &bundleIdentifier() const { return m_bundleIdentifier; }
    const QString &version() const { return m_version; }
    const QString &path() const { return m_path; }
    // Allocated size on disk.
    qint64 sizeBytes() const { return m_sizeBytes; }
    const std::optional<QDateTime> &lastUsed() const { return m_lastUsed; }
    const std::optional<LastUsedSource> &lastUsedSource() const { return m_lastUsedSource; }
    const std::optional<QDateTime> &modificationDate() const { return m_modificationDate; }
    bool isRunning() const { return m_isRunning; }
    // The bundle the scan saw (device, inode, type): only that bundle may be moved. None for a record
    // made by hand; a batch then takes the bundle it first finds.
    const std::optional<FileIdentity> &identity() const { return m_identity; }

    // The path as the scan found it; the key of every selection.
    const QString &id() const { return m_path; }
    // Old when referenceDate lies at least thresholdDays × 86,400 s after lastUsed; never without a date.
    bool isOld(const QDateTime &referenceDate, int thresholdDays) const;

    // Every field equal: texts under canonical equivalence, the path by its exact text. The identity is
    // left out: it says which file a later move may take, not what the record shows.
    friend bool operator==(const InstalledApp &a, const InstalledApp &b);

private:
    QString m_name;
    QString m_bundleIdentifier;
    QString m_version;
    QString m_path;
    qint64 m_sizeBytes;
    std::optional<QDateTime> m_lastUsed;
    std::optional<LastUsedSource> m_lastUsedSource;
    std::optional<QDateTime> m_modificationDate;
    bool m_isRunning;
    std::optional<FileIdentity> m_identity;
};

size_t qHash(const InstalledApp &app, size_t seed = 0);

class InstalledAppsResult {
public:
    InstalledAppsResult(
        std::vector<InstalledApp> apps, QStringList warnings, QDateTime scannedAt, double duration);

    const std::vector<InstalledApp> &apps() const { return m_apps; }
    // Russian texts, each once, in the order first met.
    const QStringList &warnings() const { return m_warnings; }
    const QDateTime &scannedAt() const { return m_scannedAt; }
    // Seconds.
    double duration() const { return m_duration; }

private:
    std::vector<InstalledApp> m_apps;
    QStringList m_warnings;
    QDateTime m_scannedAt;
    double m_duration;
};

// The categories of application data under ~/Library, declared in scan order: comparing two kinds
// with < compares their positions in allResidueKinds().
enum class ResidueKind {
    caches,
    applicationSupport,
    preferences,
    logs,
    savedApplicationState,
    webKit,
    httpStorages,
    containers,
    cookies,
    launchAgents,
    applicationScripts,
};

const std::array<ResidueKind, 11> &allResidueKinds();
QString toText(ResidueKind kind);
template <> std::optional<ResidueKind> fromText<ResidueKind>(const QString &text);
// Sub-folder of ~/Library, e.g. "Application Support".
QString relativeLibraryPath(ResidueKind kind);
// Russian name shown on the leftovers screen.
QString title(ResidueKind kind);
QString symbolName(ResidueKind kind);

// How a leftover was tied to an application, declared in the leftover scanner's sort order.
enum class ResidueConfidence { bundleIdentifier, nameMatch, orphanIdentifier };

QString toText(ResidueConfidence confidence);
template <> std::optional<ResidueConfidence> fromText<ResidueConfidence>(const QString &text);

// One entry directly inside a category folder; created whole by the scanner.
class ResidueItem {
public:
    ResidueItem(QString name, ResidueKind kind, QString path, qint64 sizeBytes,
        std::optional<QDateTime> modificationDate, ResidueConfidence confidence, QString identifier,
        std::optional<QString> ownerBundleID, std::optional<QString> ownerName,
        std::optional<FileIdentity> identity = std::nullopt);

    const QString &name() const { return m_name; }
    ResidueKind kind() const { return m_kind; }
    const QString &path() const { return m_path; }
    // Allocated size on disk, the whole tree for a folder.
    qint64 sizeBytes() const { return m_sizeBytes; }
    const std::optional<QDateTime> &modificationDate() const { return m_modificationDate; }
    ResidueConfidence confidence() const { return m_confidence; }
    const QString &identifier() const { return m_identifier; }
    const std::optional<QString> &ownerBundleID() const { return m_ownerBundleID; }
    const std::optional<QString> &ownerName() const { return m_ownerName; }
    // The entry the scan saw; none for a record made by hand (see InstalledApp::identity).
    const std::optional<FileIdentity> &identity() const { return m_identity; }

    const QString &id() const { return m_path; }
    bool isOrphan() const { return m_confidence == ResidueConfidence::orphanIdentifier; }

    // Every field equal: texts under canonical equivalence, the path by its exact text; the identity
    // left out, as for InstalledApp.
    friend bool operator==(const ResidueItem &a, const ResidueItem &b);

private:
    QString m_name;
    ResidueKind m_kind;
    QString m_path;
    qint64 m_sizeBytes;
    std::optional<QDateTime> m_modificationDate;
    ResidueConfidence m_confidence;
    QString m_identifier;
    std::optional<QString> m_ownerBundleID;
    std::optional<QString> m_ownerName;
    std::optional<FileIdentity> m_identity;
};

size_t qHash(const ResidueItem &item, size_t seed = 0);

class ResiduesResult {
public:
    ResiduesResult(
        std::vector<ResidueItem> items, QStringList warnings, QDateTime scannedAt, double duration);

    const std::vector<ResidueItem> &items() const { return m_items; }
    // Russian texts, each once, in the order first met.
    const QStringList &warnings() const { return m_warnings; }
    const QDateTime &scannedAt() const { return m_scannedAt; }
    // Seconds.
    double duration() const { return m_duration; }

private:
    std::vector<ResidueItem> m_items;
    QStringList m_warnings;
    QDateTime m_scannedAt;
    double m_duration;
};

} // namespace CleanCore
