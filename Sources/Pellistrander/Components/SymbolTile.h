#pragma once

#include "Theme/AdaptiveColor.h"

#include <QFont>
#include <QWidget>

namespace Pellistrander {

// A symbol centred on a filled shape of fixed size: a disc (the empty state, the selection badge)
// or a continuous rounded square (metric tiles, the sheet's header tile).
class SymbolTile : public QWidget {
    Q_OBJECT
public:
    // `cornerRadius` < 0 makes a disc.
    SymbolTile(QSizeF size, qreal cornerRadius, const AdaptiveColor &fill, const QString &symbol,
        qreal symbolPoints, const AdaptiveColor &symbolColor, QFont::Weight symbolWeight = QFont::Normal,
        QWidget *parent = nullptr);

    void setSymbol(const QString &symbol);
    void setFill(const AdaptiveColor &fill);
    void setSymbolColor(const AdaptiveColor &color);
    QString symbol() const { return m_symbol; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    static void paint(QPainter *painter, const QRectF &rect, qreal cornerRadius, const QColor &fill,
        const QString &symbol, qreal symbolPoints, const QColor &symbolColor,
        QFont::Weight symbolWeight = QFont::Normal);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSizeF m_size;
    qreal m_cornerRadius;
    AdaptiveColor m_fill;
    QString m_symbol;
    qreal m_symbolPoints;
    AdaptiveColor m_symbolColor;
    QFont::Weight m_symbolWeight;
};

} // namespace Pellistrander
