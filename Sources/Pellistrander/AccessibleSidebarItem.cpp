/*
 * Gives Qt's accessibility layer an interface for sidebar rows. After the factory is installed, Qt
 * calls it for a widget and gets an object that reads title, badge and state from the live row at
 * each query, so nothing is cached here. A press goes back to the row as an ordinary click.
 */
#include "AccessibleSidebarItem.h"

#include "SidebarItem.h"

#include <QAccessible>

namespace Pellistrander {

namespace {

QAccessibleInterface *sidebarItemFactory(const QString &className, QObject *object)
{
    // Qt asks with the class name of the object and then of its base classes, so this exact match
    // also serves subclasses. A null result lets Qt go on looking.
    if (object && object->isWidgetType()
        && className == QLatin1String(SidebarItem::staticMetaObject.className()))
        return new AccessibleSidebarItem(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

AccessibleSidebarItem::AccessibleSidebarItem(QWidget *widget)
    : QAccessibleWidget(widget, QAccessible::PageTab)
{ }

void AccessibleSidebarItem::install()
{
    // The initialiser of a function-local static runs once, so later calls do not register the
    // factory again.
    static const bool installed = [] {
        QAccessible::installFactory(sidebarItemFactory);
        return true;
    }();
    (void)installed;
}

SidebarItem *AccessibleSidebarItem::item() const
{
    // An unchecked cast: it relies on the factory's class name test.
    return static_cast<SidebarItem *>(widget());
}

QString AccessibleSidebarItem::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        return item()->title();
    case QAccessible::Description:
        return item()->badge().value_or(QString());
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleSidebarItem::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.selectable = true;
    s.selected = item()->isSelected();
    s.pressed = item()->isDown();
    return s;
}

QStringList AccessibleSidebarItem::actionNames() const
{
    QStringList names;
    if (widget()->isEnabled())
        names << pressAction();
    return names + QAccessibleWidget::actionNames();
}

void AccessibleSidebarItem::doAction(const QString &actionName)
{
    if (actionName == pressAction()) {
        if (widget()->isEnabled())
            item()->click();
        // A press on a disabled row ends here too and is not passed to the base class.
        return;
    }
    QAccessibleWidget::doAction(actionName);
}

QStringList AccessibleSidebarItem::keyBindingsForAction(const QString &actionName) const
{
    if (actionName == pressAction())
        return { QStringLiteral("Space"), QStringLiteral("Return") };
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

} // namespace Pellistrander
