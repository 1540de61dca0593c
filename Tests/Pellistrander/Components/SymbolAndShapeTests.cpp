/*
 * Checks the symbol catalogue and the smoothed shapes mostly by what they draw. The drawing tests
 * go through two helpers: one paints a symbol in black on a transparent 64 by 64 image, the other
 * finds the box of its visible pixels, so size, centring and emptiness are read from the ink. The
 * lookup tests compare the catalogue with the icon font on one side and with a list of names on
 * the other. The shape tests probe painter paths with single points, with Qt's circular corners as
 * the yardstick.
 */
#include "Components/ContinuousShape.h"
#include "Theme/SymbolCatalog.h"

#include <QImage>
#include <QPainter>
#include <QRawFont>
#include <QSet>
#include <gtest/gtest.h>

using namespace Pellistrander;

namespace {

// Bounding box of the pixels a painting touched.
QRect inkBounds(const QImage &image)
{
    // Starts null, and uniting a null rectangle with another gives the other, so the first inked
    // pixel sets the box. With no ink it stays null and isEmpty() is true. The alpha limit of 40
    // out of 255 leaves out the faint fringe of antialiasing.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40)
                box |= QRect(x, y, 1, 1);
    return box;
}

QImage paintSymbol(const QString &name, qreal points)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents; without the fill, leftover memory could count as ink.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SymbolCatalog::paint(&painter, QRectF(0, 0, 64, 64), name, points, Qt::black);
    return image;
}

} // namespace

TEST(SymbolCatalog, EveryNameMapsToAGlyphTheIconFontHas)
{
    // QRawFont stands for one physical font, without the fallback fonts that text drawn through
    // QFont may borrow a glyph from.
    const QRawFont raw = QRawFont::fromFont(SymbolCatalog::font(14));
    ASSERT_TRUE(raw.isValid());
    const QStringList names = SymbolCatalog::names();
    // The set drops repeats, so the sizes differ as soon as one name occurs twice.
    EXPECT_EQ(names.size(), QSet<QString>(names.begin(), names.end()).size()) << "a name is listed twice";
    for (const QString &name : names)
        EXPECT_TRUE(raw.supportsCharacter(SymbolCatalog::glyph(name))) << name.toStdString();
}

TEST(SymbolCatalog, KnowsEverySymbolTheScreensName)
{
    // Kept by hand: a name that a screen starts to use is covered here once it is added to the
    // list.
    const char *used[] = {
        "app.dashed",
        "app.fill",
        "archivebox",
        "archivebox.fill",
        "arrow.clockwise",
        "arrow.down.to.line",
        "arrow.down.to.line.circle",
        "arrow.right",
        "arrow.uturn.backward",
        "arrow.uturn.backward.circle",
        "checkmark",
        "checkmark.circle.fill",
        "checkmark.seal",
        "checkmark.seal.fill",
        "checkmark.shield.fill",
        "chevron.down",
        "chevron.left",
        "chevron.right",
        "chevron.up",
        "circle",
        "circle.dashed",
        "circle.hexagongrid",
        "clock",
        "clock.arrow.circlepath",
        "doc.fill",
        "doc.on.doc",
        "doc.on.doc.fill",
        "doc.text.magnifyingglass",
        "exclamationmark.triangle.fill",
        "eye.fill",
        "folder",
        "folder.badge.plus",
        "folder.fill",
        "gearshape",
        "globe",
        "hand.raised.fill",
        "info.circle",
        "info.circle.fill",
        "internaldrive",
        "line.3.horizontal.decrease.circle",
        "lock.fill",
        "lock.open",
        "lock.open.fill",
        "lock.shield",
        "macwindow",
        "magnifyingglass",
        "minus",
        "minus.circle",
        "network",
        "play.fill",
        "plus",
        "power",
        "questionmark",
        "questionmark.circle.fill",
        "shield.lefthalf.filled",
        "shippingbox",
        "slider.horizontal.3",
        "sparkles",
        "square.grid.2x2",
        "square.on.square",
        "square.stack.3d.up",
        "square.stack.3d.up.fill",
        "terminal",
        "tray.full.fill",
        "xmark",
        "xmark.circle.fill",
        "xmark.octagon.fill",
    };
    for (const char *name : used)
        EXPECT_TRUE(SymbolCatalog::contains(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(SymbolCatalog::contains(u"no.such.symbol"));
    EXPECT_TRUE(SymbolCatalog::glyph(u"").isNull());
}

TEST(SymbolCatalog, ASymbolIsAboutAsTallAsItsTextSizeAndCentred)
{
    for (qreal points : { 10.0, 14.0, 25.0 }) {
        const QRect ink = inkBounds(paintSymbol(QStringLiteral("checkmark.circle.fill"), points));
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_NEAR(ink.height(), points, 2.0) << points;
        // QRect::center() rounds down for an even size. A symbol 14 high in the middle of the
        // image covers rows 25 to 38 and reports 31, not 31.5, which the tolerance allows for.
        EXPECT_NEAR(ink.center().x(), 32, 1.5) << points;
        EXPECT_NEAR(ink.center().y(), 32, 1.5) << points;
    }
}

TEST(SymbolCatalog, TheApplicationSymbolIsNoPlainFilledSquare)
{
    // An application reads as a grid of tiles; a filled square covers nearly its whole bounding box.
    const QImage image = paintSymbol(QStringLiteral("app.fill"), 40);
    const QRect box = inkBounds(image);
    ASSERT_FALSE(box.isEmpty());
    // Uses the same alpha limit as inkBounds, so the count and the box agree on what ink is. In a
    // box of 40 by 40, 1100 inked pixels give a coverage of 0.69.
    int inked = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            inked += qAlpha(image.pixel(x, y)) > 40 ? 1 : 0;
    const double coverage = double(inked) / (box.width() * box.height());
    EXPECT_LT(coverage, 0.75) << coverage;
    // The middle of the box sits on a tile, the gaps between the tiles are empty.
    EXPECT_GT(qAlpha(image.pixel(box.center())), 200);
    // With a tile in the middle, the first gap lies about a third of the way across: a box 36 wide
    // starting at 14 gives column 26, and columns 24 to 28 are searched. One empty column will do,
    // as the gap need not fall exactly on the computed one.
    const int gapX = box.left() + box.width() / 3;
    int emptyInGap = 0;
    for (int x = gapX - 2; x <= gapX + 2; ++x)
        emptyInGap += qAlpha(image.pixel(x, box.center().y())) < 40 ? 1 : 0;
    EXPECT_GT(emptyInGap, 0);
}

TEST(SymbolCatalog, AnUnknownNameDrawsNothing)
{
    EXPECT_TRUE(inkBounds(paintSymbol(QStringLiteral("no.such.symbol"), 14)).isEmpty());
}

TEST(ContinuousShape, CornersBlendIntoTheEdgesMoreGentlyThanArcs)
{
    const QRectF rect(0, 0, 200, 100);
    const QPainterPath smooth = ContinuousShape::roundedRect(rect, 20);
    QPainterPath arcs;
    arcs.addRoundedRect(rect, 20, 20);
    EXPECT_EQ(smooth.boundingRect(), rect);
    // The smoothed corner starts further along the edge, so a point just inside the arc's corner
    // lies outside the smoothed shape…
    EXPECT_TRUE(arcs.contains(QPointF(16.2, 0.5)));
    // The arc's centre is (20, 20), so this point is about 19.87 away from it, just within the
    // radius of 20.
    EXPECT_FALSE(smooth.contains(QPointF(16.2, 0.5)));
    // …while it still fills the straight part of every edge and the centre.
    EXPECT_TRUE(smooth.contains(QPointF(100, 0.5)));
    EXPECT_TRUE(smooth.contains(QPointF(199.5, 50)));
    EXPECT_TRUE(smooth.contains(rect.center()));
}

TEST(ContinuousShape, ShortSidesFallBackToACapsule)
{
    const QRectF tag(0, 0, 80, 20);
    const QPainterPath capsule = ContinuousShape::capsule(tag);
    EXPECT_EQ(capsule.boundingRect(), tag);
    EXPECT_TRUE(capsule.contains(QPointF(10, 10)));
    // The ends have a radius of half the height, 10. From the centre (10, 10) the point (1, 1) is
    // about 12.7 away and so outside.
    EXPECT_FALSE(capsule.contains(QPointF(1, 1)));
    // A radius of 0 leaves square corners, so even a point half a unit from the corner is inside;
    // a null rectangle gives an empty path.
    EXPECT_TRUE(ContinuousShape::roundedRect(tag, 0).contains(QPointF(0.5, 0.5)));
    EXPECT_TRUE(ContinuousShape::roundedRect(QRectF(), 5).isEmpty());
}
