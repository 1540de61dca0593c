/*
 * Finds what applications left in the Library folders and says how surely each entry belongs to
 * one. scan() indexes the applications, gathers the identifiers that count as in use, then lists
 * one folder per kind and passes each entry to classify(), which gets the candidate identifier
 * from extractIdentity(). The accepted items are measured in a second pass, then sorted. Index
 * keys and lookups have to go through the same key function, lowercasedKey() for identifiers and
 * nameKey() for names, or matches are silently lost.
 */
#include "ResidueScanner.h"

#include "BundleIdentifierRules.h"
#include "DisplayFormat.h"
#include "PathNames.h"
#include "PathSafety.h"
#include "Platform/ApplicationRegister.h"
#include "Platform/FileManager.h"
#include "Platform/PropertyList.h"
#include "ScanSupport.h"
#include "TextRules.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <chrono>

namespace CleanCore {

namespace {

// Lower-casing comes first because it does not normalise its result; NFC last makes the key
// canonical. "Com.Example.App" and "com.example.app" share one key.
QString lowercasedKey(const QString &text)
{
    return TextRules::nfc(TextRules::lowercased(text));
}

// The text without its last `count` user-perceived characters.
QString droppingLastCharacters(const QString &text, int count)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.toEnd();
    for (int i = 0; i < count; ++i) {
        // The finder gives -1 once it is already at the start, so a text with fewer than `count`
        // characters comes back empty.
        if (finder.toPreviousBoundary() < 0)
            return QString();
    }
    return text.left(finder.position());
}

// The name without a suffix that the lower-cased name ends with, as `suffixLength` characters.
std::optional<QString> withoutSuffix(const QString &name, const QString &lowercasedSuffix, int suffixLength)
{
    // Tested on the lower-cased copy but cut from the original, so the identifier keeps its letter
    // case. The cut counts characters because lower-casing can change a string's length.
    // "com.example.App.savedState" less 11 gives "com.example.App"; a bare ".savedState" gives an
    // empty text, which classify() drops.
    if (!TextRules::hasSuffix(TextRules::lowercased(name), lowercasedSuffix))
        return std::nullopt;
    return droppingLastCharacters(name, suffixLength);
}

bool hasPlistExtension(const QString &name)
{
    return TextRules::lowercased(PathNames::extension(name)) == QLatin1String("plist");
}

// Nothing when the property list cannot be read; both callers then still have the file's base name
// to go by.
std::optional<QString> launchdLabel(const QString &path)
{
    const std::optional<QVariantMap> plist = PropertyList::readDictionary(path);
    if (!plist)
        return std::nullopt;
    return PropertyList::text(*plist, QStringLiteral("Label"));
}

// The rank is the enumerator's own value, so reordering ResidueConfidence reorders the results of
// a scan.
int confidenceRank(ResidueConfidence confidence)
{
    return static_cast<int>(confidence);
}

} // namespace

ResidueScanner::ApplicationLookup::ApplicationLookup(const std::vector<InstalledApp> &apps)
{
    // Names take two passes, since whether a name is unique is known only after all are counted.
    // "Editor" and "editor.app" both give the key "editor", its count becomes 2, and neither is
    // matched by name.
    QHash<QString, int> nameCounts;
    std::vector<QString> nameKeys;
    nameKeys.reserve(apps.size());
    for (const InstalledApp &app : apps) {
        byBundleID.insert(lowercasedKey(app.bundleIdentifier()), &app);
        QString key = nameKey(app.name());
        if (!key.isEmpty())
            ++nameCounts[key];
        // Empty keys are stored too, so that nameKeys[i] stays in step with apps[i] in the second
        // pass.
        nameKeys.push_back(std::move(key));
    }
    for (size_t i = 0; i < apps.size(); ++i) {
        if (!nameKeys[i].isEmpty() && nameCounts.value(nameKeys[i]) == 1)
            byName.insert(nameKeys[i], &apps[i]);
    }
    for (auto it = byBundleID.cbegin(); it != byBundleID.cend(); ++it)
        knownIdentifiers.insert(it.key());
}

ResidueScanner::ResidueScanner(std::shared_ptr<FileManager> fileManager, QString homeDirectory,
    std::shared_ptr<const ApplicationRegister> applicationRegister)
    : m_fileManager(std::move(fileManager))
    , m_homeDirectory(std::move(homeDirectory))
    , m_applicationRegister(std::move(applicationRegister))
    , m_launchdFolders(systemLaunchdFolders())
{ }

// To be called before scans start: registeredAgentLabels() reads the list without a lock.
void ResidueScanner::setLaunchdFolders(QStringList folders)
{
    m_launchdFolders = std::move(folders);
}

const QStringList &ResidueScanner::systemLaunchdFolders()
{
    static const QStringList folders {
        QStringLiteral("/Library/LaunchAgents"),
        QStringLiteral("/Library/LaunchDaemons"),
        QStringLiteral("/System/Library/LaunchAgents"),
        QStringLiteral("/System/Library/LaunchDaemons"),
    };
    return folders;
}

QString ResidueScanner::nameKey(const QString &text)
{
    // Lower-cased before the removal, which is case-sensitive, so "Editor.APP" also becomes
    // "editor".
    QString key = TextRules::lowercased(TextRules::trimmed(text));
    key.remove(QStringLiteral(".app"));
    return TextRules::nfc(key);
}

ResiduesResult ResidueScanner::scan(const std::vector<InstalledApp> &apps, const StopToken &stopToken) const
{
    const auto started = std::chrono::steady_clock::now();
    const ApplicationLookup lookup(apps);
    // A copy of the lookup's set, widened by the launchd labels. An ownerless entry whose
    // identifier is in it is not offered as a leftover.
    QSet<QString> knownIdentifiers = lookup.knownIdentifiers;
    knownIdentifiers.unite(registeredAgentLabels());

    // The register keeps a snapshot for its life: a fresh one per scan sees what is installed now.
    // It takes the identifiers of the applications found from their records, which the application
    // scan has just read from each Info.plist.
    std::shared_ptr<const ApplicationRegister> applicationRegister = m_applicationRegister;
    if (!applicationRegister) {
        QHash<QString, QString> scannedIdentifiers;
        for (const InstalledApp &app : apps)
            scannedIdentifiers.insert(app.path(), app.bundleIdentifier());
        applicationRegister = std::make_shared<LinuxApplicationRegister>(
            m_homeDirectory, std::nullopt, std::move(scannedIdentifiers));
    }

    QStringList warnings;
    std::vector<ResidueItem> items;
    // Standardised, so that a home folder of "/" gives "/Library" and not "//Library".
    const QString library = PathSafety::standardized(m_homeDirectory + QStringLiteral("/Library"));
    for (const ResidueKind kind : allResidueKinds()) {
        const QString folder = library + QLatin1Char('/') + relativeLibraryPath(kind);
        // A category folder that does not exist is normal and gives no warning; one that exists
        // but cannot be listed does, and the scan goes on with the next kind.
        if (!m_fileManager->fileExists(folder))
            continue;
        const FileResult<std::vector<FileEntry>> listing
            = m_fileManager->contentsOfDirectory(folder, ListingOptions {});
        if (!listing) {
            warnings.append(QStringLiteral("Нет доступа к ") + DisplayFormat::abbreviatedPath(folder)
                + QStringLiteral(": ") + listing.error().localizedDescription());
            continue;
        }
        for (const FileEntry &child : listing.value()) {
            // Throws when a stop was asked for, so a cancelled scan returns no partial result.
            stopToken.checkCancellation();
            if (std::optional<ResidueItem> item
                = classify(child, kind, lookup, knownIdentifiers, *applicationRegister))
                items.push_back(std::move(*item));
        }
    }
    // Each item is measured with a walk of its tree, several ahead at a time (most are small), and taken
    // in order: the place to stop. Started only when there is something to measure.
    if (!items.empty()) {
        QStringList paths;
        paths.reserve(qsizetype(items.size()));
        for (const ResidueItem &item : items)
            paths << item.path();
        // Paths and items share their indexes, which take() relies on. Sorting must therefore wait
        // until every size is in.
        PathSafety::AllocatedSizes sizes(std::move(paths), *m_fileManager);
        for (size_t index = 0; index < items.size(); ++index) {
            stopToken.checkCancellation();
            const ResidueItem &item = items[index];
            // `item` refers to the very slot being assigned. The new record is complete before the
            // assignment replaces the old one, so reading from it here is fine.
            items[index] = ResidueItem(item.name(), item.kind(), item.path(), sizes.take(qsizetype(index)),
                item.modificationDate(), item.confidence(), item.identifier(), item.ownerBundleID(),
                item.ownerName(), item.identity());
        }
    }

    // Order: confidence, then owner's name (the identifier when there is no owner), then kind,
    // then the entry's name. Items equal in all four keep the order in which they were found.
    std::stable_sort(items.begin(), items.end(), [](const ResidueItem &a, const ResidueItem &b) {
        if (a.confidence() != b.confidence())
            return confidenceRank(a.confidence()) < confidenceRank(b.confidence());
        const int byOwner = TextRules::localizedStandardCompare(
            a.ownerName().value_or(a.identifier()), b.ownerName().value_or(b.identifier()));
        if (byOwner != 0)
            return byOwner < 0;
        if (a.kind() != b.kind())
            return a.kind() < b.kind();
        return TextRules::localizedStandardCompare(a.name(), b.name()) < 0;
    });
    warnings = ScanSupport::unique(warnings);

    // The wall clock dates the result; the duration comes from the steady clock, which a change of
    // system time does not disturb.
    const QDateTime scannedAt = QDateTime::currentDateTimeUtc();
    const double duration = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return ResiduesResult(std::move(items), std::move(warnings), scannedAt, duration);
}

QSet<QString> ResidueScanner::registeredAgentLabels() const
{
    QSet<QString> labels;
    for (const QString &folder : m_launchdFolders) {
        const FileResult<std::vector<FileEntry>> listing
            = m_fileManager->contentsOfDirectory(folder, ListingOptions {});
        if (!listing)
            continue;
        for (const FileEntry &entry : listing.value()) {
            const QString name = entry.name();
            if (!name.endsWith(QLatin1String(".plist")))
                continue;
            if (const std::optional<QString> label = launchdLabel(entry.path))
                labels.insert(lowercasedKey(*label));
            // Added beside the label, as the two may differ: "com.example.helper.plist" with the
            // label "com.example.agent" protects both identifiers. Chopping 6 characters removes
            // ".plist".
            labels.insert(lowercasedKey(name.chopped(6)));
        }
    }
    return labels;
}

std::optional<ResidueScanner::ExtractedIdentity> ResidueScanner::extractIdentity(
    const QString &name, const QString &path, ResidueKind kind)
{
    switch (kind) {
    case ResidueKind::caches:
    case ResidueKind::applicationSupport:
    case ResidueKind::logs:
        // `true` lets classify() fall back on the application's name, for entries such as "Editor"
        // that are no bundle identifier.
        return ExtractedIdentity { name, {}, true };
    case ResidueKind::webKit:
    case ResidueKind::containers:
    case ResidueKind::applicationScripts:
        return ExtractedIdentity { name, {}, false };
    case ResidueKind::preferences:
        if (!hasPlistExtension(name))
            return std::nullopt;
        return ExtractedIdentity { PathNames::deletingExtension(name), {}, false };
    case ResidueKind::savedApplicationState: {
        std::optional<QString> identifier = withoutSuffix(name, QStringLiteral(".savedstate"), 11);
        // Here the suffix is required, and an entry without it is passed over.
        if (!identifier)
            return std::nullopt;
        return ExtractedIdentity { std::move(*identifier), {}, false };
    }
    case ResidueKind::httpStorages:
    case ResidueKind::cookies:
        // Here the suffix is optional: "com.example.App.binarycookies" and "com.example.App" both
        // give "com.example.App".
        return ExtractedIdentity { withoutSuffix(name, QStringLiteral(".binarycookies"), 14).value_or(name),
            {}, false };
    case ResidueKind::launchAgents: {
        if (!hasPlistExtension(name))
            return std::nullopt;
        const QString baseName = PathNames::deletingExtension(name);
        // The label inside the file takes precedence over the file's name, but the base name stays
        // as an alias, so an owner can be found by either.
        if (const std::optional<QString> label = launchdLabel(path))
            return ExtractedIdentity { *label, { baseName, *label }, false };
        return ExtractedIdentity { baseName, { baseName }, false };
    }
    }
    return std::nullopt;
}

std::optional<ResidueItem> ResidueScanner::classify(const FileEntry &child, ResidueKind kind,
    const ApplicationLookup &lookup, const QSet<QString> &knownIdentifiers,
    const ApplicationRegister &applicationRegister) const
{
    // Without values there is no date or identity to record. A symbolic link is skipped, so
    // neither it nor its target is offered.
    if (!child.values || child.values->isSymbolicLink)
        return std::nullopt;
    const QString name = child.name();
    const std::optional<ExtractedIdentity> identity = extractIdentity(name, child.path, kind);
    if (!identity || identity->identifier.isEmpty())
        return std::nullopt;
    const QString &identifier = identity->identifier;
    // Apple's data is never offered, whoever claims the identifier.
    if (BundleIdentifierRules::isAppleSystem(identifier))
        return std::nullopt;

    // value() gives a null pointer for an unknown key. The aliases are tried in order only while
    // no owner is found.
    const InstalledApp *owner = lookup.byBundleID.value(lowercasedKey(identifier));
    for (qsizetype i = 0; !owner && i < identity->aliases.size(); ++i)
        owner = lookup.byBundleID.value(lowercasedKey(identity->aliases.at(i)));
    ResidueConfidence confidence = ResidueConfidence::bundleIdentifier;
    if (!owner && identity->allowsNameMatch) {
        owner = lookup.byName.value(nameKey(identifier));
        // Set even if the name finds nobody; the branch without an owner then either returns or
        // overwrites it.
        confidence = ResidueConfidence::nameMatch;
    }

    if (!owner) {
        // Without an owner the bar is higher. A launch agent is never offered, a plain name such
        // as "Editor" is too vague to count as an orphan, and an identifier still in use is left
        // out.
        if (kind == ResidueKind::launchAgents || !BundleIdentifierRules::looksLikeReverseDNS(identifier)
            || knownIdentifiers.contains(lowercasedKey(identifier)))
            return std::nullopt;
        // Asked last: the register is the costliest test.
        if (applicationRegister.applicationPath(identifier))
            return std::nullopt;
        confidence = ResidueConfidence::orphanIdentifier;
    }

    const QString path = PathSafety::standardized(child.path);
    // Measured by scan(), several items at a time.
    return ResidueItem(name, kind, path, 0, ScanSupport::presentDate(child.values->contentModificationDate),
        confidence, identifier, owner ? std::optional(owner->bundleIdentifier()) : std::nullopt,
        owner ? std::optional(owner->name()) : std::nullopt, child.values->identity());
}

} // namespace CleanCore
