/*
 * A widget and a static painter share one fill routine, so rules in layouts and rules in
 * delegate-painted lists look alike.
 */
#include "Components/DividerLine.h"

#include "Theme/Theme.h"

#include <QPainter>

namespace Pellistrander {

DividerLine::DividerLine(QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void DividerLine::paint(QPainter *painter, const QRectF &line, bool dark)
{
    // The height of `line` is ignored; just its top, left and width count.
    painter->fillRect(QRectF(line.left(), line.top(), line.width(), 1), Theme::border().resolved(dark));
}

void DividerLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), Theme::isDark(this));
}

} // namespace Pellistrander
