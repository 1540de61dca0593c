/*
 * Measures and paints a padded label on a rounded shape, taking colours, paddings and default
 * fonts from the ButtonLook of the current style each time they are needed. The press signals
 * start one animation, whose value lands in m_pressAmount and asks for a repaint; paintEvent
 * blends the resting and pressed looks by that amount. sizeHint and paintEvent each add up symbol
 * box, gap and title, so a change to that sum belongs in both. Setters that can change the sum
 * call updateGeometry; those that touch only the look call just update.
 */
#include "Components/StyledButton.h"

#include "Components/ContinuousShape.h"
#include "Components/ControlAccessibility.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Typography.h"

#include <QAccessible>
#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace Pellistrander {

namespace {

constexpr int kPressMilliseconds = 120;
constexpr qreal kSymbolSpacing = 5;

// The platform's ease-out timing curve.
QEasingCurve easeOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // The second control point is already at height 1, so the curve leaves the start steeply and
    // flattens out as it reaches its end point (1, 1).
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

StyledButton::StyledButton(
    ButtonStyle style, const QString &title, std::function<void()> action, QWidget *parent)
    : StyledButton(style, QString(), title, std::move(action), parent)
{ }

StyledButton::StyledButton(ButtonStyle style, const QString &symbol, const QString &title,
    std::function<void()> action, QWidget *parent)
    : PressableButton(std::move(action), parent)
    , m_style(style)
    , m_symbol(symbol)
    , m_title(title)
{
    ControlAccessibility::install();
    // Tab reaches the button, but a click does not take the focus from the widget that has it.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Owned by the button as its QObject parent, so the raw pointer is never deleted by hand.
    m_animation = new QVariantAnimation(this);
    m_animation->setDuration(kPressMilliseconds);
    m_animation->setEasingCurve(easeOut());
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_pressAmount = value.toReal();
        update();
    });
    connect(this, &QAbstractButton::pressed, this, [this] { animatePress(true); });
    connect(this, &QAbstractButton::released, this, [this] { animatePress(false); });
}

StyledButton::~StyledButton() = default;

void StyledButton::setButtonStyle(ButtonStyle style)
{
    m_style = style;
    updateGeometry();
    update();
}

void StyledButton::setTitle(const QString &title)
{
    // An unchanged title costs no new layout and sends no accessibility event.
    if (title == m_title)
        return;
    m_title = title;
    updateGeometry();
    update();
    // Sent after m_title is replaced, so whoever reads the title in response gets the new one.
    QAccessibleEvent event(this, QAccessible::NameChanged);
    ControlAccessibility::announce(&event);
}

void StyledButton::setSymbol(const QString &symbol)
{
    // Only the name changes: a side, size, weight and gap given earlier by setTrailingSymbol stay
    // in force.
    m_symbol = symbol;
    updateGeometry();
    update();
}

void StyledButton::setTrailingSymbol(const QString &symbol, qreal points, QFont::Weight weight, qreal spacing)
{
    m_symbol = symbol;
    m_symbolTrails = true;
    m_symbolPoints = points;
    m_symbolWeight = weight;
    m_symbolSpacing = spacing;
    updateGeometry();
    update();
}

void StyledButton::setLabelFont(qreal points, QFont::Weight weight)
{
    m_labelPoints = points;
    m_labelWeight = weight;
    updateGeometry();
    update();
}

void StyledButton::setLabelAlignment(Qt::Alignment alignment)
{
    // Vertical flags are dropped, as the label is always centred vertically. paintEvent looks only
    // for AlignLeft; other values centre the label.
    m_labelAlignment = alignment & Qt::AlignHorizontal_Mask;
    update();
}

qreal StyledButton::labelPoints() const
{
    return m_labelPoints > 0 ? m_labelPoints : ButtonLook::of(m_style).fontPoints;
}

QFont::Weight StyledButton::labelWeight() const
{
    // Tests the points, not the weight: a weight passed with 0 points has no effect, and size and
    // weight always come from the same source.
    return m_labelPoints > 0 ? m_labelWeight : ButtonLook::of(m_style).fontWeight;
}

qreal StyledButton::symbolPoints() const
{
    // Falls back in steps: the symbol's own size, then the label's own size, then the style's.
    return m_symbolPoints > 0 ? m_symbolPoints : labelPoints();
}

void StyledButton::setOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

void StyledButton::animatePress(bool down)
{
    m_animation->stop();
    // Starts from the amount reached so far, so a reversal does not jump: a press let go at 0.4
    // eases from 0.4 to 0. The shorter way still takes the full duration.
    m_animation->setStartValue(m_pressAmount);
    m_animation->setEndValue(down ? 1.0 : 0.0);
    m_animation->start();
}

QSize StyledButton::sizeHint() const
{
    const ButtonLook look = ButtonLook::of(m_style);
    const QFont font = Typography::font(labelPoints(), labelWeight());
    const QFontMetricsF fm(font);
    qreal width = fm.horizontalAdvance(m_title);
    qreal height = fm.height();
    if (!m_symbol.isEmpty()) {
        const qreal box = SymbolCatalog::boxSize(symbolPoints());
        // The gap counts only between a symbol and a title; a button with a symbol alone is just
        // box plus padding.
        width += box + (m_title.isEmpty() ? 0 : m_symbolSpacing.value_or(kSymbolSpacing));
        height = std::max(height, box);
    }
    // Rounded up so that no fraction of the label is cut: a label 83.2 wide with padding 12 gives
    // 107.2, hence 108.
    return QSize(int(std::ceil(width + 2 * look.paddingHorizontal)),
        int(std::ceil(height + 2 * look.paddingVertical)));
}

qreal StyledButton::focusRingRadius() const
{
    return ButtonLook::of(m_style).cornerRadius;
}

void StyledButton::paintEvent(QPaintEvent *)
{
    const ButtonLook look = ButtonLook::of(m_style);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);

    const QRectF bounds(rect());
    // With a pressedScale of 0.96, half a press gives 1 - 0.04 * 0.5 = 0.98.
    const qreal scale = 1.0 - (1.0 - look.pressedScale) * m_pressAmount;
    if (scale != 1.0) {
        // Moves the origin to the centre and back, so the button shrinks about its middle and not
        // towards its top left corner. The transform stays on for the outline and the label too.
        painter.translate(bounds.center());
        painter.scale(scale, scale);
        painter.translate(-bounds.center());
    }

    const QPainterPath shape = ContinuousShape::roundedRect(bounds, look.cornerRadius);
    QColor fill = look.fill.resolved(this);
    // Goes from 1 to 0.8 by way of 0.9 at half a press, for example. The result multiplies the
    // colour's own alpha, so a translucent fill stays translucent.
    const qreal fillOpacity = look.fillOpacity + (look.pressedFillOpacity - look.fillOpacity) * m_pressAmount;
    fill.setAlphaF(fill.alphaF() * fillOpacity);
    if (fill.alpha() > 0)
        painter.fillPath(shape, fill);
    if (look.outline) {
        // Inset by half the line, so the whole line stays inside the widget.
        painter.setPen(QPen(look.outline->resolved(this), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), look.cornerRadius - 0.5));
    }

    const QColor textColor = look.textColor.resolved(this);
    const QFont font = Typography::font(labelPoints(), labelWeight());
    const QFontMetricsF fm(font);
    const qreal textWidth = fm.horizontalAdvance(m_title);
    const qreal symbolSize = symbolPoints();
    const QFont::Weight symbolWeight = m_symbolWeight.value_or(labelWeight());
    // Box and gap are 0 when there is no symbol, so the sums below hold for every mix of symbol
    // and title.
    const qreal box = m_symbol.isEmpty() ? 0 : SymbolCatalog::boxSize(symbolSize);
    const qreal gap
        = (m_symbol.isEmpty() || m_title.isEmpty()) ? 0 : m_symbolSpacing.value_or(kSymbolSpacing);
    const qreal contentWidth = box + gap + textWidth;
    const qreal left = (m_labelAlignment & Qt::AlignLeft) ? bounds.left() + look.paddingHorizontal
                                                          : bounds.center().x() - contentWidth / 2;
    // With left 10, box 18, gap 5 and a title 60 wide, a leading symbol sits at 10 and the title
    // at 33; a trailing symbol sits at 75 and the title at 10.
    const qreal textX = m_symbolTrails ? left : left + box + gap;
    const qreal symbolX = m_symbolTrails ? left + textWidth + gap : left;
    if (!m_symbol.isEmpty()) {
        SymbolCatalog::paint(&painter, QRectF(symbolX, bounds.center().y() - box / 2, box, box), m_symbol,
            symbolSize, textColor, symbolWeight);
    }
    painter.setFont(font);
    painter.setPen(textColor);
    // The extra point of width leaves room for rounding, so the last letter is not clipped.
    painter.drawText(QRectF(textX, bounds.top(), textWidth + 1, bounds.height()),
        Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

} // namespace Pellistrander
