#pragma once

#include <QWidget>

class QVariantAnimation;

namespace Pellistrander {

// The small indeterminate circular activity indicator (16 × 16): twelve spokes whose brightness
// runs round. It animates only while it is visible, so a hidden one costs nothing.
class ActivityIndicator : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSide = 16;

    explicit ActivityIndicator(QWidget *parent = nullptr);

    QSize sizeHint() const override { return QSize(kSide, kSide); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    bool isAnimating() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_animation;
    int m_step = 0;
};

} // namespace Pellistrander
