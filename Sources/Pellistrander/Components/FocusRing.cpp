#include "Components/FocusRing.h"

#include "Components/ContinuousShape.h"
#include "Theme/Theme.h"

#include <QPainter>

namespace Pellistrander {

bool FocusRing::isKeyboardReason(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
        || reason == Qt::ShortcutFocusReason;
}

void FocusRing::paint(QPainter *painter, const QRectF &shape, qreal cornerRadius, const QWidget *widget)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor color = Theme::accentBright().resolved(widget);
    color.setAlphaF(0.75);
    painter->setPen(QPen(color, 2.0));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(
        ContinuousShape::roundedRect(shape.adjusted(1, 1, -1, -1), std::max<qreal>(0, cornerRadius - 1)));
    painter->restore();
}

} // namespace Pellistrander
