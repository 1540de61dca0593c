/*
 * Draws a text link followed by a chevron and sizes itself with the same font and spacing that
 * painting uses, so the two must change together. The title is kept as the base class's text. A
 * new title asks for a new layout and a repaint, a new colour only for a repaint.
 */
#include "Screens/Overview/OverviewCardButton.h"

#include "Theme/SymbolCatalog.h"
#include "Theme/Typography.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

namespace {

constexpr qreal kTitlePoints = 12;
constexpr qreal kChevronPoints = 9;
constexpr qreal kSpacing = 4;
constexpr qreal kPressedOpacity = 0.55;
const QString kChevron = QStringLiteral("chevron.right");

QFont titleFont()
{
    return Typography::font(kTitlePoints, QFont::DemiBold);
}

} // namespace

OverviewCardButton::OverviewCardButton(
    const QString &title, const AdaptiveColor &color, std::function<void()> action, QWidget *parent)
    : PressableButton(std::move(action), parent)
    , m_color(color)
{
    setText(title);
    // The link can be reached with Tab, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void OverviewCardButton::setTitle(const QString &title)
{
    if (title == text())
        return;
    setText(title);
    updateGeometry();
    update();
}

void OverviewCardButton::setColor(const AdaptiveColor &color)
{
    m_color = color;
    update();
}

QSize OverviewCardButton::sizeHint() const
{
    const QFontMetricsF fm(titleFont());
    const qreal width = fm.horizontalAdvance(text()) + kSpacing + SymbolCatalog::boxSize(kChevronPoints);
    const qreal height = std::max(fm.height(), SymbolCatalog::boxSize(kChevronPoints));
    // Rounded up so that nothing is cut: a title 80.3 wide with a chevron box of 11 needs 95.3 and
    // gets 96.
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

qreal OverviewCardButton::focusRingRadius() const
{
    return 4.0;
}

void OverviewCardButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before any drawing, so the text and the chevron are dimmed alike.
    if (isDown())
        painter.setOpacity(kPressedOpacity);
    const QColor color = m_color.resolved(this);
    const QRectF bounds(rect());
    const QFontMetricsF fm(titleFont());
    const qreal textWidth = fm.horizontalAdvance(text());
    painter.setFont(titleFont());
    painter.setPen(color);
    // The extra unit of width leaves room for rounding in the text layout. The chevron is placed
    // from textWidth alone, so the gap stays at 4.
    painter.drawText(QRectF(0, 0, textWidth + 1, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    const qreal box = SymbolCatalog::boxSize(kChevronPoints);
    SymbolCatalog::paint(&painter, QRectF(textWidth + kSpacing, (bounds.height() - box) / 2, box, box),
        kChevron, kChevronPoints, color, QFont::Bold);
}

} // namespace Pellistrander
