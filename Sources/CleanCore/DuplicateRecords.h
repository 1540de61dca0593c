#pragma once

#include "Platform/FileIdentity.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace CleanCore {

// One copy of a duplicate group, as the scan found it.
class DuplicateFile {
public:
    DuplicateFile(QString path, qint64 sizeBytes, std::optional<QDateTime> modificationDate,
        std::optional<FileIdentity> identity = std::nullopt);

    const QString &path() const { return m_path; }
    // Logical length in bytes.
    qint64 sizeBytes() const { return m_sizeBytes; }
    const std::optional<QDateTime> &modificationDate() const { return m_modificationDate; }
    // The file the scan hashed; none for a record made by hand.
    const std::optional<FileIdentity> &identity() const { return m_identity; }

    // Key of the selections and keep choices.
    const QString &id() const { return m_path; }
    // Last path component, extension included.
    QString name() const;

    // The shown fields; the identity is left out (see InstalledApp).
    friend bool operator==(const DuplicateFile &a, const DuplicateFile &b)
    {
        return a.m_path == b.m_path && a.m_sizeBytes == b.m_sizeBytes
            && a.m_modificationDate == b.m_modificationDate;
    }

private:
    QString m_path;
    qint64 m_sizeBytes;
    std::optional<QDateTime> m_modificationDate;
    std::optional<FileIdentity> m_identity;
};

size_t qHash(const DuplicateFile &file, size_t seed = 0);

// Files of equal size and equal SHA-256 content, identified by the hash.
class DuplicateGroup {
public:
    DuplicateGroup(QString hash, qint64 sizeBytes, std::vector<DuplicateFile> files);

    // 64 lowercase hexadecimal digits.
    const QString &hash() const { return m_hash; }
    // Logical length of every file.
    qint64 sizeBytes() const { return m_sizeBytes; }
    const std::vector<DuplicateFile> &files() const { return m_files; }

    const QString &id() const { return m_hash; }
    // Space the extra copies take: sizeBytes × (files − 1); 0 without files.
    qint64 potentialSavingsBytes() const;
    // The copy proposed for keeping: the oldest (a missing date counts as newest), then the shallowest
    // path, then the first in file-browser order; ties keep their order. Absent only for a group without
    // files.
    std::optional<DuplicateFile> suggestedKeep() const;

    friend bool operator==(const DuplicateGroup &, const DuplicateGroup &) = default;

private:
    QString m_hash;
    qint64 m_sizeBytes;
    std::vector<DuplicateFile> m_files;
};

size_t qHash(const DuplicateGroup &group, size_t seed = 0);

class DuplicateScanResult {
public:
    DuplicateScanResult(QStringList roots, std::vector<DuplicateGroup> groups, qint64 scannedFileCount,
        qint64 hashedFileCount, qint64 scannedBytes, qint64 minSizeBytes, double duration,
        QDateTime scannedAt, QStringList warnings);

    // Canonical chosen folders, nested ones and repeats dropped.
    const QStringList &roots() const { return m_roots; }
    const std::vector<DuplicateGroup> &groups() const { return m_groups; }
    qint64 scannedFileCount() const { return m_scannedFileCount; }
    qint64 hashedFileCount() const { return m_hashedFileCount; }
    qint64 scannedBytes() const { return m_scannedBytes; }
    qint64 minSizeBytes() const { return m_minSizeBytes; }
    // Seconds.
    double duration() const { return m_duration; }
    const QDateTime &scannedAt() const { return m_scannedAt; }
    const QStringList &warnings() const { return m_warnings; }

    // Sum of potentialSavingsBytes over the groups.
    qint64 reclaimableBytes() const;

private:
    QStringList m_roots;
    std::vector<DuplicateGroup> m_groups;
    qint64 m_scannedFileCount;
    qint64 m_hashedFileCount;
    qint64 m_scannedBytes;
    qint64 m_minSizeBytes;
    double m_duration;
    QDateTime m_scannedAt;
    QStringList m_warnings;
};

// Declared in the order of a search; compare with < for "later phase".
enum class DuplicateScanPhase { enumerating, hashing, finished };

class DuplicateScanProgress {
public:
    DuplicateScanProgress(
        DuplicateScanPhase phase, QString title, QString detail, std::optional<double> fraction);

    DuplicateScanPhase phase() const { return m_phase; }
    const QString &title() const { return m_title; }
    const QString &detail() const { return m_detail; }
    // Absent while progress cannot be measured, otherwise within [0, 1].
    const std::optional<double> &fraction() const { return m_fraction; }

private:
    DuplicateScanPhase m_phase;
    QString m_title;
    QString m_detail;
    std::optional<double> m_fraction;
};

// One group as the user wants it cleaned; every copy is checked against the expected hash and size
// before anything moves.
class DuplicateCleanupGroup {
public:
    // The identities are those the scan saw: keepIdentity of the kept copy, deleteIdentities one per
    // path of deletePaths (missing ones, or none at all, for copies listed by hand).
    DuplicateCleanupGroup(QString keep, QStringList deletePaths, QString expectedHash, qint64 expectedSize,
        std::optional<FileIdentity> keepIdentity = std::nullopt,
        std::vector<std::optional<FileIdentity>> deleteIdentities = {});

    const QString &keep() const { return m_keep; }
    // The copies to move to the Trash.
    const QStringList &deletePaths() const { return m_deletePaths; }
    const QString &expectedHash() const { return m_expectedHash; }
    // Logical length of every copy.
    qint64 expectedSize() const { return m_expectedSize; }
    const std::optional<FileIdentity> &keepIdentity() const { return m_keepIdentity; }
    // The scan's identity of deletePaths()[index]; none when not given.
    std::optional<FileIdentity> deleteIdentity(qsizetype index) const;

private:
    QString m_keep;
    QStringList m_deletePaths;
    QString m_expectedHash;
    qint64 m_expectedSize;
    std::optional<FileIdentity> m_keepIdentity;
    std::vector<std::optional<FileIdentity>> m_deleteIdentities;
};

} // namespace CleanCore
