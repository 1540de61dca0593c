#pragma once

#include "Theme/AdaptiveColor.h"

#include <QWidget>

#include <optional>

namespace Pellistrander {

// A plain continuous rounded rectangle behind a block of the onboarding steps (the folder list, the
// instructions, the welcome points), optionally outlined with a 1-point line. Lay the block out in it.
class OnboardingPanel : public QWidget {
    Q_OBJECT
public:
    OnboardingPanel(qreal cornerRadius, const AdaptiveColor &fill,
        const std::optional<AdaptiveColor> &outline = std::nullopt, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal m_cornerRadius;
    AdaptiveColor m_fill;
    std::optional<AdaptiveColor> m_outline;
};

} // namespace Pellistrander
