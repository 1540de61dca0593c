#pragma once

#include "AppRecords.h"
#include "CancellationToken.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace CleanCore {

class ApplicationRegister;
class FileManager;
struct FileEntry;

// Looks through the category folders of ~/Library for data that applications leave behind and ties
// each entry to an installed application by bundle identifier or name, or offers it as a possible
// leftover of a removed application. An unreadable category folder becomes a Russian warning; a scan
// never throws. Immutable once set up: several scans may run at once on different threads.
class ResidueScanner {
public:
    // The installed applications indexed for matching; the pointers refer into the list it was built
    // from, which must outlive the lookup.
    struct ApplicationLookup {
        explicit ApplicationLookup(const std::vector<InstalledApp> &apps);

        // Keys are lower-cased bundle identifiers in NFC; a later application replaces an earlier one.
        QHash<QString, const InstalledApp *> byBundleID;
        // Only the name keys that exactly one application has.
        QHash<QString, const InstalledApp *> byName;
        QSet<QString> knownIdentifiers;
    };

    // What an entry's name says about its owner.
    struct ExtractedIdentity {
        QString identifier; // letter case kept
        QStringList aliases; // further identifiers tried against the bundle identifiers
        bool allowsNameMatch = false;
    };

    // Without a register (nullptr), each scan asks a fresh Linux register for the home folder; the
    // launchd folders default to systemLaunchdFolders(), and tests replace them with the setter.
    ResidueScanner(std::shared_ptr<FileManager> fileManager, QString homeDirectory,
        std::shared_ptr<const ApplicationRegister> applicationRegister = nullptr);

    const std::shared_ptr<FileManager> &fileManager() const { return m_fileManager; }
    const QString &homeDirectory() const { return m_homeDirectory; }

    void setLaunchdFolders(QStringList folders);
    const QStringList &launchdFolders() const { return m_launchdFolders; }

    // "/Library/LaunchAgents", "/Library/LaunchDaemons", "/System/Library/LaunchAgents",
    // "/System/Library/LaunchDaemons", in this order.
    static const QStringList &systemLaunchdFolders();

    // Throws CancellationError, between items, once the stop token is triggered.
    ResiduesResult scan(const std::vector<InstalledApp> &apps, const StopToken &stopToken = {}) const;

    // Trimmed, lower-cased, every ".app" removed, NFC; empty keys are never indexed.
    static QString nameKey(const QString &text);
    // The lower-cased labels and file base names of the property lists in the launchd folders; those
    // identifiers are never offered as possible leftovers. Unreadable folders and files are passed over.
    QSet<QString> registeredAgentLabels() const;
    // The identity by the kind's rule, or nothing for an entry the kind does not consider.
    static std::optional<ExtractedIdentity> extractIdentity(
        const QString &name, const QString &path, ResidueKind kind);

private:
    // The item with its size left 0: scan() measures them all, several at a time.
    std::optional<ResidueItem> classify(const FileEntry &child, ResidueKind kind,
        const ApplicationLookup &lookup, const QSet<QString> &knownIdentifiers,
        const ApplicationRegister &applicationRegister) const;

    std::shared_ptr<FileManager> m_fileManager;
    QString m_homeDirectory;
    std::shared_ptr<const ApplicationRegister> m_applicationRegister;
    QStringList m_launchdFolders;
};

} // namespace CleanCore
