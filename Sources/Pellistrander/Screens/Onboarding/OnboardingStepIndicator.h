#pragma once

#include <QWidget>

namespace Pellistrander {

// Three capsules, one per setup step: long for the current step, short for the others; accent up to
// and including the current step, neutral for the steps ahead.
class OnboardingStepIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kStepCount = 3;
    static constexpr int kHeight = 6;
    static constexpr int kCurrentWidth = 24;
    static constexpr int kOtherWidth = 8;
    static constexpr int kSpacing = 5;

    explicit OnboardingStepIndicator(QWidget *parent = nullptr);

    int step() const { return m_step; }
    void setStep(int step);

    // Where capsule `index` is drawn for the current step.
    QRectF capsuleRect(int index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_step = 0;
};

} // namespace Pellistrander
