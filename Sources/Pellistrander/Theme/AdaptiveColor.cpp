/*
 * Stores a light and a dark colour as plain floats and turns one of them into a QColor on request.
 * The resolved() overloads form a chain: the widget gives its palette, the palette tells the
 * appearance, and that picks the value.
 */
#include "Theme/AdaptiveColor.h"

#include "Theme/Theme.h"

#include <QWidget>

namespace Pellistrander {

AdaptiveColor::AdaptiveColor(const QColor &both)
{
    // Converted first, so a colour given as HSV or CMYK is stored by its RGB components.
    const QColor c = both.toRgb();
    m_light = { float(c.redF()), float(c.greenF()), float(c.blueF()), float(c.alphaF()) };
    m_dark = m_light;
}

QColor AdaptiveColor::toColor(const Rgba &value)
{
    return QColor::fromRgbF(value.red, value.green, value.blue, value.alpha);
}

QColor AdaptiveColor::light() const
{
    return toColor(m_light);
}

QColor AdaptiveColor::dark() const
{
    return toColor(m_dark);
}

QColor AdaptiveColor::resolved(const QPalette &palette) const
{
    return resolved(Theme::isDark(palette));
}

QColor AdaptiveColor::resolved(const QWidget *widget) const
{
    // Without a widget there is no palette to ask, so the light value is used.
    return widget ? resolved(widget->palette()) : light();
}

AdaptiveColor AdaptiveColor::withOpacity(qreal opacity) const
{
    Rgba light = m_light;
    Rgba dark = m_dark;
    // Repeated calls multiply: 0.8 and then 0.5 leave 0.4 of the original alpha.
    light.alpha = float(light.alpha * opacity);
    dark.alpha = float(dark.alpha * opacity);
    return AdaptiveColor(light, dark);
}

bool AdaptiveColor::operator==(const AdaptiveColor &other) const
{
    auto same = [](const Rgba &a, const Rgba &b) {
        return a.red == b.red && a.green == b.green && a.blue == b.blue && a.alpha == b.alpha;
    };
    return same(m_light, other.m_light) && same(m_dark, other.m_dark);
}

} // namespace Pellistrander
