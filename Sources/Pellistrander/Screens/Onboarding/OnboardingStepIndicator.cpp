/*
 * Lays out and paints the row of capsules from one piece of state, the current step. setStep
 * stores it and asks for a new layout and a repaint, sizeHint adds up the widths, and paintEvent
 * fills the rectangles that capsuleRect computes.
 */
#include "Screens/Onboarding/OnboardingStepIndicator.h"

#include "Components/ContinuousShape.h"
#include "Theme/Theme.h"

#include <QPainter>

namespace Pellistrander {

OnboardingStepIndicator::OnboardingStepIndicator(QWidget *parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void OnboardingStepIndicator::setStep(int step)
{
    if (step == m_step)
        return;
    m_step = step;
    updateGeometry();
    update();
}

QRectF OnboardingStepIndicator::capsuleRect(int index) const
{
    qreal x = 0;
    // At step 1, capsule 2 starts at (8 + 5) + (24 + 5) = 42 and ends at 50, the total that
    // sizeHint gives.
    for (int i = 0; i < index; ++i)
        x += (i == m_step ? kCurrentWidth : kOtherWidth) + kSpacing;
    const qreal top = (height() - kHeight) / 2.0;
    return QRectF(x, top, index == m_step ? kCurrentWidth : kOtherWidth, kHeight);
}

QSize OnboardingStepIndicator::sizeHint() const
{
    int width = (kStepCount - 1) * kSpacing;
    for (int i = 0; i < kStepCount; ++i)
        width += i == m_step ? kCurrentWidth : kOtherWidth;
    return QSize(width, kHeight);
}

void OnboardingStepIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < kStepCount; ++i) {
        const AdaptiveColor &fill = i <= m_step ? Theme::accent() : Theme::borderStrong();
        painter.fillPath(ContinuousShape::capsule(capsuleRect(i)), fill.resolved(this));
    }
}

} // namespace Pellistrander
