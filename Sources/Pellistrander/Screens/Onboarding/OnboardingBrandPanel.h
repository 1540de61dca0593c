#pragma once

#include <QWidget>

namespace Pellistrander {

// The left panel of the setup: a deep blue gradient with two faint circles, the product's name, its
// slogan and promises, and a footnote. 360 points wide; it clips whatever reaches past its edges.
class OnboardingBrandPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 360;

    explicit OnboardingBrandPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Pellistrander
