#pragma once

#include <QPointer>
#include <QWidget>

namespace Pellistrander {

class Card;

// The drop shadow of one Card: a sibling of the card, stacked just under it and a little larger,
// that ignores the mouse and paints only the cached shadow image.
class CardShadow : public QWidget {
    Q_OBJECT
public:
    CardShadow(Card *card, QWidget *parent);

    // Matches the card's geometry, visibility and stacking.
    void follow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<Card> m_card;
    bool m_restacking = false;
};

} // namespace Pellistrander
