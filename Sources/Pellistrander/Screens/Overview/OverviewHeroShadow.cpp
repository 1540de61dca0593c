/*
 * Forwards to SiblingShadow with a fixed blur and offset, then sets an object name.
 */
#include "Screens/Overview/OverviewHeroShadow.h"

namespace Pellistrander {

OverviewHeroShadow::OverviewHeroShadow(QWidget *hero, qreal cornerRadius, QWidget *parent)
    : SiblingShadow(hero, cornerRadius, kBlur, kOffsetY, parent)
{
    setObjectName(QStringLiteral("heroShadow"));
}

} // namespace Pellistrander
