/*
 * Shows a three-valued tick box and announces its changes to assistive tools. Clicks go to the
 * action held by the base class, and the shown state changes only through setState, which repaints
 * and then sends the event. The drawing itself is a static function that depends only on its
 * arguments, so the widget and other painters share it.
 */
#include "Components/CheckButton.h"

#include "Components/ContinuousShape.h"
#include "Components/ControlAccessibility.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"

#include <QAccessible>
#include <QPainter>

namespace Pellistrander {

namespace {

constexpr qreal kCornerRadius = 5.5;
constexpr qreal kLineWidth = 1.3;
constexpr qreal kGlyphPoints = 10;
constexpr qreal kDisabledOpacity = 0.38;

} // namespace

CheckButton::CheckButton(QWidget *parent)
    : CheckButton(SelectionState::off, false, {}, parent)
{ }

CheckButton::CheckButton(SelectionState state, std::function<void()> action, QWidget *parent)
    : CheckButton(state, false, std::move(action), parent)
{ }

CheckButton::CheckButton(SelectionState state, bool disabled, std::function<void()> action, QWidget *parent)
    : PressableButton(std::move(action), parent)
    , m_state(state)
{
    ControlAccessibility::install();
    // The box is reached with Tab, but a click does not take the focus from the widget that has
    // it.
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(kSide, kSide);
    setEnabled(!disabled);
}

void CheckButton::setState(SelectionState state)
{
    // Setting the current state again causes neither a repaint nor an announcement.
    if (state == m_state)
        return;
    m_state = state;
    update();
    // These flags say which states may have changed, not their new values. A listener reads those
    // back from the interface, so m_state must be set before the event is sent.
    QAccessible::State changed;
    changed.checked = true;
    changed.checkStateMixed = true;
    QAccessibleStateChangeEvent event(this, changed);
    ControlAccessibility::announce(&event);
}

void CheckButton::paint(QPainter *painter, const QRectF &box, SelectionState state, bool disabled, bool dark)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // Multiplying keeps an opacity the caller has already set: at 0.5, a disabled box is drawn at
    // 0.19.
    if (disabled)
        painter->setOpacity(painter->opacity() * kDisabledOpacity);
    const bool ticked = state != SelectionState::off;
    const QColor accent = Theme::accent().resolved(dark);
    // The line is centred on the edge of the square; the square is inset so none of it is cut off.
    const QRectF square = box.adjusted(kLineWidth / 2, kLineWidth / 2, -kLineWidth / 2, -kLineWidth / 2);
    // The radius loses the same half line width as the square: 5.5 - 0.65 = 4.85, on a side of 19
    // - 1.3 = 17.7. The outer edge of the line thus keeps the full radius.
    const QPainterPath shape = ContinuousShape::roundedRect(square, kCornerRadius - kLineWidth / 2);
    if (ticked)
        painter->fillPath(shape, accent);
    // A ticked box has its outline in the fill colour, so the two merge into one solid shape.
    painter->setPen(QPen(ticked ? accent : Theme::borderStrong().resolved(dark), kLineWidth));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(shape);
    if (state == SelectionState::on)
        SymbolCatalog::paint(painter, box, u"checkmark", kGlyphPoints, Qt::white, QFont::ExtraBold);
    else if (state == SelectionState::mixed)
        SymbolCatalog::paint(painter, box, u"minus", kGlyphPoints, Qt::white, QFont::ExtraBold);
    painter->restore();
}

qreal CheckButton::focusRingRadius() const
{
    // The ring follows the outer corner of the box, not the inset path that is stroked.
    return kCornerRadius;
}

void CheckButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF box(0, 0, kSide, kSide);
    paint(&painter, box, m_state, !isEnabled(), Theme::isDark(this));
}

} // namespace Pellistrander
