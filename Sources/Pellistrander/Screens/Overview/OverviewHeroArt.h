#pragma once

#include <QWidget>

namespace Pellistrander {

// The picture at the right of the overview's hero: two rings, a tilted tile with sparkles and the
// "Возврат из Корзины" badge. The widget only holds the art's 214 × 192 place in the hero's layout;
// the hero paints the art there (paint()), because the badge's shadow falls below that place.
class OverviewHeroArt : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 214;
    static constexpr int kHeight = 192;
    static const QString &badgeText();

    explicit OverviewHeroArt(QWidget *parent = nullptr);

    // Draws the art in `frame`, its laid-out place.
    static void paint(QPainter *painter, const QRectF &frame, bool dark);
    // Where the badge is drawn, relative to the art's frame.
    static QRectF badgeRect(const QRectF &frame);
};

} // namespace Pellistrander
