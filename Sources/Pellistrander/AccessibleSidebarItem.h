#pragma once

#include <QAccessibleWidget>

namespace Pellistrander {

class SidebarItem;

// What assistive tools see of a sidebar row: a page tab named by its title, selectable and selected while
// its section is current, its counter as the description, and a press action that chooses the section.
class AccessibleSidebarItem : public QAccessibleWidget {
public:
    explicit AccessibleSidebarItem(QWidget *widget);

    // Registers the interface with Qt once; every row calls it when it is made.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    SidebarItem *item() const;
};

} // namespace Pellistrander
