#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <QStringView>

class QPainter;

namespace Pellistrander {

// Symbols are addressed by dotted names ("sparkles", "checkmark.circle.fill"), as the screens name
// them, and drawn as glyphs of the Material Design icon font. This is the one table of those names.
// A symbol is drawn at a text size: its visible part is about as tall as that size, and its layout
// box is the glyph's em square (boxSize). Main thread only.
class SymbolCatalog {
public:
    SymbolCatalog() = delete;

    // The glyph for a name, or a null QChar when the table does not know the name.
    static QChar glyph(QStringView name);
    static bool contains(QStringView name) { return !glyph(name).isNull(); }
    static QStringList names();

    static QFont font(qreal points);
    // Side of the square a symbol of this size takes in a layout.
    static qreal boxSize(qreal points);

    // Draws the symbol centred in `box`; an unknown name draws nothing (and warns once). The icon
    // font has one weight, so heavier weights are drawn by outlining the glyph in its own colour.
    static void paint(QPainter *painter, const QRectF &box, QStringView name, qreal points,
        const QColor &color, QFont::Weight weight = QFont::Normal);
};

} // namespace Pellistrander
