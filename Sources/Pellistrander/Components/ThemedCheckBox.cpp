/*
 * Replaces the look, size and click area of a QCheckBox and leaves its state handling to the base
 * class. boxRect, sizeHint and paintEvent share kBoxSide and kSpacing, so box, label and size stay
 * in step.
 */
#include "Components/ThemedCheckBox.h"

#include "Components/CheckButton.h"
#include "Theme/Theme.h"

#include <QFocusEvent>
#include <QFontMetrics>
#include <QPainter>

namespace Pellistrander {

namespace {

constexpr qreal kDisabledOpacity = 0.38;
constexpr qreal kFocusRingRadius = 4;

} // namespace

ThemedCheckBox::ThemedCheckBox(const QString &text, const QFont &font, QWidget *parent)
    : QCheckBox(text, parent)
{
    setFont(font);
    // Both Tab and a click give it the focus; the focus reason then decides about the ring.
    setFocusPolicy(Qt::StrongFocus);
}

QRect ThemedCheckBox::boxRect() const
{
    return QRect(0, (height() - kBoxSide) / 2, kBoxSide, kBoxSide);
}

QSize ThemedCheckBox::sizeHint() const
{
    const QFontMetrics metrics(font());
    return QSize(
        kBoxSide + kSpacing + metrics.horizontalAdvance(text()) + 1, std::max(kBoxSide, metrics.height()));
}

bool ThemedCheckBox::hitButton(const QPoint &pos) const
{
    // The whole widget takes clicks, including any space to the right of the label.
    return rect().contains(pos);
}

void ThemedCheckBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const bool dark = Theme::isDark(this);
    // Set before anything is drawn, so box and label dim alike.
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    CheckButton::paint(
        &painter, boxRect(), isChecked() ? SelectionState::on : SelectionState::off, false, dark);
    painter.setFont(font());
    painter.setPen(Theme::label().resolved(dark));
    painter.drawText(QRect(kBoxSide + kSpacing, 0, width() - kBoxSide - kSpacing, height()),
        Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}

void ThemedCheckBox::focusInEvent(QFocusEvent *event)
{
    // FocusRing::showsRing judges by the reason whether this focus gets a ring; losing the focus
    // always passes false.
    FocusRing::show(this, m_focusRing, FocusRing::showsRing(event->reason()), kFocusRingRadius);
    QCheckBox::focusInEvent(event);
}

void ThemedCheckBox::focusOutEvent(QFocusEvent *event)
{
    FocusRing::show(this, m_focusRing, false, kFocusRingRadius);
    QCheckBox::focusOutEvent(event);
}

} // namespace Pellistrander
