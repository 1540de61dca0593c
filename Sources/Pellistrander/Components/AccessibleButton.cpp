/*
 * Describes custom-painted buttons to assistive tools by reading the live widget at each query.
 * The name comes from the first non-empty source in a fixed order, and the description is then
 * worked out against that name. A press action becomes a normal click on the button.
 */
#include "Components/AccessibleButton.h"

#include "Components/PlainButton.h"
#include "Components/StyledButton.h"

#include <QAbstractButton>

namespace Pellistrander {

AccessibleButton::AccessibleButton(QWidget *widget)
    : AccessibleButton(widget, QAccessible::Button)
{ }

AccessibleButton::AccessibleButton(QWidget *widget, QAccessible::Role role)
    : QAccessibleWidget(widget, role)
{ }

QAbstractButton *AccessibleButton::button() const
{
    // The cast is unchecked, so the widget given to either constructor must be a QAbstractButton.
    return static_cast<QAbstractButton *>(widget());
}

QString AccessibleButton::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // A name set on purpose wins over the visible title; the tooltip is the last resort and
        // may itself be empty.
        if (!widget()->accessibleName().isEmpty())
            return widget()->accessibleName();
        if (auto *styled = qobject_cast<StyledButton *>(widget()); styled && !styled->title().isEmpty())
            return styled->title();
        if (auto *plain = qobject_cast<PlainButton *>(widget()); plain && !plain->title().isEmpty())
            return plain->title();
        return widget()->toolTip();
    }
    case QAccessible::Description: {
        QString description = widget()->accessibleDescription();
        // The tooltip serves as description only if it is not already the name. A button titled
        // "Save" with the tooltip "Save file" gets both; a symbol-only button with that tooltip
        // has it as its name and an empty description.
        if (description.isEmpty() && text(QAccessible::Name) != widget()->toolTip())
            description = widget()->toolTip();
        return description;
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleButton::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.pressed = button()->isDown();
    return s;
}

QStringList AccessibleButton::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void AccessibleButton::doAction(const QString &actionName)
{
    if (actionName == pressAction()) {
        if (widget()->isEnabled())
            button()->click();
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleButton::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return { QStringLiteral("Space"), QStringLiteral("Return") };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace Pellistrander
