#include "Screens/Onboarding/OnboardingPanel.h"

#include "Components/ContinuousShape.h"

#include <QPainter>

namespace Pellistrander {

OnboardingPanel::OnboardingPanel(qreal cornerRadius, const AdaptiveColor &fill,
    const std::optional<AdaptiveColor> &outline, QWidget *parent)
    : QWidget(parent)
    , m_cornerRadius(cornerRadius)
    , m_fill(fill)
    , m_outline(outline)
{ }

void OnboardingPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(ContinuousShape::roundedRect(bounds, m_cornerRadius), m_fill.resolved(this));
    if (m_outline) {
        // Inset by half the line, so the whole line stays inside the panel.
        painter.setPen(QPen(m_outline->resolved(this), 1.0));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(
            ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), m_cornerRadius - 0.5));
    }
}

} // namespace Pellistrander
