/*
 * Connects the custom-painted controls to Qt's accessibility layer. install() registers one
 * factory that picks an interface by class name, and announce() passes change events first to an
 * optional observer and then to Qt.
 */
#include "Components/ControlAccessibility.h"

#include "Components/AccessibleButton.h"
#include "Components/AccessibleCheckButton.h"
#include "Components/AccessibleProgressBar.h"
#include "Components/AccessibleStaticText.h"
#include "Components/CheckButton.h"
#include "Components/LinearProgressBar.h"
#include "Components/PlainButton.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"

#include <QAccessible>

namespace Pellistrander {

namespace {

// Qt asks the factories once per class of the object's class chain, most derived first; answering
// only for the exact class keeps a subclass free to bring its own interface.
QAccessibleInterface *controlFactory(const QString &className, QObject *object)
{
    // Accessibility also covers objects that are not widgets; this check is what makes the static
    // cast below valid.
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    auto is = [&className](const QMetaObject &meta) { return className == QLatin1String(meta.className()); };
    if (is(StyledButton::staticMetaObject) || is(PlainButton::staticMetaObject))
        return new AccessibleButton(widget);
    if (is(CheckButton::staticMetaObject))
        return new AccessibleCheckButton(widget);
    if (is(LinearProgressBar::staticMetaObject))
        return new AccessibleProgressBar(widget);
    if (is(TagView::staticMetaObject))
        return new AccessibleStaticText(widget);
    // A null result tells Qt that this factory has no answer, so it goes on looking elsewhere.
    return nullptr;
}

ControlAccessibility::Observer &observer()
{
    // Created on first use, so it does not depend on the order in which static objects are
    // initialised.
    static ControlAccessibility::Observer value;
    return value;
}

} // namespace

void ControlAccessibility::announce(QAccessibleEvent *event)
{
    if (observer())
        observer()(event);
    QAccessible::updateAccessibility(event);
}

void ControlAccessibility::setObserver(Observer value)
{
    observer() = std::move(value);
}

void ControlAccessibility::install()
{
    // The static's initialiser runs once however many controls call this, so the factory is not
    // registered again.
    static const bool installed = [] {
        QAccessible::installFactory(controlFactory);
        return true;
    }();
    (void)installed;
}

} // namespace Pellistrander
