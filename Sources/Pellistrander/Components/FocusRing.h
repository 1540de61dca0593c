#pragma once

#include <QRectF>
#include <Qt>

class QPainter;
class QWidget;

namespace Pellistrander {

// The keyboard focus mark of the custom-painted controls. It is shown only when focus came from
// the keyboard, as desktop platforms do, so a click does not leave a ring behind.
class FocusRing {
public:
    FocusRing() = delete;

    static bool isKeyboardReason(Qt::FocusReason reason);
    // Draws the ring just inside `shape`'s edge (a widget cannot draw outside itself).
    static void paint(QPainter *painter, const QRectF &shape, qreal cornerRadius, const QWidget *widget);
};

} // namespace Pellistrander
