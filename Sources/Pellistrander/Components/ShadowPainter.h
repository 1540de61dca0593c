#pragma once

#include <QColor>
#include <QMarginsF>
#include <QPointF>
#include <QRectF>

class QPainter;

namespace Pellistrander {

// Soft drop shadows of continuous rounded rectangles. The blurred corner is rendered once per
// radius, blur, colour and pixel ratio and then drawn as nine stretched slices, so painting a
// shadow costs a few image blits, never a blur.
class ShadowPainter {
public:
    ShadowPainter() = delete;

    static void paint(QPainter *painter, const QRectF &shape, qreal cornerRadius, const QColor &color,
        qreal blurRadius, const QPointF &offset);

    // How far the shadow reaches beyond each edge of the shape.
    static QMarginsF reach(qreal blurRadius, const QPointF &offset);
};

} // namespace Pellistrander
