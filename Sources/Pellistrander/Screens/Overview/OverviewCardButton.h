#pragma once

#include "Components/PressableButton.h"
#include "Theme/AdaptiveColor.h"

#include <functional>

namespace Pellistrander {

// The borderless link at the foot of an overview counter card: its title (12 points, semibold) and a
// small chevron after it (9 points, bold), both in the card's colour, dimmed while pressed. A click,
// Space or Return calls `action` once. Its accessible name is the title.
class OverviewCardButton : public PressableButton {
    Q_OBJECT
public:
    OverviewCardButton(const QString &title, const AdaptiveColor &color, std::function<void()> action,
        QWidget *parent = nullptr);

    QString title() const { return text(); }
    void setTitle(const QString &title);
    void setColor(const AdaptiveColor &color);
    using PressableButton::setAction;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    qreal focusRingRadius() const override;
    void paintEvent(QPaintEvent *event) override;

private:
    AdaptiveColor m_color;
};

} // namespace Pellistrander
