#pragma once

#include "Components/SymbolTile.h"

namespace Pellistrander {

// The symbol tile that heads each card of the access step: a 38-point rounded square in the colour at
// 12 % opacity, the symbol in the colour itself.
class OnboardingIcon : public SymbolTile {
    Q_OBJECT
public:
    OnboardingIcon(const QString &icon, const AdaptiveColor &color, QWidget *parent = nullptr);
};

} // namespace Pellistrander
