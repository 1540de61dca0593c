#include "Screens/Onboarding/OnboardingIcon.h"

namespace Pellistrander {

OnboardingIcon::OnboardingIcon(const QString &icon, const AdaptiveColor &color, QWidget *parent)
    : SymbolTile(QSizeF(38, 38), 9, color.withOpacity(0.12), icon, 15, color, QFont::DemiBold, parent)
{ }

} // namespace Pellistrander
