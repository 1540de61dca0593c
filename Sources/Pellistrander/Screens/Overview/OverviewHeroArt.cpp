/*
 * Draws the hero's decoration from theme colours, working only from the frame, painter and dark
 * flag passed in, so the static paint can run on another widget's painter. The badge is measured
 * and drawn with one font and one text, and its rect is worked out apart from the painting, so
 * callers can ask where it lands. The order of painting is the stacking: rings first, then the
 * tilted tile, then the badge on top.
 */
#include "Screens/Overview/OverviewHeroArt.h"

#include "Components/ContinuousShape.h"
#include "Components/ShadowPainter.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QPainter>

namespace Pellistrander {

namespace {

constexpr qreal kTilt = -7; // degrees; Qt turns positive angles clockwise
constexpr qreal kTileSide = 104;
constexpr qreal kTileRadius = 30;
constexpr qreal kSparklesPoints = 41;
constexpr qreal kBadgeSymbolPoints = 10;
constexpr qreal kBadgeTextPoints = 10.5;
constexpr qreal kBadgeSpacing = 5;
constexpr qreal kBadgePaddingH = 10;
constexpr qreal kBadgePaddingV = 6;
// Moves the badge left of the art's centre: in a 214-point-wide frame starting at 0 its middle
// lies at 107 - 40 = 67.
constexpr qreal kBadgeShift = -40;

QFont badgeFont()
{
    return Typography::font(kBadgeTextPoints, QFont::DemiBold);
}

// Multiplies the opacity into the colour's own alpha rather than replacing it, so a colour that is
// already half transparent, taken at 0.28, ends at 0.14.
QColor at(const AdaptiveColor &color, bool dark, qreal opacity)
{
    QColor c = color.resolved(dark);
    c.setAlphaF(c.alphaF() * opacity);
    return c;
}

} // namespace

const QString &OverviewHeroArt::badgeText()
{
    static const QString text = QStringLiteral("Возврат из Корзины");
    return text;
}

OverviewHeroArt::OverviewHeroArt(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(badgeText());
}

// The width follows the measured text, so another wording or font resizes the capsule. The taller
// of symbol and text sets the height, and the bottom edge rests on the frame's bottom.
QRectF OverviewHeroArt::badgeRect(const QRectF &frame)
{
    const QFontMetricsF fm(badgeFont());
    const qreal box = SymbolCatalog::boxSize(kBadgeSymbolPoints);
    const qreal width = box + kBadgeSpacing + fm.horizontalAdvance(badgeText()) + 2 * kBadgePaddingH;
    const qreal height = std::max(box, fm.height()) + 2 * kBadgePaddingV;
    return QRectF(frame.center().x() - width / 2 + kBadgeShift, frame.bottom() - height, width, height);
}

void OverviewHeroArt::paint(QPainter *painter, const QRectF &frame, bool dark)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QPointF centre = frame.center();
    auto square
        = [&](qreal side) { return QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side); };

    painter->setPen(Qt::NoPen);
    painter->setBrush(at(Theme::accent(), dark, 0.11));
    painter->drawEllipse(square(172));

    QPen dashed(at(Theme::accent(), dark, 0.28), 1.0);
    dashed.setDashPattern({ 4, 7 }); // in line widths, which are 1 point here
    painter->setPen(dashed);
    painter->setBrush(Qt::NoBrush);
    // Half a point is taken off each side so the one-point stroke stays within the 198-point
    // circle. In a 192-point-high frame that circle still reaches 3 points past the top and the
    // bottom.
    painter->drawEllipse(square(198).adjusted(0.5, 0.5, -0.5, -0.5));

    // The tilted tile and its symbol, turned about the art's centre.
    painter->save();
    // From here to the inner restore the origin is the art's centre, which is why the tile and its
    // symbol are placed around zero. The badge needs the outer coordinates back.
    painter->translate(centre);
    painter->rotate(kTilt);
    const QRectF tile(-kTileSide / 2, -kTileSide / 2, kTileSide, kTileSide);
    // The shadow falls straight down on screen, so its offset is turned back against the tilt.
    const QTransform untilt = QTransform().rotate(-kTilt);
    // Turned by +7 degrees, (0, 10) becomes about (-1.2, 9.9) in the tile's coordinates, and the
    // painter's -7 turns it back to (0, 10).
    ShadowPainter::paint(
        painter, tile, kTileRadius, at(Theme::accent(), dark, 0.26), 18, untilt.map(QPointF(0, 10)));
    QLinearGradient fill(tile.topLeft(), tile.bottomRight());
    fill.setColorAt(0, Theme::accentBright().resolved(dark));
    fill.setColorAt(1, Theme::accentStrong().resolved(dark));
    painter->setPen(Qt::NoPen);
    painter->fillPath(ContinuousShape::roundedRect(tile, kTileRadius), fill);
    const qreal symbolBox = SymbolCatalog::boxSize(kSparklesPoints);
    SymbolCatalog::paint(painter, QRectF(-symbolBox / 2, -symbolBox / 2, symbolBox, symbolBox),
        QStringLiteral("sparkles"), kSparklesPoints, Qt::white, QFont::Medium);
    painter->restore();

    // The badge.
    const QRectF badge = badgeRect(frame);
    ShadowPainter::paint(
        painter, badge, badge.height() / 2, Theme::shadow().resolved(dark), 7, QPointF(0, 3));
    painter->fillPath(ContinuousShape::capsule(badge), Theme::surface().resolved(dark));
    painter->setPen(QPen(Theme::border().resolved(dark), 1.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(ContinuousShape::capsule(badge.adjusted(0.5, 0.5, -0.5, -0.5)));
    const QColor accent = Theme::accent().resolved(dark);
    const qreal box = SymbolCatalog::boxSize(kBadgeSymbolPoints);
    qreal x = badge.left() + kBadgePaddingH;
    SymbolCatalog::paint(painter, QRectF(x, badge.center().y() - box / 2, box, box),
        QStringLiteral("arrow.uturn.backward"), kBadgeSymbolPoints, accent, QFont::Bold);
    x += box + kBadgeSpacing;
    painter->setFont(badgeFont());
    painter->setPen(accent);
    // The text rect runs to the capsule's edge, leaving the right padding as slack past the
    // measured advance.
    painter->drawText(QRectF(x, badge.top(), badge.right() - x, badge.height()),
        Qt::AlignLeft | Qt::AlignVCenter, badgeText());
    painter->restore();
}

} // namespace Pellistrander
