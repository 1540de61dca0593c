#pragma once

#include "Theme/AdaptiveColor.h"

#include <QPalette>

class QWidget;

namespace Pellistrander {

// The palette of the whole interface. Every colour has a light and a dark value and is resolved
// when painting (AdaptiveColor::resolved), so nothing ever stores which appearance is active.
// The colours are created once, on first use, and may be read from any thread.
class Theme {
public:
    Theme() = delete;

    static const AdaptiveColor &accent();
    static const AdaptiveColor &accentStrong();
    static const AdaptiveColor &accentBright();
    static const AdaptiveColor &accentSoft();
    static const AdaptiveColor &canvas();
    static const AdaptiveColor &sidebar();
    static const AdaptiveColor &surface();
    static const AdaptiveColor &surfaceMuted();
    static const AdaptiveColor &border();
    static const AdaptiveColor &borderStrong();
    static const AdaptiveColor &shadow();
    static const AdaptiveColor &amber();
    static const AdaptiveColor &amberSoft();
    static const AdaptiveColor &danger();
    static const AdaptiveColor &dangerSoft();
    static const AdaptiveColor &blue();
    static const AdaptiveColor &onAccent();

    // The desktop's primary and secondary text colours, for texts that take no theme colour.
    static const AdaptiveColor &label();
    static const AdaptiveColor &secondaryLabel();

    // Dark when the palette's window colour is darker than its text colour. The text role (not the
    // window-text role) is compared because labels colour themselves through the window-text role.
    static bool isDark(const QPalette &palette);
    static bool isDark(const QWidget *widget);

    // A palette for the application in one appearance, so Qt's own widgets (text fields, scroll
    // bars, dialogs) match the theme. Switching appearance means setting the other palette.
    static QPalette palette(bool dark);
};

} // namespace Pellistrander
