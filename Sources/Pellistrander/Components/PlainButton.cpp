/*
 * Paints a button that is just a symbol, a title or both, without a background. labelSize()
 * measures the content for both sizeHint() and paintEvent(), so the space asked for and the
 * drawing agree; setters that affect the size call updateGeometry(). Clicks and the pressed state
 * come from PressableButton.
 */
#include "Components/PlainButton.h"

#include "Components/ControlAccessibility.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Typography.h"

#include <QAccessible>
#include <QPainter>

#include <cmath>

namespace Pellistrander {

namespace {
constexpr qreal kPressedOpacity = 0.55;
constexpr qreal kSymbolSpacing = 5;
} // namespace

PlainButton::PlainButton(const QString &symbol, const QString &title, qreal points, QFont::Weight weight,
    const AdaptiveColor &color, std::function<void()> action, QWidget *parent)
    : PressableButton(std::move(action), parent)
    , m_symbol(symbol)
    , m_title(title)
    , m_points(points)
    , m_weight(weight)
    , m_color(color)
{
    ControlAccessibility::install();
    // Reachable by the Tab key, while a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PlainButton::setSymbol(const QString &symbol)
{
    m_symbol = symbol;
    updateGeometry();
    update();
}

void PlainButton::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
    // Sent after m_title is set, so a listener that reads the title in response gets the new one.
    // The early return above keeps an unchanged title from being announced.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    ControlAccessibility::announce(&event);
}

void PlainButton::setColor(const AdaptiveColor &color)
{
    m_color = color;
    update();
}

void PlainButton::setFrameSize(const QSize &size)
{
    m_frame = size;
    updateGeometry();
}

QSizeF PlainButton::labelSize() const
{
    const QFontMetricsF fm(Typography::font(m_points, m_weight));
    qreal width = m_title.isEmpty() ? 0 : fm.horizontalAdvance(m_title);
    qreal height = m_title.isEmpty() ? 0 : fm.height();
    if (!m_symbol.isEmpty()) {
        const qreal box = SymbolCatalog::boxSize(m_points);
        // The gap counts only between symbol and title: a 16-point box with a 40-point title gives
        // 16 + 5 + 40 = 61, the box alone 16.
        width += box + (m_title.isEmpty() ? 0 : kSymbolSpacing);
        height = std::max(height, box);
    }
    return QSizeF(width, height);
}

QSize PlainButton::sizeHint() const
{
    // A frame with a zero or negative side counts as unset, so setFrameSize(QSize()) returns to
    // the label's own size.
    if (!m_frame.isEmpty())
        return m_frame;
    const QSizeF size = labelSize();
    // Rounded up, since a width of 61.2 cut to 61 would be too narrow for the text.
    return QSize(int(std::ceil(size.width())), int(std::ceil(size.height())));
}

qreal PlainButton::focusRingRadius() const
{
    // A symbol alone gets a round ring, such as radius 10 for a 24 × 20 button.
    return m_title.isEmpty() ? std::min(width(), height()) / 2.0 : 4.0;
}

void PlainButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown())
        painter.setOpacity(kPressedOpacity);
    const QColor color = m_color.resolved(this);
    const QSizeF size = labelSize();
    const QRectF bounds(rect());
    // Centres symbol and title as one group: in a button 100 wide, a label of 61 starts at 19.5
    // and its title at 40.5.
    qreal x = bounds.center().x() - size.width() / 2;
    if (!m_symbol.isEmpty()) {
        const qreal box = SymbolCatalog::boxSize(m_points);
        SymbolCatalog::paint(&painter, QRectF(x, bounds.center().y() - box / 2, box, box), m_symbol, m_points,
            color, m_weight);
        x += box + kSymbolSpacing;
    }
    if (!m_title.isEmpty()) {
        painter.setFont(Typography::font(m_points, m_weight));
        painter.setPen(color);
        // The rectangle reaches to the button's right edge, not just the measured width, so
        // rounding does not cut the last letter.
        painter.drawText(QRectF(x, bounds.top(), bounds.right() - x + 1, bounds.height()),
            Qt::AlignLeft | Qt::AlignVCenter, m_title);
    }
}

} // namespace Pellistrander
