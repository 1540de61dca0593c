/*
 * Draws a capsule track with either a filled share or a moving segment, chosen by whether a
 * fraction is set. setFraction() is the one way in: it normalises the value, then brings the
 * animation, the painting and the accessibility events into line with it. The sweep feeds a phase
 * from 0 to 1 to paintEvent() and is started and stopped as the widget is shown and hidden.
 */
#include "Components/LinearProgressBar.h"

#include "Components/ContinuousShape.h"
#include "Components/ControlAccessibility.h"
#include "Theme/Theme.h"

#include <QAccessible>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace Pellistrander {

namespace {
constexpr int kSweepMilliseconds = 1300;
constexpr qreal kSegmentShare = 0.3;
constexpr qreal kTrackOpacity = 0.12;
} // namespace

LinearProgressBar::LinearProgressBar(std::optional<double> fraction, QWidget *parent)
    : QWidget(parent)
    , m_sweep(new QVariantAnimation(this))
{
    ControlAccessibility::install();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    m_sweep->setStartValue(0.0);
    m_sweep->setEndValue(1.0);
    m_sweep->setDuration(kSweepMilliseconds);
    m_sweep->setLoopCount(-1);
    connect(m_sweep, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_phase = value.toReal();
        update();
    });
    setFraction(fraction);
}

double LinearProgressBar::clamped(double fraction)
{
    // NaN has to be caught here: it is unequal to itself, so setFraction() would otherwise take
    // each repeated NaN for a change and announce it again.
    if (std::isnan(fraction) || fraction <= 0)
        return 0;
    return fraction > 1 ? 1 : fraction;
}

void LinearProgressBar::setFraction(std::optional<double> fraction)
{
    std::optional<double> value;
    if (fraction)
        value = clamped(*fraction);
    if (value == m_fraction)
        return;
    const bool wasIndeterminate = !m_fraction.has_value();
    m_fraction = value;
    updateAnimation();
    update();
    if (wasIndeterminate != !m_fraction.has_value()) {
        // The state in this event says which flag changed, not its new value, so `busy` is set in
        // both directions.
        QAccessible::State changed;
        changed.busy = true;
        QAccessibleStateChangeEvent event(this, changed);
        ControlAccessibility::announce(&event);
    }
    if (m_fraction) {
        QAccessibleValueChangeEvent event(this, *m_fraction);
        ControlAccessibility::announce(&event);
    }
}

void LinearProgressBar::updateAnimation()
{
    // Also called from showEvent(), because a bar created without a fraction leaves setFraction()
    // early, before anything could start the sweep.
    if (!m_fraction && isVisible())
        m_sweep->start();
    else
        m_sweep->stop();
}

void LinearProgressBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateAnimation();
}

void LinearProgressBar::hideEvent(QHideEvent *event)
{
    m_sweep->stop();
    QWidget::hideEvent(event);
}

void LinearProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF track(rect());
    const qreal radius = track.height() / 2;
    QColor trackColor = Theme::label().resolved(this);
    trackColor.setAlphaF(kTrackOpacity);
    painter.fillPath(ContinuousShape::capsule(track), trackColor);

    const QColor accent = Theme::accent().resolved(this);
    QRectF bar;
    if (m_fraction) {
        bar = QRectF(track.left(), track.top(), track.width() * *m_fraction, track.height());
    } else {
        // The segment enters at the left and leaves at the right.
        const qreal segment = track.width() * kSegmentShare;
        // On a track 200 wide the segment is 60 wide, and its left edge runs from -60 at phase 0
        // through 70 at 0.5 to 200 at 1. Both ends lie fully outside, so the loop restarts without
        // a visible jump.
        const qreal left = track.left() - segment + (track.width() + segment) * m_phase;
        bar = QRectF(left, track.top(), segment, track.height()).intersected(track);
    }
    if (bar.width() <= 0)
        return;
    // A narrow bar has smaller corners than the track (2 points wide gives a radius of 1, not 3),
    // so without the clip it would stick out of the track's rounded end.
    painter.setClipPath(ContinuousShape::capsule(track));
    painter.fillPath(ContinuousShape::roundedRect(bar, std::min(radius, bar.width() / 2)), accent);
}

} // namespace Pellistrander
