/*
 * Applies the card's own constants to a shadow for whatever widget is passed in.
 */
#include "Components/CardShadow.h"

#include "Components/Card.h"

namespace Pellistrander {

CardShadow::CardShadow(QWidget *card, QWidget *parent)
    : SiblingShadow(card, Card::kCornerRadius, Card::kShadowBlur, Card::kShadowOffsetY, parent)
{ }

} // namespace Pellistrander
