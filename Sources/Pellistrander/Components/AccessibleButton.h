#pragma once

#include <QAccessibleWidget>

class QAbstractButton;

namespace Pellistrander {

// Push-button accessibility of the custom-painted buttons (StyledButton, PlainButton): named by
// the visible title (or the accessible name / tooltip of a symbol-only button), pressed state,
// and the press action, which clicks the button unless it is disabled.
class AccessibleButton : public QAccessibleWidget {
public:
    explicit AccessibleButton(QWidget *widget);

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

protected:
    // A pressable button in another role (a sidebar row is a page tab).
    AccessibleButton(QWidget *widget, QAccessible::Role role);

    QAbstractButton *button() const;
};

} // namespace Pellistrander
