/*
 * Maps each button style to its fixed set of fonts, paddings, colours and pressed-state values.
 */
#include "Components/ButtonStyle.h"

#include "Theme/Theme.h"

namespace Pellistrander {

ButtonLook ButtonLook::of(ButtonStyle style)
{
    switch (style) {
    case ButtonStyle::primary:
        return { 13, QFont::DemiBold, Theme::onAccent(), 16, 9, 10, Theme::accentStrong(), 1.0, 0.82,
            AdaptiveColor(QColor::fromRgbF(1, 1, 1, 0.14)), 0.985 };
    case ButtonStyle::secondary:
        return { 13, QFont::DemiBold, Theme::label(), 15, 9, 10, Theme::surface(), 1.0, 0.65,
            Theme::borderStrong(), 0.985 };
    case ButtonStyle::soft:
        return { 13, QFont::DemiBold, Theme::accent(), 13, 8, 9, Theme::accentSoft(), 1.0, 0.7, std::nullopt,
            0.985 };
    // The fill has opacity 0 at rest and 1 while pressed, so the background shows only during a
    // press; the scale of 1.0 leaves the size unchanged.
    case ButtonStyle::ghost:
        return { 12.5, QFont::Medium, Theme::secondaryLabel(), 10, 7, 8, Theme::border(), 0.0, 1.0,
            std::nullopt, 1.0 };
    }
    // Reached only by a value outside the enumerators.
    return of(ButtonStyle::primary);
}

} // namespace Pellistrander
