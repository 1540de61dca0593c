/*
 * Draws a blurred shadow for another widget from a separate one. follow() sizes this widget to the
 * hero plus the margins of reach(), and paintEvent() insets the shape by those same margins, so
 * the two must agree.
 */
#include "Screens/OverviewHeroShadow.h"

#include "Components/ShadowPainter.h"
#include "Theme.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

OverviewHeroShadow::OverviewHeroShadow(QWidget *hero, qreal cornerRadius, QWidget *parent)
    : QWidget(parent)
    , m_hero(hero)
    , m_cornerRadius(cornerRadius)
{
    setObjectName(QStringLiteral("heroShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

QMargins OverviewHeroShadow::reach() const
{
    const QMarginsF r = ShadowPainter::reach(kBlur, QPointF(0, kOffsetY));
    // Rounded up, since a fractional reach cut down would clip the shadow's edge.
    return QMargins(int(std::ceil(r.left())), int(std::ceil(r.top())), int(std::ceil(r.right())),
        int(std::ceil(r.bottom())));
}

void OverviewHeroShadow::follow()
{
    if (!m_hero || m_restacking)
        return;
    setGeometry(m_hero->geometry().marginsAdded(reach()));
    // Asked relative to the parent, so a hero in a window not yet shown still counts as visible.
    const bool shown = m_hero->isVisibleTo(parentWidget());
    if (shown != isVisibleTo(parentWidget()))
        setVisible(shown);
    // Restacking sends the hero a z-order change, which would bring us back here.
    m_restacking = true;
    stackUnder(m_hero);
    m_restacking = false;
}

void OverviewHeroShadow::paintEvent(QPaintEvent *)
{
    if (!m_hero)
        return;
    QPainter painter(this);
    const QMargins m = reach();
    // In local coordinates the hero starts at the margins: a left margin of 10 puts it at x = 10.
    const QRectF shape(m.left(), m.top(), m_hero->width(), m_hero->height());
    ShadowPainter::paint(&painter, shape, m_cornerRadius, Theme::shadow().resolved(m_hero.data()), kBlur,
        QPointF(0, kOffsetY));
}

} // namespace Pellistrander
