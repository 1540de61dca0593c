/*
 * Paints soft shadows by stretching a small cached tile. For a new combination of radius, blur,
 * colour and pixel ratio, tileFor draws a rounded rectangle, blurs its coverage and tints it;
 * paint then cuts the tile into nine slices and fits them to the shape. Both take the margin from
 * padFor, so the tile and its target line up. The cache is static, has no lock and keeps its
 * tiles, so painting must stay on one thread.
 */
#include "Components/ShadowPainter.h"

#include "Components/ContinuousShape.h"

#include <QHash>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace Pellistrander {

namespace {

// The blur radius is read as two standard deviations of a Gaussian, the usual reading of a
// shadow's "radius"; three deviations hold all of it that can be seen.
qreal sigmaFor(qreal blurRadius)
{
    return blurRadius / 2;
}
// The blur's margin in whole device pixels, rounded up. A blur radius of 10 at pixel ratio 2 gives
// 3 * 5 * 2 = 30.
int padFor(qreal blurRadius, qreal dpr)
{
    return int(std::ceil(3 * sigmaFor(blurRadius) * dpr));
}

// Blurs an 8-bit alpha image in place; sigma is in device pixels. A Gaussian can be split into a
// pass along the rows and one along the columns, which saves most of the work: sigma 10 gives
// radius 30 and 61 weights, so 122 samples per pixel instead of 61 * 61 = 3721.
void blurAlpha(QImage &image, qreal sigma)
{
    if (sigma <= 0)
        return;
    const int radius = int(std::ceil(3 * sigma));
    std::vector<float> kernel(size_t(2 * radius + 1));
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) {
        kernel[size_t(i + radius)] = std::exp(-(i * i) / float(2 * sigma * sigma));
        sum += kernel[size_t(i + radius)];
    }
    // Weights that add up to 1 keep a fully covered area at 255 instead of brightening or
    // darkening it.
    for (float &k : kernel)
        k /= sum;

    const int w = image.width(), h = image.height();
    // Both passes work on floats, so values are rounded to bytes only once, at the end.
    std::vector<float> alpha(size_t(w * h)), tmp(size_t(w * h));
    for (int y = 0; y < h; ++y) {
        const uchar *line = image.constScanLine(y);
        for (int x = 0; x < w; ++x)
            alpha[size_t(y * w + x)] = line[x];
    }
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int xx = x + i;
                // Pixels beyond the border count as transparent: they add nothing, and the weights
                // are not rescaled.
                if (xx >= 0 && xx < w)
                    acc += alpha[size_t(y * w + xx)] * kernel[size_t(i + radius)];
            }
            tmp[size_t(y * w + x)] = acc;
        }
    for (int y = 0; y < h; ++y) {
        uchar *line = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int i = -radius; i <= radius; ++i) {
                const int yy = y + i;
                if (yy >= 0 && yy < h)
                    acc += tmp[size_t(yy * w + x)] * kernel[size_t(i + radius)];
            }
            line[x] = uchar(std::clamp(std::lround(acc), 0L, 255L));
        }
    }
}

struct Tile {
    QImage image; // premultiplied, device pixels
    int slice = 0; // device pixels from the tile's edge to its one-pixel middle
};

struct TileKey {
    // Hundredths, so that keys compare and hash as integers: radii 12 and 12.004 share the tile
    // for 1200, while 12.01 gets its own.
    int radius100, blur100, dpr100;
    QRgb color;
    bool operator==(const TileKey &o) const
    {
        return radius100 == o.radius100 && blur100 == o.blur100 && dpr100 == o.dpr100 && color == o.color;
    }
};

size_t qHash(const TileKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.radius100, k.blur100, k.dpr100, k.color);
}

// The reference points into the hash, and a later insertion may move the entry, so use it before
// asking for another tile.
const Tile &tileFor(qreal radius, const QColor &color, qreal blurRadius, qreal dpr)
{
    static QHash<TileKey, Tile> cache;
    const TileKey key { qRound(radius * 100), qRound(blurRadius * 100), qRound(dpr * 100), color.rgba() };
    auto it = cache.find(key);
    if (it != cache.end())
        return *it;

    // The odd side leaves exactly one middle pixel to stretch. Radius 12, blur 10 and ratio 2 give
    // corner 37 + 1 = 38, pad 30 and side 2 * 68 + 1 = 137, with the middle pixel at index 68.
    const int corner = int(std::ceil(radius * 1.53 * dpr)) + 1;
    const int pad = padFor(blurRadius, dpr);
    const int side = 2 * (pad + corner) + 1;
    QImage mask(side, side, QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillPath(
            ContinuousShape::roundedRect(QRectF(pad, pad, 2 * corner + 1, 2 * corner + 1), radius * dpr),
            QColor(0, 0, 0, 255));
    }
    blurAlpha(mask, sigmaFor(blurRadius) * dpr);

    QImage tinted(side, side, QImage::Format_ARGB32_Premultiplied);
    tinted.fill(Qt::transparent);
    {
        QPainter p(&tinted);
        p.drawImage(0, 0, mask);
        // SourceIn keeps the blurred coverage as alpha and puts the colour in its place; a
        // half-transparent colour halves that coverage.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(tinted.rect(), color);
    }
    tinted.setDevicePixelRatio(1);
    return *cache.insert(key, Tile { tinted, pad + corner });
}

} // namespace

QMarginsF ShadowPainter::reach(qreal blurRadius, const QPointF &offset)
{
    // Blur 10 with offset (0, 4) gives a pad of 15, so the shadow reaches 11 above, 19 below and
    // 15 to each side. An offset larger than the pad gives 0 on the far side, not a negative
    // margin.
    const qreal pad = 3 * sigmaFor(blurRadius);
    return QMarginsF(std::max<qreal>(0, pad - offset.x()), std::max<qreal>(0, pad - offset.y()),
        std::max<qreal>(0, pad + offset.x()), std::max<qreal>(0, pad + offset.y()));
}

void ShadowPainter::paint(QPainter *painter, const QRectF &shape, qreal cornerRadius, const QColor &color,
    qreal blurRadius, const QPointF &offset)
{
    if (color.alpha() == 0 || shape.isEmpty())
        return;
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const Tile &tile = tileFor(cornerRadius, color, blurRadius, dpr);
    const qreal pad = padFor(blurRadius, dpr) / dpr;
    const QRectF target = shape.translated(offset).adjusted(-pad, -pad, pad, pad);
    const qreal s = tile.slice / dpr; // slice in logical units
    const int side = tile.image.width();
    const int m = tile.slice; // the middle pixel column and row

    // Too small for two full corners and a middle, so the whole tile is squeezed into the target.
    // With a slice of 68 at ratio 2, s is 34 and the limit is 69 logical units.
    if (target.width() < 2 * s + 1 || target.height() < 2 * s + 1) {
        painter->drawImage(target, tile.image);
        return;
    }
    const qreal xs[4] = { target.left(), target.left() + s, target.right() - s, target.right() };
    const qreal ys[4] = { target.top(), target.top() + s, target.bottom() - s, target.bottom() };
    // With m = 68 and side = 137 the source cuts are 0–68, 68–69 and 69–137: equal corners around
    // a one-pixel middle.
    const int sx[4] = { 0, m, m + 1, side };
    const int sy[4] = { 0, m, m + 1, side };
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRectF dst(QPointF(xs[col], ys[row]), QPointF(xs[col + 1], ys[row + 1]));
            const QRectF src(QPointF(sx[col], sy[row]), QPointF(sx[col + 1], sy[row + 1]));
            painter->drawImage(dst, tile.image, src);
        }
}

} // namespace Pellistrander
