#pragma once

#include <functional>

class QAccessibleEvent;

namespace Pellistrander {

// Registers the accessibility interfaces of the custom-painted controls with Qt, and carries the
// controls' announcements of name, state and value changes to assistive tools.
class ControlAccessibility {
public:
    ControlAccessibility() = delete;

    // Each control calls this when it is built, so no program or test has to remember it.
    static void install();

    // Tells assistive tools about a change of one control.
    static void announce(QAccessibleEvent *event);

    // Sees every announcement, also while no assistive tool listens (Qt then drops them). For
    // tests; an empty function removes the observer.
    using Observer = std::function<void(QAccessibleEvent *)>;
    static void setObserver(Observer observer);
};

} // namespace Pellistrander
