#pragma once

#include <QString>

namespace CleanCore {

// The user's personal folders as the desktop names them (XDG user directories): on a Russian desktop
// Downloads is "~/Загрузки". Read from $XDG_CONFIG_HOME/user-dirs.dirs (~/.config when unset) on every
// call; a folder the file does not name, or names as the home folder itself (the way xdg-user-dirs
// turns one off), is the English name inside the home folder.
class UserDirectories {
public:
    enum class Kind { desktop, downloads, documents, pictures, videos, music };

    // The folder of the kind for this home folder; "$HOME" in the file stands for `home`.
    static QString location(const QString &home, Kind kind);

    // The same from the text of a user-dirs.dirs file; separate so that tests can give one.
    static QString locationIn(const QByteArray &userDirsFile, const QString &home, Kind kind);
};

} // namespace CleanCore
