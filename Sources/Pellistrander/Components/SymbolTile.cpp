/*
 * Paints a filled shape with a symbol over it, either as a widget or, through the static paint, on
 * any painter. The widget resolves its adaptive colours at each paintEvent and hands plain ones to
 * paint. Its size is settled in the constructor, so the setters only ask for a repaint.
 */
#include "Components/SymbolTile.h"

#include "Components/ContinuousShape.h"
#include "Theme/SymbolCatalog.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

SymbolTile::SymbolTile(QSizeF size, qreal cornerRadius, const AdaptiveColor &fill, const QString &symbol,
    qreal symbolPoints, const AdaptiveColor &symbolColor, QFont::Weight symbolWeight, QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_cornerRadius(cornerRadius)
    , m_fill(fill)
    , m_symbol(symbol)
    , m_symbolPoints(symbolPoints)
    , m_symbolColor(symbolColor)
    , m_symbolWeight(symbolWeight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Needs m_size, which the initialiser list has already set.
    setFixedSize(sizeHint());
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolTile::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    update();
}

void SymbolTile::setFill(const AdaptiveColor &fill)
{
    m_fill = fill;
    update();
}

void SymbolTile::setSymbolColor(const AdaptiveColor &color)
{
    m_symbolColor = color;
    update();
}

QSize SymbolTile::sizeHint() const
{
    return QSize(int(std::ceil(m_size.width())), int(std::ceil(m_size.height())));
}

void SymbolTile::paint(QPainter *painter, const QRectF &rect, qreal cornerRadius, const QColor &fill,
    const QString &symbol, qreal symbolPoints, const QColor &symbolColor, QFont::Weight symbolWeight)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    if (cornerRadius < 0)
        painter->drawEllipse(rect);
    else
        painter->drawPath(ContinuousShape::roundedRect(rect, cornerRadius));
    // Restored before the symbol is drawn, so the brush and the missing pen reach neither
    // SymbolCatalog nor the caller's later drawing.
    painter->restore();
    SymbolCatalog::paint(painter, rect, symbol, symbolPoints, symbolColor, symbolWeight);
}

void SymbolTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Uses the exact size, not the rounded-up widget: a tile 27.5 wide leaves half a point free at
    // the right of its 28.
    const QRectF box(QPointF(0, 0), m_size);
    paint(&painter, box, m_cornerRadius, m_fill.resolved(this), m_symbol, m_symbolPoints,
        m_symbolColor.resolved(this), m_symbolWeight);
}

} // namespace Pellistrander
