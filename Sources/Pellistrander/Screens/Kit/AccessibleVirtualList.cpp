/*
 * Answers accessibility queries about a virtual list from its live child widgets. Counting, lookup
 * by index and the search for a child each build the row order afresh, so their answers agree only
 * while no row moves, shows or hides between the calls.
 */
#include "Screens/Kit/AccessibleVirtualList.h"

#include "Screens/Kit/VirtualList.h"

#include <QFocusFrame>

#include <algorithm>

namespace Pellistrander {

namespace {

QAccessibleInterface *virtualListFactory(const QString &className, QObject *object)
{
    if (object && object->isWidgetType()
        && className == QLatin1String(VirtualList::staticMetaObject.className()))
        return new AccessibleVirtualList(static_cast<QWidget *>(object));
    // Null lets Qt go on looking for another interface for the object.
    return nullptr;
}

} // namespace

AccessibleVirtualList::AccessibleVirtualList(QWidget *widget)
    : QAccessibleWidget(widget)
{ }

void AccessibleVirtualList::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(virtualListFactory);
        return true;
    }();
    (void)installed;
}

QList<QWidget *> AccessibleVirtualList::rowsInVisualOrder() const
{
    QList<QWidget *> rows;
    for (QWidget *child : widget()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() || qobject_cast<QFocusFrame *>(child)
            || child->objectName() == QLatin1String(VirtualList::kTailObjectName))
            continue;
        rows << child;
    }
    // Shown rows at y 80 and 40 and a hidden one at y 0 come out as 40, 80, 0; the stable sort
    // leaves ties in child order.
    std::stable_sort(rows.begin(), rows.end(), [](const QWidget *a, const QWidget *b) {
        if (a->isHidden() != b->isHidden())
            return b->isHidden();
        return a->y() < b->y();
    });
    return rows;
}

int AccessibleVirtualList::childCount() const
{
    return int(rowsInVisualOrder().size());
}

QAccessibleInterface *AccessibleVirtualList::child(int index) const
{
    const QList<QWidget *> rows = rowsInVisualOrder();
    if (index < 0 || index >= rows.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(rows[index]);
}

int AccessibleVirtualList::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    // An object that is no widget casts to null, which the rows never hold, so it gives -1 too.
    return int(rowsInVisualOrder().indexOf(qobject_cast<QWidget *>(child->object())));
}

} // namespace Pellistrander
