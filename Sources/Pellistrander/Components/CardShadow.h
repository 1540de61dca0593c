#pragma once

#include <QPointer>
#include <QWidget>

namespace Pellistrander {

// The drop shadow of one card (a Card, or any widget drawing the same panel, such as ListCard): a
// sibling of the card, stacked just under it and a little larger, that ignores the mouse and paints
// only the cached shadow image.
class CardShadow : public QWidget {
    Q_OBJECT
public:
    CardShadow(QWidget *card, QWidget *parent);

    // Matches the card's geometry, visibility and stacking.
    void follow();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPointer<QWidget> m_card;
    bool m_restacking = false;
};

} // namespace Pellistrander
