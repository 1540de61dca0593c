/*
 * Fills its whole fixed rect with the border colour, which is resolved at each paint instead of
 * being stored, and lets mouse events through.
 */
#include "Screens/Overview/OverviewStepDivider.h"

#include "Theme/Theme.h"

#include <QPainter>

namespace Pellistrander {

OverviewStepDivider::OverviewStepDivider(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stepDivider"));
    setFixedSize(1, kHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OverviewStepDivider::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Theme::border().resolved(this));
}

} // namespace Pellistrander
