#pragma once

#include "Components/AccessibleButton.h"

namespace Pellistrander {

class SidebarItem;

// What assistive tools see of a sidebar row: a page tab named by its title, selectable and selected while
// its section is current, its counter read with its name («Приложения, 25»), and a press action that
// chooses the section.
class AccessibleSidebarItem : public AccessibleButton {
public:
    explicit AccessibleSidebarItem(QWidget *widget);

    // Registers the interface with Qt once; every row calls it when it is made.
    static void install();

    QString text(QAccessible::Text t) const override;
    QAccessible::State state() const override;

private:
    SidebarItem *item() const;
};

} // namespace Pellistrander
