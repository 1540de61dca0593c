#include "Platform/UserDirectories.h"

#include "Platform/PathBytes.h"
#include "RegularFile.h"

#include <QList>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

namespace {

constexpr qsizetype kMaxFileSize = 64 * 1024;

const char *keyOf(UserDirectories::Kind kind)
{
    switch (kind) {
    case UserDirectories::Kind::desktop:
        return "XDG_DESKTOP_DIR";
    case UserDirectories::Kind::downloads:
        return "XDG_DOWNLOAD_DIR";
    case UserDirectories::Kind::documents:
        return "XDG_DOCUMENTS_DIR";
    case UserDirectories::Kind::pictures:
        return "XDG_PICTURES_DIR";
    case UserDirectories::Kind::videos:
        return "XDG_VIDEOS_DIR";
    case UserDirectories::Kind::music:
        return "XDG_MUSIC_DIR";
    }
    return "";
}

const char *englishNameOf(UserDirectories::Kind kind)
{
    switch (kind) {
    case UserDirectories::Kind::desktop:
        return "Desktop";
    case UserDirectories::Kind::downloads:
        return "Downloads";
    case UserDirectories::Kind::documents:
        return "Documents";
    case UserDirectories::Kind::pictures:
        return "Pictures";
    case UserDirectories::Kind::videos:
        return "Movies";
    case UserDirectories::Kind::music:
        return "Music";
    }
    return "";
}

QString withoutTrailingSlashes(QString path)
{
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// The file's bytes; a FIFO or device in its place is no file (never a hang), and so is a missing or an
// oversized one.
QByteArray readSmallRegularFile(const QByteArray &path)
{
    const FileResult<QByteArray> content = RegularFile::read(PathBytes::decoded(path), kMaxFileSize);
    return content ? content.value() : QByteArray();
}

// A shell-quoted value as xdg-user-dirs writes it: "..." with backslash escapes.
QByteArray unquoted(QByteArray value)
{
    value = value.trimmed();
    if (value.size() < 2 || !value.startsWith('"') || !value.endsWith('"'))
        return value;
    QByteArray out;
    for (qsizetype i = 1; i + 1 < value.size(); ++i) {
        if (value.at(i) == '\\' && i + 2 < value.size())
            ++i;
        out.append(value.at(i));
    }
    return out;
}

} // namespace

QString UserDirectories::locationIn(const QByteArray &userDirsFile, const QString &home, Kind kind)
{
    const QByteArray key = QByteArray(keyOf(kind)) + '=';
    // The file is shell syntax: a later line of the same key wins.
    QString path;
    for (const QByteArray &line : userDirsFile.split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (!trimmed.startsWith(key))
            continue;
        const QByteArray value = unquoted(trimmed.mid(key.size()));
        if (value == "$HOME" || value.startsWith("$HOME/"))
            path = withoutTrailingSlashes(home + PathBytes::decoded(value.mid(5)));
        else if (value.startsWith('/'))
            path = withoutTrailingSlashes(PathBytes::decoded(value));
    }
    // The home folder itself means the folder is turned off; the home is no personal folder.
    if (path.isEmpty() || path == withoutTrailingSlashes(home))
        return home + QLatin1Char('/') + QLatin1String(englishNameOf(kind));
    return path;
}

QString UserDirectories::location(const QString &home, Kind kind)
{
    const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
    const QByteArray folder = configHome.startsWith('/') ? configHome : PathBytes::encoded(home) + "/.config";
    return locationIn(readSmallRegularFile(folder + "/user-dirs.dirs"), home, kind);
}

} // namespace CleanCore
