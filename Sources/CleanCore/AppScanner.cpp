/*
 * Turns a list of root folders into sorted InstalledApp records plus warnings. scan first lets
 * discoverApplications collect candidate bundles from every root, then takes one snapshot of the
 * running applications, and then goes through the candidates, dropping repeats and system bundles
 * before it reads sizes. Sizes are requested by position in a list parallel to the bundles, so the
 * two must keep the same order. Problems with one folder or bundle add a warning and the scan goes
 * on; only cancellation ends it early.
 */
#include "AppScanner.h"

#include "BundleIdentifierRules.h"
#include "DisplayFormat.h"
#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/FileManager.h"
#include "Platform/LastUsedDates.h"
#include "Platform/PropertyList.h"
#include "Platform/RunningApplications.h"
#include "ScanSupport.h"
#include "TextRules.h"

#include <QSet>

#include <chrono>

namespace CleanCore {

namespace {

// A root has depth 0, so folders at depths 0 to 3 are listed. root/a/b/c/X.app is found, but
// root/a/b/c/d is not opened.
constexpr int maxDiscoveryDepth = 3;

// The first of the keys whose value is text that is not blank, trimmed.
std::optional<QString> firstFilledText(const QVariantMap &info, std::initializer_list<const char *> keys)
{
    // The order of the keys is the order of preference. A key holding only spaces is passed over
    // like a missing one, so a blank CFBundleDisplayName still lets CFBundleName supply the name.
    for (const char *key : keys) {
        if (const std::optional<QString> value = PropertyList::text(info, QString::fromLatin1(key))) {
            const QString trimmed = TextRules::trimmed(*value);
            if (!trimmed.isEmpty())
                return trimmed;
        }
    }
    return std::nullopt;
}

QString lowercasedKey(const QString &text)
{
    // QSet compares exact text, so both sides of the running test must pass through this function.
    // Composing comes last, so that the lowercased result is in the composed form too.
    return TextRules::nfc(TextRules::lowercased(text));
}

} // namespace

// Each service pointer is tested before it is moved from, and a null one is replaced by the Linux
// service. fileManager has no such replacement and must not be null, because scan dereferences it.
AppScanner::AppScanner(std::shared_ptr<FileManager> fileManager, QString homeDirectory,
    std::shared_ptr<const RunningApplications> runningApplications,
    std::shared_ptr<const LastUsedDates> lastUsedDates)
    : m_fileManager(std::move(fileManager))
    , m_homeDirectory(std::move(homeDirectory))
    , m_runningApplications(runningApplications ? std::move(runningApplications)
                                                : std::make_shared<const LinuxRunningApplications>())
    , m_lastUsedDates(lastUsedDates ? std::move(lastUsedDates) : std::make_shared<const LinuxLastUsedDates>())
{ }

InstalledAppsResult AppScanner::scan(
    const std::optional<QStringList> &roots, const StopToken &stopToken) const
{
    // The steady clock keeps the duration right when the system time is changed during a scan;
    // scannedAt uses the wall clock instead.
    const auto started = std::chrono::steady_clock::now();
    // An empty list passed by the caller is not the same as no list: it is used as given, finds
    // nothing and leads to the warning below, without falling back to the default folders.
    const QStringList searched
        = roots ? *roots : PathSafety::existingApplicationRoots(m_homeDirectory, *m_fileManager);

    QStringList warnings;
    std::vector<FoundBundle> bundles;
    if (searched.isEmpty()) {
        warnings.append(QStringLiteral("Папки «Программы» не найдены. Приложения не будут показаны."));
    } else {
        for (const QString &root : searched) {
            if (!m_fileManager->fileExists(root))
                warnings.append(QStringLiteral("Папка не найдена: ") + DisplayFormat::abbreviatedPath(root));
            else
                discoverApplications(root, 0, bundles, warnings);
        }
    }

    // Taken once per scan: bundles are compared with it, not asked about one by one.
    QSet<QString> runningPaths;
    // Kept apart from the paths because a running application may report a bundle path, an
    // identifier, both or neither. Either one is enough for a match later.
    QSet<QString> runningIdentifiers;
    if (m_runningApplications) {
        for (const RunningApplication &running : m_runningApplications->runningApplications()) {
            if (running.bundlePath)
                runningPaths.insert(PathSafety::canonical(*running.bundlePath));
            if (running.bundleIdentifier)
                runningIdentifiers.insert(lowercasedKey(*running.bundleIdentifier));
        }
    }

    std::vector<InstalledApp> apps;
    QSet<QString> handled;
    // Each bundle costs a walk of its whole tree: they are measured ahead, several at a time.
    QStringList standardizedPaths;
    // Holds one path for every bundle, including those skipped below, so that an index means the
    // same bundle in both lists.
    standardizedPaths.reserve(qsizetype(bundles.size()));
    for (const FoundBundle &bundle : bundles)
        standardizedPaths << PathSafety::standardized(bundle.path);
    std::optional<PathSafety::AllocatedSizes> sizes;
    qsizetype sizesFrom = 0;
    for (size_t index = 0; index < bundles.size(); ++index) {
        const FoundBundle &bundle = bundles[index];
        // The place to stop: between two bundles.
        stopToken.checkCancellation();
        const QString &standardized = standardizedPaths[qsizetype(index)];
        // One canonical path per bundle serves both the repeat test and the running test; exact, since
        // canonically equivalent names are two bundles on Linux.
        const QString canonicalKey = PathSafety::canonical(standardized);
        // The same bundle can be found twice when roots overlap or one is a link to another. The
        // first one found is kept.
        if (handled.contains(canonicalKey))
            continue;
        // Recorded before the filters below, so a repeat of a bundle that they drop is not
        // examined a second time.
        handled.insert(canonicalKey);
        if (PathSafety::isSameOrInside(standardized, QStringLiteral("/System")))
            continue;

        const QString bundleName = PathNames::lastComponent(standardized);
        const std::optional<QVariantMap> info = readInfoPlist(standardized);
        if (!info) {
            warnings.append(QStringLiteral("Пропущено: ") + bundleName
                + QStringLiteral(" — не удалось прочитать Info.plist."));
            continue;
        }
        const QString baseName = PathNames::deletingExtension(bundleName);
        // A bundle without an identifier still gets a record: "Notes.app" becomes "unknown.Notes".
        // That prefix also means the system test below cannot match it.
        const QString identifier = firstFilledText(*info, { "CFBundleIdentifier" })
                                       .value_or(QStringLiteral("unknown.") + baseName);
        // This needs the identifier, so it comes after the plist is read, yet still before the
        // costly size measurement is waited for.
        if (BundleIdentifierRules::isAppleSystem(identifier))
            continue;
        const QString name
            = firstFilledText(*info, { "CFBundleDisplayName", "CFBundleName" }).value_or(baseName);
        const QString version = firstFilledText(*info, { "CFBundleShortVersionString", "CFBundleVersion" })
                                    .value_or(QStringLiteral("—"));
        // The source is derived from the date, so the two are either both present or both absent
        // in a record.
        const std::optional<QDateTime> lastUsed = spotlightLastUsedDate(standardized, *info);
        const std::optional<LastUsedSource> lastUsedSource
            = lastUsed ? std::optional(LastUsedSource::spotlight) : std::nullopt;
        // Started at the first bundle that is measured, so that a scan cancelled or without bundles
        // starts no thread.
        if (!sizes) {
            // Positions in sizes count from this bundle, not from the start. If bundles 0 and 1
            // were skipped, sizesFrom is 2 and bundle 5 takes position 3.
            sizesFrom = qsizetype(index);
            sizes.emplace(standardizedPaths.mid(sizesFrom), *m_fileManager);
        }
        const qint64 sizeBytes = sizes->take(qsizetype(index) - sizesFrom);
        // A matching identifier is enough, so two copies of one application in different folders
        // are both marked as running when either is.
        const bool isRunning
            = runningPaths.contains(canonicalKey) || runningIdentifiers.contains(lowercasedKey(identifier));
        apps.emplace_back(name, identifier, version, standardized, sizeBytes, lastUsed, lastUsedSource,
            bundle.modificationDate, isRunning, bundle.identity);
    }

    // Bundles come in root by root, so the whole list is ordered again by name. Stability keeps
    // applications of the same name in the order they were found.
    TextRules::stableSortByName(apps, [](const InstalledApp &app) -> const QString & { return app.name(); });
    // Repeats are possible because the Info.plist warning carries only the bundle name, so two
    // broken bundles of one name in different folders give the same text.
    warnings = ScanSupport::unique(warnings);

    const QDateTime scannedAt = QDateTime::currentDateTimeUtc();
    const double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return InstalledAppsResult(std::move(apps), std::move(warnings), scannedAt, duration);
}

void AppScanner::discoverApplications(
    const QString &folder, int depth, std::vector<FoundBundle> &results, QStringList &warnings) const
{
    if (depth > maxDiscoveryDepth)
        return;
    FileResult<std::vector<FileEntry>> listing
        = m_fileManager->contentsOfDirectory(folder, ListingOptions { true });
    // Only this folder is given up. The caller's loop goes on with its siblings, and bundles
    // already in results stay.
    if (!listing) {
        warnings.append(QStringLiteral("Нет доступа к папке ") + DisplayFormat::abbreviatedPath(folder)
            + QStringLiteral(": ") + listing.error().localizedDescription());
        return;
    }
    // ordered points into this vector, so it must stay alive and unchanged until the loop below
    // ends.
    std::vector<FileEntry> entries = std::move(listing).value();
    std::vector<std::pair<QString, const FileEntry *>> ordered;
    ordered.reserve(entries.size());
    for (const FileEntry &entry : entries)
        ordered.emplace_back(entry.name(), &entry);
    // This order decides the order of results and warnings, and so which of two repeats scan
    // keeps.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const auto &a, const auto &b) { return TextRules::localizedLess(a.first, b.first); });

    for (const auto &[name, entry] : ordered) {
        // Entries without attributes cannot be classified. Skipping links means a linked folder is
        // not entered, so a link back to a parent cannot make the search go round.
        if (!entry->values || entry->values->isSymbolicLink)
            continue;
        const ResourceValues &values = *entry->values;
        // The extension is matched in any case, so "Editor.APP" counts. A plain file with that
        // extension is neither recorded nor searched.
        if (TextRules::lowercased(PathNames::extension(name)) == QLatin1String("app")) {
            // A bundle is taken whole and never entered: bundles inside bundles are not applications.
            if (values.isDirectory)
                results.push_back({ entry->path, ScanSupport::presentDate(values.contentModificationDate),
                    values.identity() });
        } else if (values.isDirectory && !values.isPackage) {
            // Packages with other extensions are left closed, since their inner folders are not
            // places where applications are installed.
            discoverApplications(entry->path, depth + 1, results, warnings);
        }
    }
}

std::optional<QVariantMap> AppScanner::readInfoPlist(const QString &bundlePath)
{
    return PropertyList::readInfoPlist(bundlePath);
}

std::optional<QDateTime> AppScanner::spotlightLastUsedDate(
    const QString &bundlePath, const QVariantMap &info) const
{
    if (!m_lastUsedDates)
        return std::nullopt;
    return m_lastUsedDates->lastUsedDate(bundlePath, info);
}

} // namespace CleanCore
