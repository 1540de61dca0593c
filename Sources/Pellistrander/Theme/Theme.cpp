/*
 * Defines the interface's colours as pairs of a light and a dark value and builds Qt palettes from
 * them. The macro turns each row into an accessor with its own static AdaptiveColor, and palette()
 * resolves those for one appearance and assigns them to Qt's roles. isDark() goes the other way
 * and reads the appearance back from a palette, so the window and text colours chosen in palette()
 * must keep their contrast.
 */
#include "Theme/Theme.h"

#include <QWidget>

namespace Pellistrander {

namespace {

using Rgba = AdaptiveColor::Rgba;

constexpr Rgba srgb(float r, float g, float b)
{
    return AdaptiveColor::srgb(r, g, b);
}
constexpr Rgba grey(float level, float alpha)
{
    return AdaptiveColor::grey(level, alpha);
}

} // namespace

// Function-local statics: created once on first use, thread-safe, never replaced.
#define PELLISTRANDER_THEME_COLOR(name, light, dark)                                                         \
    const AdaptiveColor &Theme::name()                                                                       \
    {                                                                                                        \
        static const AdaptiveColor value(light, dark);                                                       \
        return value;                                                                                        \
    }

// The light value comes first, then the dark one. The parentheses of srgb() and grey() shield
// their commas, so the macro still sees three arguments.
PELLISTRANDER_THEME_COLOR(accent, srgb(0.137f, 0.243f, 0.447f), srgb(0.616f, 0.725f, 0.922f))
PELLISTRANDER_THEME_COLOR(accentStrong, srgb(0.137f, 0.243f, 0.447f), srgb(0.22f, 0.384f, 0.663f))
PELLISTRANDER_THEME_COLOR(accentBright, srgb(0.424f, 0.561f, 0.78f), srgb(0.651f, 0.757f, 0.937f))
PELLISTRANDER_THEME_COLOR(accentSoft, srgb(0.914f, 0.929f, 0.961f), srgb(0.11f, 0.161f, 0.251f))
PELLISTRANDER_THEME_COLOR(canvas, srgb(0.965f, 0.941f, 0.906f), srgb(0.098f, 0.086f, 0.078f))
PELLISTRANDER_THEME_COLOR(sidebar, srgb(0.945f, 0.914f, 0.867f), srgb(0.078f, 0.071f, 0.059f))
PELLISTRANDER_THEME_COLOR(surface, srgb(1.0f, 0.992f, 0.973f), srgb(0.137f, 0.125f, 0.106f))
PELLISTRANDER_THEME_COLOR(surfaceMuted, srgb(0.973f, 0.949f, 0.914f), srgb(0.176f, 0.157f, 0.133f))
PELLISTRANDER_THEME_COLOR(border, grey(0.08f, 0.1f), grey(1.0f, 0.09f))
PELLISTRANDER_THEME_COLOR(borderStrong, grey(0.08f, 0.18f), grey(1.0f, 0.17f))
PELLISTRANDER_THEME_COLOR(shadow, grey(0.06f, 0.07f), grey(0.0f, 0.26f))
PELLISTRANDER_THEME_COLOR(amber, srgb(0.65f, 0.39f, 0.14f), srgb(0.9f, 0.71f, 0.47f))
PELLISTRANDER_THEME_COLOR(amberSoft, srgb(0.969f, 0.914f, 0.831f), srgb(0.227f, 0.169f, 0.09f))
PELLISTRANDER_THEME_COLOR(danger, srgb(0.678f, 0.149f, 0.231f), srgb(0.941f, 0.541f, 0.576f))
PELLISTRANDER_THEME_COLOR(dangerSoft, srgb(0.976f, 0.894f, 0.898f), srgb(0.227f, 0.125f, 0.137f))
PELLISTRANDER_THEME_COLOR(blue, srgb(0.306f, 0.42f, 0.588f), srgb(0.604f, 0.706f, 0.863f))
PELLISTRANDER_THEME_COLOR(onAccent, srgb(1.0f, 1.0f, 1.0f), srgb(1.0f, 1.0f, 1.0f))
PELLISTRANDER_THEME_COLOR(label, grey(0.0f, 0.85f), grey(1.0f, 0.85f))
PELLISTRANDER_THEME_COLOR(secondaryLabel, grey(0.0f, 0.5f), grey(1.0f, 0.55f))

#undef PELLISTRANDER_THEME_COLOR

bool Theme::isDark(const QPalette &palette)
{
    // The comparison is strict, so equal lightness counts as light.
    return palette.color(QPalette::Window).lightnessF() < palette.color(QPalette::Text).lightnessF();
}

bool Theme::isDark(const QWidget *widget)
{
    // A null widget counts as light. The widget's own palette is asked, so one set on it or
    // inherited from its parent decides.
    return widget && isDark(widget->palette());
}

QPalette Theme::palette(bool dark)
{
    // Label colours are translucent; Qt's widgets want opaque text, so blend them over the surface.
    auto over = [dark](const AdaptiveColor &top, const AdaptiveColor &bottom) {
        // Plain "over" blending: the top colour weighs its alpha, the bottom one the rest. Red of
        // the dark label over the dark surface gives 1 * 0.85 + 0.137 * 0.15, about 0.87. The
        // bottom's own alpha is ignored, so it has to be an opaque colour; the result is opaque.
        const QColor t = top.resolved(dark);
        const QColor b = bottom.resolved(dark);
        const qreal a = t.alphaF();
        return QColor::fromRgbF(t.redF() * a + b.redF() * (1 - a), t.greenF() * a + b.greenF() * (1 - a),
            t.blueF() * a + b.blueF() * (1 - a));
    };
    const QColor text = over(label(), surface());
    const QColor secondary = over(secondaryLabel(), surface());

    QPalette p;
    p.setColor(QPalette::Window, canvas().resolved(dark));
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, surface().resolved(dark));
    p.setColor(QPalette::AlternateBase, surfaceMuted().resolved(dark));
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, secondary);
    p.setColor(QPalette::Button, surface().resolved(dark));
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, onAccent().resolved(dark));
    p.setColor(QPalette::Highlight, accentStrong().resolved(dark));
    p.setColor(QPalette::HighlightedText, onAccent().resolved(dark));
    p.setColor(QPalette::ToolTipBase, surface().resolved(dark));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::Link, accent().resolved(dark));
    // The bevel shades come from the translucent borders, blended first because lighter() and
    // darker() change brightness and not alpha. In the light appearance red runs from about 1.0
    // (Light) over 0.91 (Midlight) and 0.83 (Mid) down to 0.70 (Dark).
    p.setColor(QPalette::Light, over(border(), surface()).lighter(110));
    p.setColor(QPalette::Midlight, over(border(), surface()));
    p.setColor(QPalette::Mid, over(borderStrong(), surface()));
    p.setColor(QPalette::Dark, over(borderStrong(), surface()).darker(120));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0));
    // Has to follow the calls above: setColor() without a group writes every group, so an earlier
    // disabled colour would be overwritten.
    for (auto role : { QPalette::WindowText, QPalette::Text, QPalette::ButtonText })
        p.setColor(QPalette::Disabled, role, secondary);
    return p;
}

} // namespace Pellistrander
