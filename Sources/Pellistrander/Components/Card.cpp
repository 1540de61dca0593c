/*
 * Lays out one content widget inside a painted panel and keeps a separate shadow widget in step
 * with it. The constructor and later widget events both go through syncShadow, which hands the
 * tracked shadow pointer and a way to create one to SiblingShadow.
 */
#include "Components/Card.h"

#include "Components/CardShadow.h"
#include "Components/ContinuousShape.h"
#include "Theme/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace Pellistrander {

Card::Card(qreal padding, QWidget *content, QWidget *parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_layout(new QVBoxLayout(this))
{
    const int p = qRound(padding);
    m_layout->setContentsMargins(p, p, p, p);
    m_layout->setSpacing(0);
    if (content)
        setContent(content);
    syncShadow();
}

Card::~Card()
{
    // The shadow is a sibling, not a child, so Qt does not delete it with the card. The tracking
    // pointer is null if the parent has already destroyed it, and deleting null does nothing.
    delete m_shadow.data();
}

void Card::setPadding(qreal padding)
{
    m_padding = padding;
    // Layout margins are whole pixels, while padding() keeps the exact value: 12.5 is stored as
    // such but laid out as 13.
    const int p = qRound(padding);
    m_layout->setContentsMargins(p, p, p, p);
}

void Card::setContent(QWidget *content)
{
    // Without this check, setting the same widget again would delete it and then add the dead
    // pointer to the layout.
    if (m_content == content)
        return;
    delete m_content.data();
    m_content = content;
    if (content)
        m_layout->addWidget(content);
}

void Card::paint(QPainter *painter, const QRectF &rect, bool dark)
{
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(ContinuousShape::roundedRect(rect, kCornerRadius), Theme::surface().resolved(dark));
    // The 1-point line is centred on the edge; inset by half of it so it is not cut off.
    painter->setPen(QPen(Theme::border().resolved(dark), 1.0));
    painter->setBrush(Qt::NoBrush);
    // The radius shrinks by the same half point as the rectangle, to 15.5, so the line stays
    // parallel to the panel's edge.
    painter->drawPath(ContinuousShape::roundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
    painter->restore();
}

void Card::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paint(&painter, QRectF(rect()), Theme::isDark(this));
}

bool Card::event(QEvent *event)
{
    // The base class handles the event first, so the shadow is synchronised with the card's
    // updated state.
    const bool result = QWidget::event(event);
    if (SiblingShadow::followsAfter(event->type()))
        syncShadow();
    return result;
}

void Card::syncShadow()
{
    SiblingShadow::sync(this, m_shadow, [this](QWidget *parent) { return new CardShadow(this, parent); });
}

} // namespace Pellistrander
