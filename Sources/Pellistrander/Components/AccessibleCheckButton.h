#pragma once

#include <QAccessibleWidget>

namespace Pellistrander {

class CheckButton;

// Check-box accessibility of CheckButton: checked for `on`, mixed for `mixed`; the toggle and press
// actions call the button's action (the caller decides the new state), never when disabled.
class AccessibleCheckButton : public QAccessibleWidget {
public:
    explicit AccessibleCheckButton(QWidget *widget);

    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    CheckButton *checkButton() const;
};

} // namespace Pellistrander
