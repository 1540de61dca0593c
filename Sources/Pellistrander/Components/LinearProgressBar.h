#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

namespace Pellistrander {

// A thin linear progress bar in the accent colour. Without a fraction it is indeterminate (a
// segment sweeps across, only while visible); with one it is filled to the fraction clamped to
// 0…1, where NaN counts as no progress. Its accessible role is a progress bar.
class LinearProgressBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 6;

    explicit LinearProgressBar(std::optional<double> fraction = std::nullopt, QWidget *parent = nullptr);

    // The clamped value, or nothing while indeterminate.
    std::optional<double> fraction() const { return m_fraction; }
    void setFraction(std::optional<double> fraction);
    bool isIndeterminate() const { return !m_fraction.has_value(); }

    static double clamped(double fraction);

    QSize sizeHint() const override { return QSize(120, kHeight); }
    QSize minimumSizeHint() const override { return QSize(kHeight * 2, kHeight); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void updateAnimation();

    std::optional<double> m_fraction;
    QVariantAnimation *m_sweep;
    qreal m_phase = 0;
};

} // namespace Pellistrander
