/*
 * Maps a path to a MIME type by its name alone and looks the icon up once per type, so a thousand
 * .png files cost one theme lookup; the style's generic icon is cached in the same way.
 */
#include "Desktop/FileIcons.h"

#include <QApplication>
#include <QHash>
#include <QMimeDatabase>
#include <QStyle>

namespace Pellistrander {

namespace {

QIcon themedOrGeneric(const QMimeType &type)
{
    // From the exact icon to the family's: image/png tries image-png, then image-x-generic.
    for (const QString &name : { type.iconName(), type.genericIconName() }) {
        if (!name.isEmpty() && QIcon::hasThemeIcon(name))
            return QIcon::fromTheme(name);
    }
    return QApplication::style()->standardIcon(QStyle::SP_FileIcon);
}

} // namespace

QIcon FileIcons::icon(const QString &path)
{
    static QHash<QString, QIcon> cache;
    static const QMimeDatabase database;
    const QMimeType type = database.mimeTypeForFile(path, QMimeDatabase::MatchExtension);
    const QString key = type.name();
    const auto found = cache.constFind(key);
    if (found != cache.constEnd())
        return *found;
    const QIcon icon = themedOrGeneric(type);
    cache.insert(key, icon);
    return icon;
}

} // namespace Pellistrander
