#pragma once

#include "Components/SiblingShadow.h"

namespace Pellistrander {

// The drop shadow of the overview's hero block, deeper than a card's.
class OverviewHeroShadow : public SiblingShadow {
    Q_OBJECT
public:
    static constexpr qreal kBlur = 16;
    static constexpr qreal kOffsetY = 6;

    OverviewHeroShadow(QWidget *hero, qreal cornerRadius, QWidget *parent);
};

} // namespace Pellistrander
