#include "CardShadow.h"

#include "Card.h"
#include "ShadowPainter.h"
#include "Theme.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

namespace {

QMargins shadowMargins()
{
    const QMarginsF reach = ShadowPainter::reach(Card::kShadowBlur, QPointF(0, Card::kShadowOffsetY));
    return QMargins(int(std::ceil(reach.left())), int(std::ceil(reach.top())), int(std::ceil(reach.right())),
        int(std::ceil(reach.bottom())));
}

} // namespace

CardShadow::CardShadow(QWidget *card, QWidget *parent)
    : QWidget(parent)
    , m_card(card)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

void CardShadow::follow()
{
    if (!m_card || m_restacking)
        return;
    setGeometry(m_card->geometry().marginsAdded(shadowMargins()));
    const bool shown = m_card->isVisibleTo(parentWidget());
    if (shown != isVisibleTo(parentWidget()))
        setVisible(shown);
    // Restacking sends the card a z-order change, which would bring us back here.
    m_restacking = true;
    stackUnder(m_card);
    m_restacking = false;
}

void CardShadow::paintEvent(QPaintEvent *)
{
    if (!m_card)
        return;
    QPainter painter(this);
    const QMargins m = shadowMargins();
    const QRectF shape(m.left(), m.top(), m_card->width(), m_card->height());
    ShadowPainter::paint(&painter, shape, Card::kCornerRadius, Theme::shadow().resolved(m_card.data()),
        Card::kShadowBlur, QPointF(0, Card::kShadowOffsetY));
}

} // namespace Pellistrander
