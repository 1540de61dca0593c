/*
 * Splits and joins slash-separated paths purely as text, without looking at the disk. Extensions
 * are sought in the last component only, so a dot in a folder name does not count.
 */
#include "PathNames.h"

namespace CleanCore::PathNames {

namespace {

template <typename Text> Text lastComponentOf(const Text &path)
{
    // Without a slash, lastIndexOf gives -1 and mid(0) returns the whole text; "a/" gives an empty
    // name.
    return path.mid(path.lastIndexOf('/') + 1);
}

template <typename Text> Text parentPathOf(const Text &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    // Both "/a" (slash at 0) and a bare "a" (-1) give "/".
    return slash <= 0 ? Text("/") : path.left(slash);
}

// Position in the name of the dot that starts the extension, or -1.
qsizetype extensionDot(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // ".profile" and "a." have no extension; "a.tar.gz" gives 5, hence "gz".
    if (dot <= 0 || dot == name.size() - 1)
        return -1;
    return dot;
}

} // namespace

QString lastComponent(const QString &path)
{
    return lastComponentOf(path);
}
QByteArray lastComponent(const QByteArray &path)
{
    return lastComponentOf(path);
}

QString shownName(const QString &path)
{
    if (path == QLatin1String("/"))
        return path;
    QString trimmed = path;
    // Without this, "/a/b/" would give an empty name instead of "b".
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/')))
        trimmed.chop(1);
    return lastComponent(trimmed);
}

QString parentPath(const QString &path)
{
    return parentPathOf(path);
}
QByteArray parentPath(const QByteArray &path)
{
    return parentPathOf(path);
}

QString extension(const QString &path)
{
    const QString name = lastComponent(path);
    const qsizetype dot = extensionDot(name);
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QString deletingExtension(const QString &path)
{
    const QString name = lastComponent(path);
    const qsizetype dot = extensionDot(name);
    // The folder is dropped too: "/x/a.txt" gives "a".
    return dot < 0 ? name : name.left(dot);
}

QString childPath(const QString &folder, const QString &name)
{
    // Keeps the root from doubling its slash: "/" and "a" give "/a".
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

QByteArray childPath(const QByteArray &folder, const QByteArray &name)
{
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

} // namespace CleanCore::PathNames
