/*
 * Reports a progress bar's optional fraction as text, state and numeric range, with an empty
 * fraction meaning that progress is unknown.
 */
#include "Components/AccessibleProgressBar.h"

#include "Components/LinearProgressBar.h"

#include <QLocale>

namespace Pellistrander {

AccessibleProgressBar::AccessibleProgressBar(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::ProgressBar)
{ }

LinearProgressBar *AccessibleProgressBar::bar() const
{
    return static_cast<LinearProgressBar *>(widget());
}

void *AccessibleProgressBar::interface_cast(QAccessible::InterfaceType t)
{
    // The cast must come before the conversion to void pointer: the value interface is a second
    // base class with its own address, which a plain this would miss.
    if (t == QAccessible::ValueInterface)
        return static_cast<QAccessibleValueInterface *>(this);
    return QAccessibleWidget::interface_cast(t);
}

QString AccessibleProgressBar::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value) {
        if (!bar()->fraction())
            return QString();
        // The fraction is rounded to a whole percentage: 0.256 gives 25.6 and is read as "26 %".
        return QLocale().toString(qRound(*bar()->fraction() * 100)) + QStringLiteral(" %");
    }
    return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleProgressBar::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.readOnly = true;
    s.busy = !bar()->fraction().has_value();
    return s;
}

QVariant AccessibleProgressBar::currentValue() const
{
    if (const auto value = bar()->fraction())
        return *value;
    return QVariant();
}

QVariant AccessibleProgressBar::maximumValue() const
{
    // An empty fraction makes the maximum equal to the minimum, which marks the bar as
    // indeterminate.
    return bar()->fraction() ? 1.0 : 0.0;
}

QVariant AccessibleProgressBar::minimumValue() const
{
    return 0.0;
}

} // namespace Pellistrander
