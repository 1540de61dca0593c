#pragma once

#include <QPainterPath>
#include <QRectF>

namespace Pellistrander {

// Rounded rectangles with continuous ("smoothed") corners: the curvature rises gradually from the
// straight edge instead of jumping to a circular arc, so each corner reaches about 1.53 × radius
// into its edges. When a side is too short for that, the corners fall back to circular arcs (a
// capsule stays a capsule).
class ContinuousShape {
public:
    ContinuousShape() = delete;

    static QPainterPath roundedRect(const QRectF &rect, qreal radius);
    static QPainterPath capsule(const QRectF &rect);
};

} // namespace Pellistrander
