#pragma once

namespace Pellistrander {

// Registers the accessibility interfaces of the custom-painted controls with Qt. Each control calls
// install() when it is built, so no program or test has to remember it.
class ControlAccessibility {
public:
    ControlAccessibility() = delete;
    static void install();
};

} // namespace Pellistrander
