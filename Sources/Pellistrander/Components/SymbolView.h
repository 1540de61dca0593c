#pragma once

#include "Theme/AdaptiveColor.h"

#include <QFont>
#include <QWidget>

namespace Pellistrander {

// One symbol, drawn at a text size in a theme colour, in a box of its own size (or a wider slot
// when the layout asks for one, e.g. "centred in a frame 22 points wide"), plus its contents
// margins (extra space above it, say). Decorative: it takes no focus and no clicks.
class SymbolView : public QWidget {
    Q_OBJECT
public:
    SymbolView(const QString &name, qreal points, const AdaptiveColor &color,
        QFont::Weight weight = QFont::Normal, QWidget *parent = nullptr);

    QString symbol() const { return m_name; }
    void setSymbol(const QString &name);
    void setColor(const AdaptiveColor &color);
    void setPoints(qreal points);
    // Fixes the width of the box; the symbol stays centred (0: the symbol's own width).
    void setSlotWidth(qreal width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_name;
    qreal m_points;
    AdaptiveColor m_color;
    qreal m_slotWidth = 0;
    QFont::Weight m_weight;
};

} // namespace Pellistrander
