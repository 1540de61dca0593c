/*
 * Turns dotted symbol names into glyphs of the icon font and draws them as cached images. paint()
 * finds the glyph in a hash built from kTable, fetches a rendering from glyphImage() and copies it
 * to the painter. On a miss glyphImage() fills and outlines the shape from glyphPath(), which gets
 * its font from SymbolCatalog::font(). The font, path and image caches are static and have no
 * lock, so the calls belong on one thread. Sizes enter the cache keys as hundredths of a point, so
 * sizes that round alike share an entry.
 */
#include "Theme/SymbolCatalog.h"

#include "Theme/Typography.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QSet>

#include <cmath>

namespace Pellistrander {

namespace {

// The icon font's glyphs fill about 20 of the 24 units of their em square; scaling the em by 1.2
// makes the visible symbol as tall as the text size it stands beside.
constexpr qreal kEmPerPoint = 1.2;

// The names point at string literals, which live for the whole run; index() relies on that. One
// char16_t holds the codepoint, so a glyph beyond 0xffff would not fit.
struct Entry {
    const char16_t *name;
    const char16_t *material; // the icon font's own name for the glyph, for whoever edits this table
    char16_t codepoint;
};

// clang-format off
constexpr Entry kTable[] = {
    {u"app.dashed", u"crop_free", 0xe3c2},
    {u"app.fill", u"apps", 0xe5c3},
    {u"archivebox", u"archive", 0xe149},
    {u"archivebox.fill", u"archive", 0xe149},
    {u"arrow.clockwise", u"refresh", 0xe5d5},
    {u"arrow.down.to.line", u"vertical_align_bottom", 0xe258},
    {u"arrow.down.to.line.circle", u"download_for_offline", 0xf000},
    {u"arrow.right", u"arrow_forward", 0xe5c8},
    {u"arrow.uturn.backward", u"undo", 0xe166},
    {u"arrow.uturn.backward.circle", u"settings_backup_restore", 0xe8ba},
    {u"checkmark", u"check", 0xe5ca},
    {u"checkmark.circle.fill", u"check_circle", 0xe86c},
    {u"checkmark.seal", u"verified", 0xef76},
    {u"checkmark.seal.fill", u"verified", 0xef76},
    {u"checkmark.shield.fill", u"verified_user", 0xe8e8},
    {u"chevron.down", u"expand_more", 0xe5cf},
    {u"chevron.left", u"chevron_left", 0xe5cb},
    {u"chevron.right", u"chevron_right", 0xe5cc},
    {u"chevron.up", u"expand_less", 0xe5ce},
    {u"circle", u"radio_button_unchecked", 0xe836},
    {u"circle.dashed", u"pending", 0xef64},
    {u"circle.hexagongrid", u"cookie", 0xeaac},
    {u"clock", u"schedule", 0xe8b5},
    {u"clock.arrow.circlepath", u"history", 0xe889},
    {u"doc.fill", u"description", 0xe873},
    {u"doc.on.doc", u"content_copy", 0xe14d},
    {u"doc.on.doc.fill", u"file_copy", 0xe173},
    {u"doc.text.magnifyingglass", u"find_in_page", 0xe880},
    {u"exclamationmark.triangle.fill", u"warning", 0xe002},
    {u"eye.fill", u"visibility", 0xe8f4},
    {u"folder", u"folder_open", 0xe2c8},
    {u"folder.badge.plus", u"create_new_folder", 0xe2cc},
    {u"folder.fill", u"folder", 0xe2c7},
    {u"gearshape", u"settings", 0xe8b8},
    {u"globe", u"language", 0xe894},
    {u"hand.raised.fill", u"back_hand", 0xe764},
    {u"info.circle", u"info_outline", 0xe88f},
    {u"info.circle.fill", u"info", 0xe88e},
    {u"internaldrive", u"storage", 0xe1db},
    {u"line.3.horizontal.decrease.circle", u"filter_list", 0xe152},
    {u"lock.fill", u"lock", 0xe897},
    {u"lock.open", u"lock_open", 0xe898},
    {u"lock.open.fill", u"lock_open", 0xe898},
    {u"lock.shield", u"security", 0xe32a},
    {u"macwindow", u"web_asset", 0xe069},
    {u"magnifyingglass", u"search", 0xe8b6},
    {u"minus", u"remove", 0xe15b},
    {u"minus.circle", u"remove_circle_outline", 0xe15d},
    {u"network", u"lan", 0xeb2f},
    {u"play.fill", u"play_arrow", 0xe037},
    {u"plus", u"add", 0xe145},
    {u"power", u"power_settings_new", 0xe8ac},
    {u"questionmark", u"question_mark", 0xeb8b},
    {u"questionmark.circle.fill", u"help", 0xe887},
    {u"shield.lefthalf.filled", u"shield", 0xe9e0},
    {u"shippingbox", u"inventory_2", 0xe1a1},
    {u"slider.horizontal.3", u"tune", 0xe429},
    {u"sparkles", u"auto_awesome", 0xe65f},
    {u"square.grid.2x2", u"grid_view", 0xe9b0},
    {u"square.on.square", u"filter_none", 0xe3e0},
    {u"square.stack.3d.up", u"layers", 0xe53b},
    {u"square.stack.3d.up.fill", u"layers", 0xe53b},
    {u"terminal", u"terminal", 0xeb8e},
    {u"tray.full.fill", u"inbox", 0xe156},
    {u"xmark", u"close", 0xe5cd},
    {u"xmark.circle.fill", u"cancel", 0xe5c9},
    {u"xmark.octagon.fill", u"dangerous", 0xe99a},
};
// clang-format on

const QHash<QStringView, QChar> &index()
{
    // The keys are views and copy no text. Should a name appear in two rows, insert() keeps the
    // later one, while names() would list both.
    static const QHash<QStringView, QChar> value = [] {
        QHash<QStringView, QChar> map;
        for (const Entry &e : kTable)
            map.insert(QStringView(e.name), QChar(e.codepoint));
        return map;
    }();
    return value;
}

} // namespace

QChar SymbolCatalog::glyph(QStringView name)
{
    // value() gives a default QChar, which is null, for a name that is not in the hash. contains()
    // and paint() take null as "unknown", so no row may use codepoint 0.
    return index().value(name);
}

QStringList SymbolCatalog::names()
{
    QStringList list;
    for (const Entry &e : kTable)
        list.append(QString::fromUtf16(e.name));
    return list;
}

QFont SymbolCatalog::font(qreal points)
{
    static QHash<int, QFont> cache;
    // A rounded integer makes a reliable key where a qreal would not: 12.5 becomes 1250, and
    // 12.501 finds the same font.
    const int key = qRound(points * 100);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    QFont f(Typography::symbolFamily());
    // Two scalings meet here: the em factor, then our points to Qt's. At 96 DPI a size of 10
    // becomes 12 and then 12 * 72 / 96 = 9.
    f.setPointSizeF(Typography::qtPointSize(points * kEmPerPoint));
    f.setStyleStrategy(QFont::PreferAntialias);
    cache.insert(key, f);
    return f;
}

qreal SymbolCatalog::boxSize(qreal points)
{
    return points * kEmPerPoint;
}

namespace {

// Outline width, in points per point of size, that makes the glyph look as heavy as text of that
// weight beside it.
qreal emboldening(QFont::Weight weight)
{
    // The factor is multiplied by the size in glyphImage(). The pen straddles the outline, so half
    // of the width shows outside it: DemiBold at 20 points gives 0.035 * 20 = 0.7, or 0.35 on each
    // side. A weight between two steps takes the heavier one.
    if (weight <= QFont::Normal)
        return 0;
    if (weight <= QFont::Medium)
        return 0.02;
    if (weight <= QFont::DemiBold)
        return 0.035;
    if (weight <= QFont::Bold)
        return 0.05;
    return 0.08;
}

// Glyph outlines, placed with the em box centred on the origin, kept per glyph and size.
const QPainterPath &glyphPath(QChar glyph, qreal points)
{
    // Weight and colour are not in the key, since the pen and brush add them later and all
    // variants share one outline.
    static QHash<QPair<ushort, int>, QPainterPath> cache;
    const QPair<ushort, int> key(glyph.unicode(), qRound(points * 100));
    auto it = cache.constFind(key);
    // The reference points into the hash, and a later insertion may move its entries. Callers must
    // use the path before they ask for another.
    if (it != cache.constEnd())
        return *it;
    const QFont f = SymbolCatalog::font(points);
    const QFontMetricsF metrics(f);
    const QString text(glyph);
    // addText() takes the left end of the baseline, and y grows downwards. With ascent 22 and
    // descent 2 the baseline lands at y = 10, so the box spans -12 to 12.
    QPainterPath path;
    // Centre the glyph's em box (ascent over descent) on the origin.
    path.addText(
        QPointF(-metrics.horizontalAdvance(text) / 2, (metrics.ascent() - metrics.descent()) / 2), f, text);
    return *cache.insert(key, path);
}

} // namespace

namespace {

// Holds whatever changes the pixels. Size and pixel ratio are stored as rounded integers (a ratio
// of 1.25 as 125), so equal keys compare and hash alike.
struct ImageKey {
    ushort glyph;
    int centipoints;
    int weight;
    QRgb color;
    int dpr100;
    bool operator==(const ImageKey &o) const
    {
        return glyph == o.glyph && centipoints == o.centipoints && weight == o.weight && color == o.color
            && dpr100 == o.dpr100;
    }
};

// Must cover the same fields as operator==. A field added to the key has to go into both, or
// different images could be taken for one another.
size_t qHash(const ImageKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.glyph, k.centipoints, k.weight, k.color, k.dpr100);
}

// The glyph rendered once per size, weight, colour and pixel ratio, so rows of a long list blit
// an image instead of filling an outline on every paint.
const QImage &glyphImage(QChar glyph, qreal points, QFont::Weight weight, const QColor &color, qreal dpr)
{
    static QHash<ImageKey, QImage> cache;
    const ImageKey key { glyph.unicode(), qRound(points * 100), int(weight), color.rgba(),
        qRound(dpr * 100) };
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    const qreal outline = emboldening(weight) * points;
    // The extra room is half the outline plus one point on each side, so neither the stroke nor
    // its smoothed edge is cut off. Bold at 20 points gives 24 + 1 + 2 = 27, which at a ratio of
    // 1.5 rounds up from 40.5 to 41 pixels.
    const qreal side = SymbolCatalog::boxSize(points) + outline + 2;
    const int pixels = int(std::ceil(side * dpr));
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    // Set before the painter starts, so that it draws in logical units. The fill is needed because
    // a new QImage holds undefined pixels.
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        // glyphPath() is centred on the origin, so the origin moves to the middle of the image,
        // measured in logical units.
        p.translate(pixels / dpr / 2, pixels / dpr / 2);
        // A pen of width 0 would still draw a hairline in Qt, so normal weight needs NoPen.
        p.setPen(
            outline > 0 ? QPen(color, outline, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
        p.setBrush(color);
        p.drawPath(glyphPath(glyph, points));
    }
    // Clearing comes before the insertion, so the returned reference stays good; references from
    // earlier calls do not survive it.
    if (cache.size() > 2048) // colours are few, but never let it grow without bound
        cache.clear();
    return *cache.insert(key, image);
}

} // namespace

void SymbolCatalog::paint(QPainter *painter, const QRectF &box, QStringView name, qreal points,
    const QColor &color, QFont::Weight weight)
{
    const QChar g = glyph(name);
    if (g.isNull()) {
        static QSet<QString> warned;
        if (!warned.contains(name.toString())) {
            warned.insert(name.toString());
            qWarning("Pellistrander: no symbol named \"%s\"", qPrintable(name.toString()));
        }
        return;
    }
    // A painter without an active device has no ratio to ask for, so 1 is assumed.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const QImage &image = glyphImage(g, points, weight, color, dpr);
    const QSizeF size = image.deviceIndependentSize();
    // Snapped to whole device pixels, so the cached image is copied, not resampled.
    const QPointF topLeft(std::round((box.center().x() - size.width() / 2) * dpr) / dpr,
        std::round((box.center().y() - size.height() / 2) * dpr) / dpr);
    painter->drawImage(topLeft, image);
}

} // namespace Pellistrander
