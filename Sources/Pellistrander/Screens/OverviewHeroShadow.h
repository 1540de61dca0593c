#pragma once

#include <QPointer>
#include <QWidget>

namespace Pellistrander {

// The drop shadow of the overview's hero block: a mouse-transparent sibling stacked just under the
// hero and a little larger, so the shadow can spill past the hero's clipped edges.
class OverviewHeroShadow : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kBlur = 16;
    static constexpr qreal kOffsetY = 6;

    OverviewHeroShadow(QWidget *hero, qreal cornerRadius, QWidget *parent);

    // Matches the hero's geometry, visibility and stacking.
    void follow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QMargins reach() const;

    QPointer<QWidget> m_hero;
    qreal m_cornerRadius;
    bool m_restacking = false;
};

} // namespace Pellistrander
