#pragma once

#include "Components/SiblingShadow.h"

namespace Pellistrander {

// The drop shadow of one card (a Card, or any widget drawing the same panel, such as ListCard), with
// the card's corner radius, blur and offset.
class CardShadow : public SiblingShadow {
    Q_OBJECT
public:
    CardShadow(QWidget *card, QWidget *parent);
};

} // namespace Pellistrander
