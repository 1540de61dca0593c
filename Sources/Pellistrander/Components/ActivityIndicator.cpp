/*
 * Draws a turning ring of spokes from one step counter. A looping animation, started on show and
 * stopped on hide, moves the counter, and each change of step asks for a repaint that works out
 * every spoke's fading from it.
 */
#include "Components/ActivityIndicator.h"

#include "Theme/Theme.h"

#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace Pellistrander {

namespace {
constexpr int kSpokes = 12;
constexpr int kTurnMilliseconds = 1000;
} // namespace

ActivityIndicator::ActivityIndicator(QWidget *parent)
    : QWidget(parent)
    , m_animation(new QVariantAnimation(this))
{
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setStartValue(0);
    // The end value is one past the last step, so each of the 12 steps gets an equal share of the
    // turn, about 83 ms.
    m_animation->setEndValue(kSpokes);
    m_animation->setDuration(kTurnMilliseconds);
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        // The end value 12 wraps to 0, the same step the next loop starts with, so the turn has no
        // jump. Values that keep the step cause no repaint.
        const int step = value.toInt() % kSpokes;
        if (step != m_step) {
            m_step = step;
            update();
        }
    });
}

bool ActivityIndicator::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ActivityIndicator::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_animation->start();
}

void ActivityIndicator::hideEvent(QHideEvent *event)
{
    m_animation->stop();
    QWidget::hideEvent(event);
}

void ActivityIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor base = Theme::label().resolved(this);
    const QPointF centre = QRectF(rect()).center();
    const qreal outer = kSide / 2.0 - 0.5;
    const qreal inner = outer * 0.5;
    QPen pen(base, 1.6, Qt::SolidLine, Qt::RoundCap);
    for (int i = 0; i < kSpokes; ++i) {
        // The spoke at m_step is the brightest; the ones behind it fade.
        const int age = (m_step - i + kSpokes) % kSpokes;
        QColor c = base;
        // Opacity falls evenly with age, from full at 0 to a quarter at 11. With m_step 2, spoke 1
        // has age 1, while spoke 3 has age (2 - 3 + 12) % 12 = 11 and is the faintest.
        c.setAlphaF(base.alphaF() * (1.0 - 0.75 * age / (kSpokes - 1)));
        pen.setColor(c);
        painter.setPen(pen);
        // The quarter turn taken off puts spoke 0 at the top; as y grows downwards, higher numbers
        // follow clockwise.
        const qreal angle = 2 * M_PI * i / kSpokes - M_PI / 2;
        const QPointF dir(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + dir * inner, centre + dir * outer);
    }
}

} // namespace Pellistrander
