#pragma once

#include <QAccessibleWidget>

namespace Pellistrander {

// What assistive tools see of a VirtualList: its rows in the order they stand on screen. The row
// widgets are pooled and rebound as the list scrolls, so their order as children says nothing about
// where they stand; rows out of use (hidden) come last, and the list's own focus stop is left out.
class AccessibleVirtualList : public QAccessibleWidget {
public:
    explicit AccessibleVirtualList(QWidget *widget);

    // Registers the interface with Qt once; every list calls it when it is made.
    static void install();

    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;

private:
    QList<QWidget *> rowsInVisualOrder() const;
};

} // namespace Pellistrander
