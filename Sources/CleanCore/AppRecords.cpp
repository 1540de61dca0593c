/*
 * Supplies the code behind the records declared in the header: the conversions of the three enums
 * to and from text, the constructors, and equality with matching hashes. Everything known about a
 * residue kind sits in one table, read by position through info() and searched by fromText, so
 * enum order and table order have to stay the same. Confidence texts follow the same pattern with
 * a plain array. Equality and qHash for each record form a pair: a field treated as equal in one
 * must not produce different hashes in the other, or hashed containers would miss equal records.
 */
#include "AppRecords.h"

#include "RecordHashing.h"
#include "TextRules.h"

namespace CleanCore {

namespace {

// One row of the table below. text is the form that toText writes and fromText accepts, while
// relativeLibraryPath is the folder name, and the two can differ: savedApplicationState against
// "Saved Application State". Only title holds characters outside ASCII.
struct ResidueKindInfo {
    ResidueKind kind;
    const char *text;
    const char *relativeLibraryPath;
    const char *title;
    const char *symbolName;
};

// Table order is allResidueKinds() order.
const ResidueKindInfo kResidueKinds[] = {
    { ResidueKind::caches, "caches", "Caches", "Кэш", "internaldrive" },
    { ResidueKind::applicationSupport, "applicationSupport", "Application Support", "Данные приложения",
        "folder" },
    { ResidueKind::preferences, "preferences", "Preferences", "Настройки", "slider.horizontal.3" },
    { ResidueKind::logs, "logs", "Logs", "Журналы", "doc.text.magnifyingglass" },
    { ResidueKind::savedApplicationState, "savedApplicationState", "Saved Application State",
        "Состояние окон", "macwindow" },
    { ResidueKind::webKit, "webKit", "WebKit", "Данные WebKit", "globe" },
    { ResidueKind::httpStorages, "httpStorages", "HTTPStorages", "HTTP-хранилище", "network" },
    { ResidueKind::containers, "containers", "Containers", "Контейнер", "shippingbox" },
    { ResidueKind::cookies, "cookies", "Cookies", "Cookie", "circle.hexagongrid" },
    { ResidueKind::launchAgents, "launchAgents", "LaunchAgents", "Автозагрузка", "power" },
    { ResidueKind::applicationScripts, "applicationScripts", "Application Scripts", "Скрипты приложения",
        "terminal" },
};

// The enum value is the row number, with no search and no range check. A kind inserted in the
// middle of the enum but appended to the table would give every later kind its neighbour's folder
// and title.
const ResidueKindInfo &info(ResidueKind kind)
{
    return kResidueKinds[static_cast<int>(kind)];
}

// The position is the numeric value of ResidueConfidence. toText indexes with it and fromText
// casts the index back, so a reordering has to be made in both places.
const char *const kConfidenceTexts[] = { "bundleIdentifier", "nameMatch", "orphanIdentifier" };

} // namespace

// The argument is ignored while the enum has one value; a second value needs a real choice here
// and another comparison in fromText.
QString toText(LastUsedSource)
{
    // The only case.
    return QStringLiteral("spotlight");
}

template <> std::optional<LastUsedSource> fromText<LastUsedSource>(const QString &text)
{
    // The comparison is exact and case-sensitive: "Spotlight" gives nothing. Unknown text is
    // reported as nullopt rather than mapped to a default.
    if (text == QLatin1String("spotlight"))
        return LastUsedSource::spotlight;
    return std::nullopt;
}

InstalledApp::InstalledApp(QString name, QString bundleIdentifier, QString version, QString path,
    qint64 sizeBytes, std::optional<QDateTime> lastUsed, std::optional<LastUsedSource> lastUsedSource,
    std::optional<QDateTime> modificationDate, bool isRunning, std::optional<FileIdentity> identity)
    : m_name(std::move(name))
    , m_bundleIdentifier(std::move(bundleIdentifier))
    , m_version(std::move(version))
    , m_path(std::move(path))
    , m_sizeBytes(sizeBytes)
    , m_lastUsed(std::move(lastUsed))
    , m_lastUsedSource(lastUsedSource)
    , m_modificationDate(std::move(modificationDate))
    , m_isRunning(isRunning)
    , m_identity(identity)
{ }

// The limit itself counts as old. With a threshold of 1 day, 86,400,000 ms gives 86,400.0 s and
// true, while 86,399,999 ms gives 86,399.999 s and false. A last use later than referenceDate
// makes the elapsed time negative, so it is not old for a threshold of zero or more.
bool InstalledApp::isOld(const QDateTime &referenceDate, int thresholdDays) const
{
    // An unknown date is not evidence of disuse, so such an application is not reported as old.
    if (!m_lastUsed)
        return false;
    // Fixed 86,400-second days: no calendar or time zone takes part.
    const double elapsedSeconds = static_cast<double>(m_lastUsed->msecsTo(referenceDate)) / 1000.0;
    return elapsedSeconds >= static_cast<double>(thresholdDays) * 86400.0;
}

bool operator==(const InstalledApp &a, const InstalledApp &b)
{
    // Plain comparisons come first, so the TextRules comparisons run only for records that already
    // agree on path, size, dates and running state.
    return a.m_path == b.m_path && a.m_sizeBytes == b.m_sizeBytes && a.m_lastUsed == b.m_lastUsed
        && a.m_lastUsedSource == b.m_lastUsedSource && a.m_modificationDate == b.m_modificationDate
        && a.m_isRunning == b.m_isRunning && TextRules::equals(a.m_name, b.m_name)
        && TextRules::equals(a.m_bundleIdentifier, b.m_bundleIdentifier)
        && TextRules::equals(a.m_version, b.m_version);
}

size_t qHash(const InstalledApp &app, size_t seed)
{
    // These three texts are equal under TextRules::equals even when their code units differ, for
    // example "й" as one character or as a letter with a combining mark. A plain QString hash
    // would separate such equal records, so they go through hashText.
    seed = RecordHashing::hashText(app.name(), seed);
    seed = RecordHashing::hashText(app.bundleIdentifier(), seed);
    seed = RecordHashing::hashText(app.version(), seed);
    // The path is compared by its exact text, so its ordinary hash fits. The identity is absent
    // here because operator== ignores it: hashing it would give equal records different hashes.
    seed = qHashMulti(seed, app.path(), app.sizeBytes(), app.isRunning());
    seed = RecordHashing::hashOptional(app.lastUsed(), seed);
    seed = RecordHashing::hashOptional(app.modificationDate(), seed);
    // The leading 1 or 0 tells a present value from an absent one. spotlight casts to 0, so
    // without the marker it would hash just like no source.
    return app.lastUsedSource() ? qHashMulti(seed, 1, static_cast<int>(*app.lastUsedSource()))
                                : qHashMulti(seed, 0);
}

InstalledAppsResult::InstalledAppsResult(
    std::vector<InstalledApp> apps, QStringList warnings, QDateTime scannedAt, double duration)
    : m_apps(std::move(apps))
    , m_warnings(std::move(warnings))
    , m_scannedAt(std::move(scannedAt))
    , m_duration(duration)
{ }

// Derived from the table rather than written out again, so the order cannot drift from it. The
// static is filled on the first call, which C++ makes thread-safe, and later calls return the same
// array.
const std::array<ResidueKind, 11> &allResidueKinds()
{
    static const std::array<ResidueKind, 11> kinds = [] {
        std::array<ResidueKind, 11> all {};
        // The bound comes from the array type, not from the table, so the table needs at least 11
        // rows. A new kind means raising the size here and in the header as well as adding its
        // row.
        for (size_t i = 0; i < all.size(); ++i)
            all[i] = kResidueKinds[i].kind;
        return all;
    }();
    return kinds;
}

QString toText(ResidueKind kind)
{
    return QString::fromLatin1(info(kind).text);
}

template <> std::optional<ResidueKind> fromText<ResidueKind>(const QString &text)
{
    for (const ResidueKindInfo &entry : kResidueKinds) {
        // The first row whose text matches exactly wins, so the texts must be distinct for toText
        // and fromText to undo each other. Folder names are not accepted: "Saved Application
        // State" gives nothing.
        if (text == QLatin1String(entry.text))
            return entry.kind;
    }
    return std::nullopt;
}

QString relativeLibraryPath(ResidueKind kind)
{
    return QString::fromLatin1(info(kind).relativeLibraryPath);
}

QString title(ResidueKind kind)
{
    // Titles are Cyrillic and need UTF-8 decoding. Read as Latin-1, "Кэш" would become six wrong
    // characters, one for each byte, instead of three.
    return QString::fromUtf8(info(kind).title);
}

QString symbolName(ResidueKind kind)
{
    return QString::fromLatin1(info(kind).symbolName);
}

QString toText(ResidueConfidence confidence)
{
    return QString::fromLatin1(kConfidenceTexts[static_cast<int>(confidence)]);
}

template <> std::optional<ResidueConfidence> fromText<ResidueConfidence>(const QString &text)
{
    // The bound is the length of kConfidenceTexts and has to grow with it. "nameMatch" is found at
    // index 1, which casts back to ResidueConfidence::nameMatch.
    for (int i = 0; i < 3; ++i) {
        if (text == QLatin1String(kConfidenceTexts[i]))
            return static_cast<ResidueConfidence>(i);
    }
    return std::nullopt;
}

ResidueItem::ResidueItem(QString name, ResidueKind kind, QString path, qint64 sizeBytes,
    std::optional<QDateTime> modificationDate, ResidueConfidence confidence, QString identifier,
    std::optional<QString> ownerBundleID, std::optional<QString> ownerName,
    std::optional<FileIdentity> identity)
    : m_name(std::move(name))
    , m_kind(kind)
    , m_path(std::move(path))
    , m_sizeBytes(sizeBytes)
    , m_modificationDate(std::move(modificationDate))
    , m_confidence(confidence)
    , m_identifier(std::move(identifier))
    , m_ownerBundleID(std::move(ownerBundleID))
    , m_ownerName(std::move(ownerName))
    , m_identity(identity)
{ }

bool operator==(const ResidueItem &a, const ResidueItem &b)
{
    // An absent owner and a present one go through optionalTextEquals, since comparing the
    // optionals directly would compare the texts code unit by code unit.
    return a.m_kind == b.m_kind && a.m_path == b.m_path && a.m_sizeBytes == b.m_sizeBytes
        && a.m_modificationDate == b.m_modificationDate && a.m_confidence == b.m_confidence
        && TextRules::equals(a.m_name, b.m_name) && TextRules::equals(a.m_identifier, b.m_identifier)
        && RecordHashing::optionalTextEquals(a.m_ownerBundleID, b.m_ownerBundleID)
        && RecordHashing::optionalTextEquals(a.m_ownerName, b.m_ownerName);
}

size_t qHash(const ResidueItem &item, size_t seed)
{
    seed = RecordHashing::hashText(item.name(), seed);
    seed = RecordHashing::hashText(item.identifier(), seed);
    // Kind and confidence are hashed by numeric value, so these hashes change when the enums are
    // reordered.
    seed = qHashMulti(seed, static_cast<int>(item.kind()), item.path(), item.sizeBytes(),
        static_cast<int>(item.confidence()));
    seed = RecordHashing::hashOptional(item.modificationDate(), seed);
    // The owner fields need the text variant, to match the canonical comparison in operator==;
    // hashOptional serves the date, which is compared directly.
    seed = RecordHashing::hashOptionalText(item.ownerBundleID(), seed);
    return RecordHashing::hashOptionalText(item.ownerName(), seed);
}

ResiduesResult::ResiduesResult(
    std::vector<ResidueItem> items, QStringList warnings, QDateTime scannedAt, double duration)
    : m_items(std::move(items))
    , m_warnings(std::move(warnings))
    , m_scannedAt(std::move(scannedAt))
    , m_duration(duration)
{ }

} // namespace CleanCore
