/*
 * Draws a focus ring around a control as a sibling widget, because a child could not paint outside
 * the control's edge. A tracker filters the control's focus events and calls show(), which creates
 * the ring when first needed and switches it on or off. From then on the ring filters the
 * control's events itself and follows its position, visibility, stacking and parent.
 */
#include "Components/FocusRing.h"

#include "Components/ContinuousShape.h"
#include "Theme/Theme.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>

namespace Pellistrander {

namespace {

// Shows and hides the ring of a control from its focus events.
class FocusRingTracker : public QObject {
public:
    FocusRingTracker(QWidget *control, qreal cornerRadius)
        : QObject(control)
        , m_control(control)
        , m_cornerRadius(cornerRadius)
    {
        control->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_control) {
            if (event->type() == QEvent::FocusIn)
                FocusRing::show(m_control, m_ring,
                    FocusRing::showsRing(static_cast<QFocusEvent *>(event)->reason()), m_cornerRadius);
            else if (event->type() == QEvent::FocusOut)
                FocusRing::show(m_control, m_ring, false, m_cornerRadius);
        }
        return false;
    }

private:
    QWidget *m_control;
    qreal m_cornerRadius;
    QPointer<FocusRing> m_ring;
};

} // namespace

bool FocusRing::showsRing(Qt::FocusReason reason)
{
    // Tab, shortcuts and focus set from code all show the ring; a mouse click does not.
    return reason != Qt::MouseFocusReason;
}

void FocusRing::show(QWidget *control, QPointer<FocusRing> &ring, bool shown, qreal cornerRadius)
{
    // The ring needs the control's parent to live in, so a control without one gets no ring.
    if (shown && !ring && control->parentWidget())
        ring = new FocusRing(control, cornerRadius);
    if (!ring)
        return;
    ring->setCornerRadius(cornerRadius);
    ring->setActive(shown);
}

void FocusRing::attach(QWidget *control, qreal cornerRadius)
{
    // The tracker is owned by the control and dies with it. Attach once per control, since each
    // call adds another tracker with its own ring.
    new FocusRingTracker(control, cornerRadius);
}

FocusRing::FocusRing(QWidget *control, qreal cornerRadius)
    : QFocusFrame(control->parentWidget())
    , m_control(control)
    , m_cornerRadius(cornerRadius)
{
    setObjectName(QStringLiteral("focusRing"));
    hide();
    control->installEventFilter(this);
    // The ring belongs to the control's parent, so it would outlive the control without this. Any
    // QPointer to it then becomes null.
    connect(control, &QObject::destroyed, this, [this] { delete this; });
}

void FocusRing::setCornerRadius(qreal cornerRadius)
{
    m_cornerRadius = cornerRadius;
    update();
}

void FocusRing::setActive(bool active)
{
    m_active = active;
    follow();
}

void FocusRing::follow()
{
    // The geometry below is in the parent's coordinates, so it holds only while ring and control
    // share a parent.
    if (!m_control || m_control->parentWidget() != parentWidget()) {
        hide();
        return;
    }
    setGeometry(m_control->geometry().adjusted(-kOutset, -kOutset, kOutset, kOutset));
    const bool shown = m_active && m_control->isVisible();
    if (shown)
        raise();
    setVisible(shown);
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::ParentChange:
            setParent(m_control->parentWidget());
            // setParent() hides a widget, so the ring has to be placed and shown again.
            follow();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        // A control raised among its siblings would cover the ring; follow() lifts a shown ring
        // back on top.
        case QEvent::ZOrderChange:
            follow();
            break;
        default:
            break;
        }
    }
    // The ring only watches: returning false lets the control receive its events as usual.
    return false;
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Theme::accent().resolved(this), kWidth));
    painter.setBrush(Qt::NoBrush);
    // The pen is centred on the line, so the line runs kGap + kWidth / 2 outside the control's edge.
    const qreal line = kGap + kWidth / 2;
    // The widget extends kOutset beyond the control, so this inset leaves the line exactly `line`
    // outside the edge. The radius grows by the same amount, which keeps the gap even round the
    // corners.
    const qreal inset = kOutset - line;
    painter.drawPath(ContinuousShape::roundedRect(
        QRectF(rect()).adjusted(inset, inset, -inset, -inset), m_cornerRadius + line));
}

} // namespace Pellistrander
