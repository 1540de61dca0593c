#include "FileIcons.h"

#include <Platform/PropertyList.h>

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QImageReader>

namespace Pellistrander {

namespace {

// Larger than any real icon; a bigger "icon" in a bundle is not worth reading on the main thread.
constexpr qint64 kMaximumIconFileBytes = 8 * 1024 * 1024;
constexpr int kIconSide = 128;

QHash<QString, QPixmap> &cache()
{
    static QHash<QString, QPixmap> icons;
    return icons;
}

QPixmap readImage(const QString &path)
{
    const QFileInfo info(path);
    // Only a regular file: a FIFO or a device named like an icon would block or never end.
    if (!info.isFile() || info.size() > kMaximumIconFileBytes)
        return {};
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    return image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}

QPixmap bundleIcon(const QString &bundlePath)
{
    const auto info = CleanCore::PropertyList::readInfoPlist(bundlePath);
    if (!info)
        return {};
    const auto name = CleanCore::PropertyList::text(*info, QStringLiteral("CFBundleIconFile"));
    if (!name || name->isEmpty() || name->contains(QLatin1Char('/')))
        return {};
    const QString base = bundlePath + QStringLiteral("/Contents/Resources/") + *name;
    for (const QString &candidate : { base, base + QStringLiteral(".png"), base + QStringLiteral(".icns") }) {
        if (QPixmap pixmap = readImage(candidate); !pixmap.isNull())
            return pixmap;
    }
    return {};
}

QPixmap themeIcon(const QString &path)
{
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(path));
    return icon.isNull() ? QPixmap() : icon.pixmap(kIconSide, kIconSide);
}

} // namespace

QPixmap FileIcons::iconForFile(const QString &path)
{
    if (const auto found = cache().constFind(path); found != cache().constEnd())
        return *found;
    QPixmap icon;
    if (path.endsWith(QStringLiteral(".app")))
        icon = bundleIcon(path);
    if (icon.isNull())
        icon = themeIcon(path);
    cache().insert(path, icon);
    return icon;
}

void FileIcons::clearCache()
{
    cache().clear();
}

} // namespace Pellistrander
