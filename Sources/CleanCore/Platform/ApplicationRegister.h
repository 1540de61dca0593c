#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <mutex>
#include <optional>

namespace CleanCore {

// The system's register of installed applications, asked by bundle identifier.
class ApplicationRegister {
public:
    virtual ~ApplicationRegister() = default;
    // Where an application with this identifier is registered, or nothing. Identifiers are compared
    // ignoring letter case, under canonical equivalence. Callable from any thread.
    virtual std::optional<QString> applicationPath(const QString &bundleIdentifier) const = 0;
};

// Registered are, in this order of precedence:
// - ".app" bundles in the application folders, found as the application scan finds them (a root
//   and up to three folder levels below it, hidden entries and symbolic links passed over, bundles
//   not entered), by the trimmed "CFBundleIdentifier" of their Info.plist, or by the identifier the
//   application scan has already read for that bundle path;
// - freedesktop desktop entries whose desktop file ID is IDENTIFIER.desktop, in
//   $XDG_DATA_HOME/applications (default ~/.local/share) and then each $XDG_DATA_DIRS/applications
//   (default /usr/local/share:/usr/share); an entry in a sub-folder "a/b.desktop" has the ID "a-b.desktop".
// The answers come from a snapshot taken at the first question and kept for the object's life:
// make one register per scan.
class LinuxApplicationRegister final : public ApplicationRegister {
public:
    // applicationFolders absent: "/Applications" and "~/Applications" of homeDirectory, each once
    // and only when it is a folder and not a symbolic link. The XDG variables are read here.
    // scannedIdentifiers: bundle path → identifier, for the bundles whose Info.plist the caller has
    // read already; only the other bundles' Info.plist files are read.
    explicit LinuxApplicationRegister(const QString &homeDirectory,
        std::optional<QStringList> applicationFolders = std::nullopt,
        QHash<QString, QString> scannedIdentifiers = {});

    std::optional<QString> applicationPath(const QString &bundleIdentifier) const override;

    const QStringList &applicationFolders() const { return m_applicationFolders; }
    // The "applications" folders of the XDG data folders, in order of precedence.
    const QStringList &desktopEntryFolders() const { return m_desktopEntryFolders; }

private:
    void buildIndex() const;

    QStringList m_applicationFolders;
    QStringList m_desktopEntryFolders;
    QHash<QString, QString> m_scannedIdentifiers;
    mutable std::once_flag m_indexOnce;
    mutable QHash<QString, QString> m_index; // key of the identifier → path
};

} // namespace CleanCore
