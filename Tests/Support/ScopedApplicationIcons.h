#pragma once

#include "Desktop/ApplicationIcons.h"

// Icons of the test's own in place of the shared ones while the scope lives: an empty cache, and no
// loaded() of a load that an earlier test started. Make it before the views that show icons.
class ScopedApplicationIcons {
public:
    ScopedApplicationIcons() { Pellistrander::ApplicationIcons::replaceShared(&m_icons); }
    ~ScopedApplicationIcons() { Pellistrander::ApplicationIcons::replaceShared(nullptr); }
    ScopedApplicationIcons(const ScopedApplicationIcons &) = delete;
    ScopedApplicationIcons &operator=(const ScopedApplicationIcons &) = delete;

    Pellistrander::ApplicationIcons &icons() { return m_icons; }

private:
    Pellistrander::ApplicationIcons m_icons;
};
