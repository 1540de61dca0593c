/*
 * Picks the next holder of the keyboard focus when its control is disabled or hidden.
 * handOverGone() tries the registered successor, then the nearest stop in the scope, then the
 * parking widget; a successor that is not ready yet is watched until it is. Scopes, pass-through
 * marks and successor links are kept on the widgets themselves, as dynamic properties and child
 * objects, so they go with the widget and no table has to be kept in step.
 */
#include "Components/FocusSuccession.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <limits>

namespace Pellistrander {

namespace {

constexpr char kScopeProperty[] = "focusSuccessionScope";
constexpr char kPassThroughProperty[] = "focusPassThrough";
// Neither helper class below declares Q_OBJECT, so a typed findChild() cannot tell them from other
// QObjects. The object name does, so no other direct child of a control may carry one of these
// names.
constexpr char kLinkName[] = "focusSuccessor";
constexpr char kPendingName[] = "pendingFocusSuccessor";

// The successor of a control, owned by the control, so it goes with it.
class SuccessorLink : public QObject {
public:
    SuccessorLink(QWidget *control, QWidget *next)
        : QObject(control)
        , successor(next)
    {
        setObjectName(QLatin1String(kLinkName));
    }
    QPointer<QWidget> successor;
};

// A successor that cannot take the focus yet (shown or enabled only when the work it stands for
// ends): it takes the focus as soon as it can, unless the focus has moved on meanwhile.
class PendingSuccession : public QObject {
public:
    PendingSuccession(QWidget *successor, QWidget *placed)
        : QObject(successor)
        , m_successor(successor)
        , m_placed(placed)
    {
        setObjectName(QLatin1String(kPendingName));
        // Only the newest wait counts. The search also finds this object, already named above,
        // hence the test against it.
        for (auto *earlier : successor->findChildren<PendingSuccession *>(
                 QLatin1String(kPendingName), Qt::FindDirectChildrenOnly))
            if (earlier != this)
                earlier->deleteLater();
        successor->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_successor
            || (event->type() != QEvent::EnabledChange && event->type() != QEvent::Show))
            return false;
        // The window's own focus widget is compared, not the application's, so the wait also holds
        // while the window is inactive. A deleted or abandoned waiting place ends it; a successor
        // that is enabled but still hidden keeps it going.
        if (!m_placed || m_placed->window()->focusWidget() != m_placed) {
            deleteLater();
        } else if (FocusSuccession::takesFocus(m_successor)) {
            m_successor->setFocus(Qt::OtherFocusReason);
            deleteLater();
        }
        return false;
    }

private:
    QWidget *m_successor;
    QPointer<QWidget> m_placed;
};

// Walks from the control up to, but not including, the scope, so a link set on a container covers
// the controls inside it and the innermost link wins. A link whose successor was deleted is passed
// over. The result may be unable to take the focus yet; the caller checks.
QWidget *registeredSuccessor(QWidget *gone, const QWidget *scope)
{
    for (QWidget *w = gone; w && w != scope; w = w->parentWidget()) {
        const auto *link
            = w->findChild<SuccessorLink *>(QLatin1String(kLinkName), Qt::FindDirectChildrenOnly);
        if (link && link->successor)
            return link->successor;
    }
    return nullptr;
}

QRect rectIn(const QWidget *widget, const QRect &rect, const QWidget *scope)
{
    // mapTo() needs `scope` to be the widget itself or one of its ancestors.
    return QRect(widget->mapTo(scope, rect.topLeft()), rect.size());
}

QRect viewOf(const QWidget *scope)
{
    if (const auto *area = qobject_cast<const QAbstractScrollArea *>(scope))
        return rectIn(area->viewport(), area->viewport()->rect(), scope);
    for (const auto *area : scope->findChildren<const QAbstractScrollArea *>(Qt::FindDirectChildrenOnly))
        return rectIn(area->viewport(), area->viewport()->rect(), scope);
    return scope->rect();
}

// Squared distance between the nearest edges, 0 when the rectangles overlap. With `a` covering 0
// to 9 both ways and `b` starting at (12, 13), dx is 3 and dy is 4, which gives 25. Squares are
// taken in 64 bits so large coordinates do not overflow.
qint64 gapBetween(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max({ 0, a.left() - b.right(), b.left() - a.right() });
    const qint64 dy = std::max({ 0, a.top() - b.bottom(), b.top() - a.bottom() });
    return dx * dx + dy * dy;
}

QWidget *nearestStop(const QWidget *scope, const QWidget *gone, const QRect &from)
{
    const QRect view = viewOf(scope);
    QWidget *best = nullptr;
    bool bestInView = false;
    qint64 bestGap = std::numeric_limits<qint64>::max();
    const QList<QWidget *> widgets = scope->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // findChildren() also returns the contents of child windows such as dialogs, which cannot
        // be mapped into the scope. `gone` is left out by name because moveToNearest() passes an
        // anchor that may still be able to take the focus.
        if (w == gone || !FocusSuccession::takesFocus(w) || FocusSuccession::isPassThrough(w)
            || w->window() != scope->window())
            continue;
        const QRect r = rectIn(w, w->rect(), scope);
        const bool inView = r.intersects(view);
        const qint64 gap = gapBetween(r, from);
        // Being in view, even partly, outranks distance: a visible stop 300 points away beats a
        // scrolled-out one 10 points away. On equal gaps the first one found stays.
        if (!best || (inView && !bestInView) || (inView == bestInView && gap < bestGap)) {
            best = w;
            bestInView = inView;
            bestGap = gap;
        }
    }
    return best;
}

} // namespace

void FocusSuccession::setScope(QWidget *scope)
{
    scope->setProperty(kScopeProperty, true);
}

QWidget *FocusSuccession::scopeOf(const QWidget *widget)
{
    QWidget *outermost = nullptr;
    // The nearest marked widget wins, starting with `widget` itself. The window is not considered,
    // even if marked; without a mark the outermost widget below it serves, and a window or null
    // gives null.
    for (QWidget *w = const_cast<QWidget *>(widget); w && !w->isWindow(); w = w->parentWidget()) {
        if (w->property(kScopeProperty).toBool())
            return w;
        outermost = w;
    }
    return outermost;
}

void FocusSuccession::setSuccessor(QWidget *control, QWidget *successor)
{
    // Keeps one link per control. A null successor leaves an empty link, which the lookup ignores.
    delete control->findChild<SuccessorLink *>(QLatin1String(kLinkName), Qt::FindDirectChildrenOnly);
    new SuccessorLink(control, successor);
}

void FocusSuccession::setPassThrough(QWidget *widget)
{
    widget->setProperty(kPassThroughProperty, true);
}

bool FocusSuccession::isPassThrough(const QWidget *widget)
{
    return widget->property(kPassThroughProperty).toBool();
}

bool FocusSuccession::takesFocus(const QWidget *widget)
{
    return widget && (widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisible()
        && !widget->focusProxy();
}

bool FocusSuccession::handOverGone(QWidget *scope, QWidget *parking)
{
    if (!scope || !scope->isVisible())
        return false;
    // The window's own focus: the window may be behind an alert while its control goes.
    QWidget *gone = scope->window()->focusWidget();
    if (!gone || !scope->isAncestorOf(gone) || (gone->isEnabled() && gone->isVisible()))
        return false;
    QWidget *successor = registeredSuccessor(gone, scope);
    if (takesFocus(successor)) {
        successor->setFocus(Qt::OtherFocusReason);
        return true;
    }
    QWidget *placed = nearestStop(scope, gone, rectIn(gone, gone->rect(), scope));
    if (!placed)
        placed = parking;
    if (!placed)
        return false;
    placed->setFocus(Qt::OtherFocusReason);
    // Made after the focus has been placed, since the wait is dropped at the successor's next show
    // or enable event if the focus is not on `placed`.
    if (successor)
        new PendingSuccession(successor, placed);
    return true;
}

bool FocusSuccession::moveToNearest(QWidget *anchor, const QRect &rect)
{
    QWidget *scope = scopeOf(anchor);
    if (!scope || !scope->isVisible())
        return false;
    QWidget *nearest = nearestStop(scope, anchor, rectIn(anchor, rect, scope));
    if (!nearest)
        return false;
    nearest->setFocus(Qt::OtherFocusReason);
    return true;
}

} // namespace Pellistrander
