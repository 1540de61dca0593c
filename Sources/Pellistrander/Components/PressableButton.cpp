/*
 * Sends mouse clicks and key presses down one path, the clicked signal, whose handler runs the
 * stored action, and shows or hides the focus ring depending on why the focus arrived.
 */
#include "Components/PressableButton.h"

#include "Components/FocusRing.h"

#include <QKeyEvent>

namespace Pellistrander {

PressableButton::PressableButton(std::function<void()> action, QWidget *parent)
    : QAbstractButton(parent)
    , m_action(std::move(action))
{
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the action may well replace or delete this button.
        if (auto run = m_action)
            run();
    });
}

void PressableButton::keyPressEvent(QKeyEvent *event)
{
    // A held key repeats its press event, so without the auto-repeat test one long press of Return
    // would run the action many times. Repeats go to the base class instead.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
        click();
        event->accept();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PressableButton::focusInEvent(QFocusEvent *event)
{
    m_keyboardFocus = FocusRing::showsRing(event->reason());
    FocusRing::show(this, m_focusRing, m_keyboardFocus, focusRingRadius());
    QAbstractButton::focusInEvent(event);
}

void PressableButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    FocusRing::show(this, m_focusRing, false, focusRingRadius());
    QAbstractButton::focusOutEvent(event);
}

} // namespace Pellistrander
