#pragma once

#include <QAccessibleWidget>

namespace Pellistrander {

class LinearProgressBar;

// Progress-bar accessibility of LinearProgressBar. Like a busy QProgressBar, an indeterminate bar
// reports minimum = maximum = 0 and no current value; otherwise the value runs from 0 to 1.
class AccessibleProgressBar : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit AccessibleProgressBar(QWidget *widget);

    void *interface_cast(QAccessible::InterfaceType t) override;
    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

    QVariant currentValue() const override;
    void setCurrentValue(const QVariant &) override { }
    QVariant maximumValue() const override;
    QVariant minimumValue() const override;
    QVariant minimumStepSize() const override { return 0.0; }

private:
    LinearProgressBar *bar() const;
};

} // namespace Pellistrander
