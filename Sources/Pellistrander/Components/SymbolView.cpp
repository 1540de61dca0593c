/*
 * Shows one catalog symbol in a widget sized from its points, an optional slot width and the
 * contents margins. Colour is resolved at each paint; changes of points or slot width also ask the
 * layout for a new size.
 */
#include "Components/SymbolView.h"

#include "Theme/SymbolCatalog.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

SymbolView::SymbolView(
    const QString &name, qreal points, const AdaptiveColor &color, QFont::Weight weight, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_points(points)
    , m_color(color)
    , m_weight(weight)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void SymbolView::setSymbol(const QString &name)
{
    m_name = name;
    update();
}

void SymbolView::setColor(const AdaptiveColor &color)
{
    m_color = color;
    update();
}

void SymbolView::setPoints(qreal points)
{
    m_points = points;
    updateGeometry();
    update();
}

void SymbolView::setSlotWidth(qreal width)
{
    m_slotWidth = width;
    updateGeometry();
}

QSize SymbolView::sizeHint() const
{
    const int side = int(std::ceil(SymbolCatalog::boxSize(m_points)));
    const QMargins m = contentsMargins();
    // The slot replaces the width only. A box side of 17.2 becomes 18; with a slot of 22 and a top
    // margin of 4 the hint is 22 by 22.
    return QSize(m_slotWidth > 0 ? int(std::ceil(m_slotWidth)) : side, side).grownBy(m);
}

void SymbolView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // contentsRect leaves out the margins, so they stay empty around the symbol.
    SymbolCatalog::paint(
        &painter, QRectF(contentsRect()), m_name, m_points, m_color.resolved(this), m_weight);
}

} // namespace Pellistrander
