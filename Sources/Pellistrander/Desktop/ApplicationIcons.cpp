/*
 * Finds a bundle's icon file, turns it into an image of the asked size and keeps the answer in
 * memory. icon() tries m_cache, then m_loading, and only on a miss in both hands load() to m_pool.
 * The worker changes no member: it posts its result back to the object's own thread, where the key
 * moves from m_loading to m_cache and loaded() goes out, so neither container needs a lock. load()
 * goes from Info.plist to a path, to bytes, to an image, and a step that finds nothing ends it
 * with nullopt.
 */
#include "Desktop/ApplicationIcons.h"

#include <PathNames.h>
#include <Platform/PropertyList.h>
#include <RegularFile.h>

#include <QBuffer>
#include <QCache>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QtEndian>

#include <memory>

namespace Pellistrander {

using CleanCore::PropertyList;

namespace {

// An icon file larger than this is not read: bundles come from disk, and the icon is a nicety.
constexpr qint64 kMaxIconFileBytes = 32 * 1024 * 1024;
// About 300 icons of 76 × 76 device pixels.
constexpr int kCacheBytes = 8 * 1024 * 1024;

// Builds the path from the name alone, without looking whether the file exists: "AppIcon" gives
// Contents/Resources/AppIcon.icns, while "AppIcon.png" stays as it is.
std::optional<QString> iconFilePath(const QString &bundlePath)
{
    const auto info = PropertyList::readInfoPlist(bundlePath);
    if (!info)
        return std::nullopt;
    const auto name = PropertyList::text(*info, QStringLiteral("CFBundleIconFile"));
    // A slash could lead out of Resources, so such a name counts as none.
    if (!name || name->isEmpty() || name->contains(QLatin1Char('/')))
        return std::nullopt;
    QString file = *name;
    if (CleanCore::PathNames::extension(file).isEmpty())
        file += QStringLiteral(".icns");
    return bundlePath + QStringLiteral("/Contents/Resources/") + file;
}

std::optional<QByteArray> readSmallFile(const QString &path)
{
    // Only a regular file, opened without waiting: a FIFO in a bundle must not hang the icon worker.
    CleanCore::FileResult<QByteArray> data = CleanCore::RegularFile::read(path, kMaxIconFileBytes);
    if (!data)
        return std::nullopt;
    return std::move(data).value();
}

// Fits the image into a square of pixelSize and keeps its proportions, so the result need not be
// square: 200 × 100 asked for at 76 becomes 76 × 38. Smaller images are enlarged. An image that
// could not be decoded arrives here as null and gives nullopt.
std::optional<QImage> scaled(QImage image, int pixelSize)
{
    if (image.isNull())
        return std::nullopt;
    if (image.width() != pixelSize || image.height() != pixelSize)
        image = image.scaled(pixelSize, pixelSize, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

std::optional<QImage> ApplicationIcons::load(const QString &bundlePath, int pixelSize)
{
    const auto path = iconFilePath(bundlePath);
    if (!path)
        return std::nullopt;
    const auto data = readSmallFile(*path);
    if (!data)
        return std::nullopt;
    // The first bytes decide, not the file's extension.
    if (data->startsWith("icns"))
        return ApplicationIcons::imageFromIcns(*data, pixelSize);
    return scaled(QImage::fromData(*data), pixelSize);
}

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
        // A length under 8 could leave offset standing still, and one past the end means a cut
        // file. Either ends the walk, but an image found before it is still used.
        if (length < 8 || length > quint64(total - offset))
            break;
        const QByteArray body = data.mid(offset + 8, length - 8);
        // Moved on before the checks below, so that their `continue` goes to the next entry. An
        // entry at 8 with length 108 has its 100 bytes of data from 16, and the next one starts at
        // 116.
        offset += length;
        if (!body.startsWith(pngSignature))
            continue;
        QBuffer buffer;
        buffer.setData(body);
        // Takes the size from the PNG header; only the winner is decoded, after the loop. An
        // unreadable header gives an invalid size, so side is negative and the entry is skipped.
        const QSize size = QImageReader(&buffer, "png").size();
        const int side = std::max(size.width(), size.height());
        if (side <= 0)
            continue;
        // While the best is too small, any larger one wins; once it is large enough, only a
        // smaller one that still suffices does. For 76, sides 32, 128, 256, 64 in turn leave 128.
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

namespace {
// Borrowed, not owned: nullptr must be put back before the object it points to is destroyed.
ApplicationIcons *replacement = nullptr;
} // namespace

ApplicationIcons &ApplicationIcons::shared()
{
    if (replacement)
        return *replacement;
    static ApplicationIcons icons;
    return icons;
}

void ApplicationIcons::replaceShared(ApplicationIcons *icons)
{
    replacement = icons;
}

ApplicationIcons::ApplicationIcons()
    : m_cache(kCacheBytes)
{
    // Icons are a nicety: two readers are enough, and the scans keep the rest of the machine.
    m_pool.setMaxThreadCount(2);
}

ApplicationIcons::~ApplicationIcons()
{
    // Running loads post their results through `this`, so the object has to outlast them. Results
    // posted but not yet delivered are dropped by Qt together with the receiver.
    m_pool.waitForDone();
}

QString ApplicationIcons::keyOf(
    const QString &bundlePath, const std::optional<QDateTime> &modified, int pixelSize)
{
    return bundlePath + QLatin1Char('\n')
        + (modified ? QString::number(modified->toMSecsSinceEpoch()) : QString()) + QLatin1Char('\n')
        + QString::number(pixelSize);
}

std::optional<QImage> ApplicationIcons::icon(
    const QString &bundlePath, const std::optional<QDateTime> &modified, int pixelSize)
{
    const QString key = keyOf(bundlePath, modified, pixelSize);
    // A hit may itself hold nullopt: the bundle was read and has no icon, so it is not read again.
    if (const CachedIcon *hit = m_cache.object(key))
        return hit->image;
    if (m_loading.contains(key))
        return std::nullopt;
    m_loading.insert(key);
    m_pool.start([this, key, bundlePath, pixelSize] {
        std::optional<QImage> image = load(bundlePath, pixelSize);
        QMetaObject::invokeMethod(
            this,
            [this, key, bundlePath, image = std::move(image)] {
                // Both containers are brought up to date before loaded() is emitted, so a slot
                // that calls icon() at once gets the result and starts no second load.
                m_loading.remove(key);
                // The cost is the image's bytes, 76 × 76 × 4 = 23104 for a full square. "No icon"
                // costs 1, so that such entries also count towards the limit. The cap below
                // matters because QCache deletes at once an object that costs more than the whole
                // cache, and the icon would then be loaded anew at every request.
                const qsizetype cost = image ? std::max<qsizetype>(1, image->sizeInBytes()) : 1;
                m_cache.insert(key, std::make_unique<CachedIcon>(CachedIcon { image }).release(),
                    int(std::min<qsizetype>(cost, kCacheBytes)));
                emit loaded(bundlePath);
            },
            Qt::QueuedConnection);
    });
    return std::nullopt;
}

bool ApplicationIcons::isLoading(
    const QString &bundlePath, const std::optional<QDateTime> &modified, int pixelSize) const
{
    return m_loading.contains(keyOf(bundlePath, modified, pixelSize));
}

} // namespace Pellistrander
