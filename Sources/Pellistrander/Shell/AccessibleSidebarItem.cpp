/*
 * Supplies the accessible interface of sidebar rows through a factory registered with Qt. The name
 * and the selected state are read from the row at each query, so no copy has to be kept in step
 * with it.
 */
#include "Shell/AccessibleSidebarItem.h"

#include "Shell/SidebarItem.h"

#include <QAccessible>

namespace Pellistrander {

namespace {

QAccessibleInterface *sidebarItemFactory(const QString &className, QObject *object)
{
    // Qt asks again with the name of each base class until a factory answers, so this match also
    // covers subclasses of the row.
    if (object && object->isWidgetType()
        && className == QLatin1String(SidebarItem::staticMetaObject.className()))
        return new AccessibleSidebarItem(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

AccessibleSidebarItem::AccessibleSidebarItem(QWidget *widget)
    : AccessibleButton(widget, QAccessible::PageTab)
{ }

void AccessibleSidebarItem::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(sidebarItemFactory);
        return true;
    }();
    (void)installed;
}

SidebarItem *AccessibleSidebarItem::item() const
{
    // Valid because the factory wraps rows only; constructing this with another kind of widget
    // would break the cast.
    return static_cast<SidebarItem *>(widget());
}

QString AccessibleSidebarItem::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name: {
        // The counter is read with the title, as it is seen: «Приложения, 25».
        const std::optional<QString> badge = item()->badge();
        return badge ? item()->title() + QStringLiteral(", ") + *badge : item()->title();
    }
    default:
        return QAccessibleWidget::text(t);
    }
}

QAccessible::State AccessibleSidebarItem::state() const
{
    QAccessible::State s = AccessibleButton::state();
    s.selectable = true;
    s.selected = item()->isSelected();
    return s;
}

} // namespace Pellistrander
