/*
 * Keeps a click-through widget behind its owner and paints the owner's shadow into it. follow
 * copies the owner's geometry, enlarged by reach, and paintEvent uses the same reach to find the
 * owner's rectangle inside the widget, so the two must agree. follow has to run again after the
 * owner's events that followsAfter accepts.
 */
#include "Components/SiblingShadow.h"

#include "Components/ShadowPainter.h"
#include "Theme/Theme.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

SiblingShadow::SiblingShadow(QWidget *owner, qreal cornerRadius, qreal blur, qreal offsetY, QWidget *parent)
    : QWidget(parent)
    , m_owner(owner)
    , m_cornerRadius(cornerRadius)
    , m_blur(blur)
    , m_offsetY(offsetY)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

bool SiblingShadow::followsAfter(QEvent::Type type)
{
    switch (type) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    // Hiding or showing before the window is shown sends only these.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ParentChange:
    case QEvent::ZOrderChange:
        return true;
    default:
        return false;
    }
}

QMargins SiblingShadow::reach() const
{
    const QMarginsF r = ShadowPainter::reach(m_blur, QPointF(0, m_offsetY));
    return QMargins(int(std::ceil(r.left())), int(std::ceil(r.top())), int(std::ceil(r.right())),
        int(std::ceil(r.bottom())));
}

void SiblingShadow::follow()
{
    // The owner pointer turns null when the owner is deleted, which this widget may outlive.
    if (!m_owner || m_restacking)
        return;
    // Both geometries are in parent coordinates, so the two widgets must share a parent. Blur 10
    // and offset 4 turn an owner at (100, 100) sized 200 x 50 into a shadow at (85, 89) sized 230
    // x 80.
    setGeometry(m_owner->geometry().marginsAdded(reach()));
    const bool shown = m_owner->isVisibleTo(parentWidget());
    if (shown != isVisibleTo(parentWidget()))
        setVisible(shown);
    // Restacking sends the owner a z-order change, which would bring us back here.
    m_restacking = true;
    stackUnder(m_owner);
    m_restacking = false;
}

void SiblingShadow::paintEvent(QPaintEvent *)
{
    if (!m_owner)
        return;
    QPainter painter(this);
    const QMargins m = reach();
    const QRectF shape(m.left(), m.top(), m_owner->width(), m_owner->height());
    ShadowPainter::paint(&painter, shape, m_cornerRadius, Theme::shadow().resolved(m_owner.data()), m_blur,
        QPointF(0, m_offsetY));
}

} // namespace Pellistrander
