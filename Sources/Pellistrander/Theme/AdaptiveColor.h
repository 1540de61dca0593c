#pragma once

#include <QColor>

class QPalette;
class QWidget;

namespace Pellistrander {

// A colour with one value for the light appearance and one for the dark appearance. It is resolved
// each time something is painted, from the palette of the widget being painted, so a palette change
// repaints with the other value without any caller asking which appearance is active.
class AdaptiveColor {
public:
    struct Rgba {
        float red = 0, green = 0, blue = 0, alpha = 1;
    };

    constexpr AdaptiveColor(Rgba light, Rgba dark)
        : m_light(light)
        , m_dark(dark)
    { }
    // One value for both appearances (a fixed colour such as white, or a colour the caller made).
    AdaptiveColor(const QColor &both); // NOLINT: implicit on purpose, any colour may stand in for a pair

    static constexpr Rgba srgb(float red, float green, float blue) { return { red, green, blue, 1.0f }; }
    static constexpr Rgba grey(float level, float alpha) { return { level, level, level, alpha }; }

    QColor light() const;
    QColor dark() const;
    QColor resolved(bool dark) const { return dark ? this->dark() : light(); }
    QColor resolved(const QPalette &palette) const;
    QColor resolved(const QWidget *widget) const;

    // The same pair with both opacities multiplied by `opacity` ("accentSoft at 0.7").
    AdaptiveColor withOpacity(qreal opacity) const;

    bool operator==(const AdaptiveColor &other) const;

private:
    static QColor toColor(const Rgba &value);
    Rgba m_light;
    Rgba m_dark;
};

} // namespace Pellistrander
