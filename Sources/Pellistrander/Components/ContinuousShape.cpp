#include "Components/ContinuousShape.h"

#include <algorithm>

namespace Pellistrander {

namespace {

// Control points of the continuous corner, in multiples of the corner radius, measured from the
// corner point along the two edges (the well-known approximation of the platform's corner curve).
constexpr qreal kReach = 1.52866483;
constexpr qreal kA = 1.08849323;
constexpr qreal kB = 0.86840689;
constexpr qreal kC = 0.63149399;
constexpr qreal kD = 0.07491100;
constexpr qreal kE = 0.37282392;
constexpr qreal kF = 0.16905899;

} // namespace

QPainterPath ContinuousShape::roundedRect(const QRectF &rect, qreal radius)
{
    QPainterPath path;
    if (rect.isEmpty())
        return path;
    const qreal half = std::min(rect.width(), rect.height()) / 2;
    radius = std::max<qreal>(0, radius);
    if (radius <= 0) {
        path.addRect(rect);
        return path;
    }
    if (radius * kReach > half) {
        const qreal r = std::min(radius, half);
        path.addRoundedRect(rect, r, r);
        return path;
    }

    const qreal l = rect.left(), t = rect.top(), r = rect.right(), b = rect.bottom();
    const qreal k = radius;
    path.moveTo(l + kReach * k, t);
    // top edge, top-right corner
    path.lineTo(r - kReach * k, t);
    path.cubicTo(r - kA * k, t, r - kB * k, t, r - kC * k, t + kD * k);
    path.cubicTo(r - kE * k, t + kF * k, r - kF * k, t + kE * k, r - kD * k, t + kC * k);
    path.cubicTo(r, t + kB * k, r, t + kA * k, r, t + kReach * k);
    // right edge, bottom-right corner
    path.lineTo(r, b - kReach * k);
    path.cubicTo(r, b - kA * k, r, b - kB * k, r - kD * k, b - kC * k);
    path.cubicTo(r - kF * k, b - kE * k, r - kE * k, b - kF * k, r - kC * k, b - kD * k);
    path.cubicTo(r - kB * k, b, r - kA * k, b, r - kReach * k, b);
    // bottom edge, bottom-left corner
    path.lineTo(l + kReach * k, b);
    path.cubicTo(l + kA * k, b, l + kB * k, b, l + kC * k, b - kD * k);
    path.cubicTo(l + kE * k, b - kF * k, l + kF * k, b - kE * k, l + kD * k, b - kC * k);
    path.cubicTo(l, b - kB * k, l, b - kA * k, l, b - kReach * k);
    // left edge, top-left corner
    path.lineTo(l, t + kReach * k);
    path.cubicTo(l, t + kA * k, l, t + kB * k, l + kD * k, t + kC * k);
    path.cubicTo(l + kF * k, t + kE * k, l + kE * k, t + kF * k, l + kC * k, t + kD * k);
    path.cubicTo(l + kB * k, t, l + kA * k, t, l + kReach * k, t);
    path.closeSubpath();
    return path;
}

QPainterPath ContinuousShape::capsule(const QRectF &rect)
{
    return roundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

} // namespace Pellistrander
