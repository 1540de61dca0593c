#include "Desktop/ApplicationIcons.h"

#include <PathNames.h>
#include <Platform/PropertyList.h>

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

namespace Pellistrander {

using CleanCore::PropertyList;

namespace {

// An icon file larger than this is not read: bundles come from disk, and the icon is a nicety.
constexpr qint64 kMaxIconFileBytes = 32 * 1024 * 1024;
// About 300 icons of 76 × 76 device pixels.
constexpr int kCacheBytes = 8 * 1024 * 1024;

struct CachedIcon {
    std::optional<QImage> image;
};

QCache<QString, CachedIcon> &cache()
{
    static QCache<QString, CachedIcon> icons(kCacheBytes);
    return icons;
}

std::optional<QString> iconFilePath(const QString &bundlePath)
{
    const auto info = PropertyList::readInfoPlist(bundlePath);
    if (!info)
        return std::nullopt;
    const auto name = PropertyList::text(*info, QStringLiteral("CFBundleIconFile"));
    if (!name || name->isEmpty() || name->contains(QLatin1Char('/')))
        return std::nullopt;
    QString file = *name;
    if (CleanCore::PathNames::extension(file).isEmpty())
        file += QStringLiteral(".icns");
    return bundlePath + QStringLiteral("/Contents/Resources/") + file;
}

std::optional<QByteArray> readSmallFile(const QString &path)
{
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxIconFileBytes || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

std::optional<QImage> scaled(QImage image, int pixelSize)
{
    if (image.isNull())
        return std::nullopt;
    if (image.width() != pixelSize || image.height() != pixelSize)
        image = image.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QImage> loadIcon(const QString &bundlePath, int pixelSize)
{
    const auto path = iconFilePath(bundlePath);
    if (!path)
        return std::nullopt;
    const auto data = readSmallFile(*path);
    if (!data)
        return std::nullopt;
    if (data->startsWith("icns"))
        return ApplicationIcons::imageFromIcns(*data, pixelSize);
    return scaled(QImage::fromData(*data), pixelSize);
}

} // namespace

std::optional<QImage> ApplicationIcons::imageFromIcns(const QByteArray &data, int pixelSize)
{
    static const QByteArray pngSignature("\x89PNG\r\n\x1a\n", 8);
    const qsizetype total = data.size();
    QByteArray best;
    int bestSide = 0;
    // Header: "icns" and the file length; then entries of a four-letter type, a length that counts the
    // eight header bytes, and the data.
    qsizetype offset = 8;
    while (offset + 8 <= total) {
        const quint32 length = qFromBigEndian<quint32>(data.constData() + offset + 4);
        if (length < 8 || length > quint64(total - offset))
            break;
        const QByteArray body = data.mid(offset + 8, length - 8);
        offset += length;
        if (!body.startsWith(pngSignature))
            continue;
        QBuffer buffer;
        buffer.setData(body);
        const QSize size = QImageReader(&buffer, "png").size();
        const int side = std::max(size.width(), size.height());
        if (side <= 0)
            continue;
        const bool better = bestSide == 0
            || (bestSide < pixelSize ? side > bestSide : (side >= pixelSize && side < bestSide));
        if (better) {
            best = body;
            bestSide = side;
        }
    }
    if (best.isEmpty())
        return std::nullopt;
    return scaled(QImage::fromData(best, "png"), pixelSize);
}

std::optional<QImage> ApplicationIcons::icon(const QString &bundlePath, int pixelSize)
{
    const QString key = bundlePath + QLatin1Char('\n') + QString::number(pixelSize);
    if (const CachedIcon *hit = cache().object(key))
        return hit->image;
    auto *entry = new CachedIcon { loadIcon(bundlePath, pixelSize) };
    const auto image = entry->image;
    const qsizetype cost = image ? std::max<qsizetype>(1, image->sizeInBytes()) : 1;
    cache().insert(key, entry, int(std::min<qsizetype>(cost, kCacheBytes)));
    return image;
}

void ApplicationIcons::clearCache()
{
    cache().clear();
}

} // namespace Pellistrander
