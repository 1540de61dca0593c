/*
 * Translates the three-valued state of a check button into accessibility flags and turns toggle
 * and press requests into a click. The flags are read from the widget at each query, so they
 * follow whatever state was last set on it.
 */
#include "Components/AccessibleCheckButton.h"

#include "Components/CheckButton.h"

namespace Pellistrander {

AccessibleCheckButton::AccessibleCheckButton(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::CheckBox)
{ }

CheckButton *AccessibleCheckButton::checkButton() const
{
    return static_cast<CheckButton *>(widget());
}

QAccessible::State AccessibleCheckButton::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.checkable = true;
    // The two flags exclude each other: mixed is not also reported as checked, and off leaves both
    // clear.
    s.checked = checkButton()->state() == SelectionState::on;
    s.checkStateMixed = checkButton()->state() == SelectionState::mixed;
    s.pressed = checkButton()->isDown();
    return s;
}

QStringList AccessibleCheckButton::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled())
        names << toggleAction() << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void AccessibleCheckButton::doAction(const QString &actionName)
{
    // Both names lead to the same single click; on a disabled button they are consumed without
    // effect.
    if (actionName == toggleAction() || actionName == pressAction()) {
        if (widget()->isEnabled())
            checkButton()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleCheckButton::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == toggleAction() || actionName == pressAction())
        return { QStringLiteral("Space"), QStringLiteral("Return") };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace Pellistrander
