#pragma once

#include <QFont>
#include <QString>

namespace Pellistrander {

enum class FontDesign { standard, rounded };

// The fonts of the interface. Sizes are points, where one point is one logical pixel; fractional
// sizes (10.5, 12.5) are kept. Fonts are cached, so widgets may ask for them on every paint.
// Main thread only.
class Typography {
public:
    Typography() = delete;

    static QFont font(
        qreal points, QFont::Weight weight = QFont::Normal, FontDesign design = FontDesign::standard);

    // Makes the system face the application's default font (13 points). The faces themselves (the
    // symbol font included) are looked up on first use by any accessor. Safe to call more than once.
    static void install();

    static QString systemFamily();
    static QString roundedFamily();
    static QString symbolFamily();

    // Qt sizes fonts in typographic points on a device of some logical DPI; this turns our points
    // (logical pixels) into Qt's point size for the primary screen.
    static qreal qtPointSize(qreal points);
};

} // namespace Pellistrander
