#pragma once

#include <QWidget>

namespace Pellistrander {

// The upright rule between two safety steps: 1 × 86 points in the border colour.
class OverviewStepDivider : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 86;

    explicit OverviewStepDivider(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace Pellistrander
