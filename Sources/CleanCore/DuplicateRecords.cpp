/*
 * Implements the value records of a duplicate search: copies, groups of equal copies, the scan
 * result, progress, and the cleanup request. The constructors store what they are given without
 * checking it, so the logic lies in the derived answers. A group picks its copy to keep through
 * one comparison of date, path depth and path text, and works out its savings from its file count.
 * The scan result adds those savings up on each call, with nothing cached.
 */
#include "DuplicateRecords.h"

#include "PathNames.h"
#include "RecordHashing.h"
#include "SizeArithmetic.h"
#include "TextRules.h"

#include <algorithm>

namespace CleanCore {

namespace {

// Counts the starts of components rather than slashes, so repeated or trailing slashes add
// nothing: "/a//b/" gives 2, as "/a/b" does.
qsizetype pathDepth(const QString &path)
{
    // Components of a standardised absolute path; "/" itself has none beyond the root.
    qsizetype depth = 0;
    bool inComponent = false;
    for (const QChar c : path) {
        if (c == QLatin1Char('/')) {
            inComponent = false;
        } else if (!inComponent) {
            inComponent = true;
            ++depth;
        }
    }
    return depth;
}

// The keep order: true when a comes strictly before b.
bool keepsBefore(const DuplicateFile &a, const DuplicateFile &b)
{
    const auto &dateA = a.modificationDate();
    const auto &dateB = b.modificationDate();
    if (dateA != dateB) {
        // Exactly one date is missing here, since two missing ones compare equal and fall through
        // to the depth. The dated copy goes first.
        if (!dateA || !dateB)
            return dateA.has_value();
        return *dateA < *dateB;
    }
    const qsizetype depthA = pathDepth(a.path());
    const qsizetype depthB = pathDepth(b.path());
    // With equal dates, "/a/x" (depth 2) is kept before "/a/b/x" (depth 3).
    if (depthA != depthB)
        return depthA < depthB;
    // Must stay a strict "less than": std::min_element needs a comparison that is false for equal
    // elements.
    return TextRules::localizedStandardCompare(a.path(), b.path()) < 0;
}

} // namespace

DuplicateFile::DuplicateFile(QString path, qint64 sizeBytes, std::optional<QDateTime> modificationDate,
    std::optional<FileIdentity> identity)
    : m_path(std::move(path))
    , m_sizeBytes(sizeBytes)
    , m_modificationDate(std::move(modificationDate))
    , m_identity(identity)
{ }

QString DuplicateFile::name() const
{
    if (m_path == QLatin1String("/"))
        return m_path;
    return PathNames::lastComponent(m_path);
}

// Leaves the identity out because operator== ignores it: records that compare equal must hash
// equally.
size_t qHash(const DuplicateFile &file, size_t seed)
{
    return RecordHashing::hashOptional(
        file.modificationDate(), qHashMulti(seed, file.path(), file.sizeBytes()));
}

DuplicateGroup::DuplicateGroup(QString hash, qint64 sizeBytes, std::vector<DuplicateFile> files)
    : m_hash(std::move(hash))
    , m_sizeBytes(sizeBytes)
    , m_files(std::move(files))
{ }

qint64 DuplicateGroup::potentialSavingsBytes() const
{
    // Without this check an empty group would count as −1 extra copies and give negative savings.
    if (m_files.empty())
        return 0;
    // One copy stays, so three files of 1000 bytes save 2000, and a single file saves 0.
    return SizeArithmetic::multiply(m_sizeBytes, static_cast<qint64>(m_files.size()) - 1);
}

std::optional<DuplicateFile> DuplicateGroup::suggestedKeep() const
{
    // For an empty range std::min_element returns the end iterator, which must not be
    // dereferenced.
    if (m_files.empty())
        return std::nullopt;
    // The first of a stable sort is the first minimum: the earliest file that nothing keeps before.
    return *std::min_element(m_files.begin(), m_files.end(), keepsBefore);
}

size_t qHash(const DuplicateGroup &group, size_t seed)
{
    seed = qHashMulti(seed, group.hash(), group.sizeBytes());
    // Each file's hash seeds the next, so the order of the files matters, as it does in the
    // group's operator==.
    for (const DuplicateFile &file : group.files())
        seed = qHash(file, seed);
    return seed;
}

DuplicateScanResult::DuplicateScanResult(QStringList roots, std::vector<DuplicateGroup> groups,
    qint64 scannedFileCount, qint64 hashedFileCount, qint64 scannedBytes, qint64 minSizeBytes,
    double duration, QDateTime scannedAt, QStringList warnings)
    : m_roots(std::move(roots))
    , m_groups(std::move(groups))
    , m_scannedFileCount(scannedFileCount)
    , m_hashedFileCount(hashedFileCount)
    , m_scannedBytes(scannedBytes)
    , m_minSizeBytes(minSizeBytes)
    , m_duration(duration)
    , m_scannedAt(std::move(scannedAt))
    , m_warnings(std::move(warnings))
{ }

qint64 DuplicateScanResult::reclaimableBytes() const
{
    qint64 total = 0;
    for (const DuplicateGroup &group : m_groups)
        total = SizeArithmetic::add(total, group.potentialSavingsBytes());
    return total;
}

DuplicateScanProgress::DuplicateScanProgress(
    DuplicateScanPhase phase, QString title, QString detail, std::optional<double> fraction)
    : m_phase(phase)
    , m_title(std::move(title))
    , m_detail(std::move(detail))
    , m_fraction(fraction)
{ }

DuplicateCleanupGroup::DuplicateCleanupGroup(QString keep, QStringList deletePaths, QString expectedHash,
    qint64 expectedSize, std::optional<FileIdentity> keepIdentity,
    std::vector<std::optional<FileIdentity>> deleteIdentities)
    : m_keep(std::move(keep))
    , m_deletePaths(std::move(deletePaths))
    , m_expectedHash(std::move(expectedHash))
    , m_expectedSize(expectedSize)
    , m_keepIdentity(keepIdentity)
    , m_deleteIdentities(std::move(deleteIdentities))
{ }

std::optional<FileIdentity> DuplicateCleanupGroup::deleteIdentity(qsizetype index) const
{
    // Bounded by the identities, not by deletePaths: with three paths and no identities, index 2
    // gives none.
    if (index < 0 || size_t(index) >= m_deleteIdentities.size())
        return std::nullopt;
    return m_deleteIdentities[size_t(index)];
}

} // namespace CleanCore
