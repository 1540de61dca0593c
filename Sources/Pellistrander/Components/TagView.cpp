/*
 * Draws a short text, with an optional icon before it, on a tinted capsule. The static sizeFor and
 * paint do the measuring and drawing from the same constants, and the widget's sizeHint and
 * paintEvent go through them, so rows painted by a delegate match the widget. A caller of paint
 * should pass a rect at least as large as sizeFor gives for the same text and icon.
 */
#include "Components/TagView.h"

#include "Components/ContinuousShape.h"
#include "Components/ControlAccessibility.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Typography.h"

#include <QAccessible>
#include <QPainter>

#include <cmath>

namespace Pellistrander {

namespace {

constexpr qreal kIconPoints = 9;
constexpr qreal kTextPoints = 10.5;
constexpr qreal kSpacing = 4;
constexpr qreal kPaddingHorizontal = 7;
constexpr qreal kPaddingVertical = 3.5;
constexpr qreal kFillOpacity = 0.12;

QFont textFont()
{
    return Typography::font(kTextPoints, QFont::DemiBold);
}

bool hasIcon(const std::optional<QString> &icon)
{
    // An icon that is present but empty counts as none, so it takes up no box and no gap.
    return icon.has_value() && !icon->isEmpty();
}

} // namespace

TagView::TagView(
    const QString &text, const AdaptiveColor &color, const std::optional<QString> &icon, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_icon(icon)
{
    ControlAccessibility::install();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TagView::setText(const QString &text)
{
    // Setting the same text again neither disturbs the layout nor announces a name change.
    if (text == m_text)
        return;
    m_text = text;
    updateGeometry();
    update();
    announceName();
}

void TagView::announceName()
{
    QAccessibleEvent event(this, QAccessible::NameChanged);
    ControlAccessibility::announce(&event);
}

void TagView::setColor(const AdaptiveColor &color)
{
    m_color = color;
    update();
}

void TagView::setIcon(const std::optional<QString> &icon)
{
    m_icon = icon;
    updateGeometry();
    update();
}

QSizeF TagView::sizeFor(const QString &text, const std::optional<QString> &icon)
{
    const QFontMetricsF fm(textFont());
    qreal width = fm.horizontalAdvance(text);
    qreal height = fm.height();
    if (hasIcon(icon)) {
        const qreal box = SymbolCatalog::boxSize(kIconPoints);
        // For a text 40 wide and a box of 12, the width is 40 + 12 + 4, plus 7 of padding on each
        // side: 70.
        width += box + kSpacing;
        height = std::max(height, box);
    }
    return QSizeF(width + 2 * kPaddingHorizontal, height + 2 * kPaddingVertical);
}

QSize TagView::sizeHint() const
{
    const QSizeF size = sizeFor(m_text, m_icon);
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

void TagView::paint(QPainter *painter, const QRectF &rect, const QString &text, const QColor &color,
    const std::optional<QString> &icon)
{
    // The painter may belong to a delegate that goes on drawing, so its font, pen and hints are
    // put back at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QColor fill = color;
    // Scales the colour's own alpha: a colour at half opacity gives a fill at 6 %.
    fill.setAlphaF(color.alphaF() * kFillOpacity);
    painter->fillPath(ContinuousShape::capsule(rect), fill);

    const QRectF content
        = rect.adjusted(kPaddingHorizontal, kPaddingVertical, -kPaddingHorizontal, -kPaddingVertical);
    qreal x = content.left();
    if (hasIcon(icon)) {
        const qreal box = SymbolCatalog::boxSize(kIconPoints);
        SymbolCatalog::paint(painter, QRectF(x, content.center().y() - box / 2, box, box), *icon, kIconPoints,
            color, QFont::Bold);
        // The text starts after the icon and its gap; without an icon it starts at the left
        // padding.
        x += box + kSpacing;
    }
    painter->setFont(textFont());
    painter->setPen(color);
    painter->drawText(QRectF(x, content.top(), content.right() - x + 1, content.height()),
        Qt::AlignLeft | Qt::AlignVCenter, text);
    painter->restore();
}

void TagView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QSizeF size = sizeFor(m_text, m_icon);
    // Centred vertically when a layout makes the widget taller than the tag. The capsule fills the
    // whole points its width was rounded up to, so that its edge is the widget's edge and lines up
    // with the cards beside and below it.
    const qreal capsuleWidth = width() < size.width() + 1 ? qreal(width()) : size.width();
    // A tag 60.3 wide fills a widget of 61, but in one of 80 it keeps 60.3 and stays at the left
    // edge. With a height of 20 in a widget 30 tall it starts at 5.
    const QRectF box(0, (height() - size.height()) / 2, capsuleWidth, size.height());
    paint(&painter, box, m_text, m_color.resolved(this), m_icon);
}

} // namespace Pellistrander
