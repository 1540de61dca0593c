#include "Screens/Kit/ListCard.h"

#include "Components/Card.h"
#include "Components/ContinuousShape.h"
#include "Theme/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>
#include <QVBoxLayout>

#include <cmath>

namespace Pellistrander {

namespace {

QRegion regionOf(const QRectF &rect, qreal radius)
{
    return QRegion(ContinuousShape::roundedRect(rect, radius).toFillPolygon().toPolygon(), Qt::WindingFill);
}

} // namespace

ListCard::ListCard(QWidget *content, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ListCard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (content)
        setContent(content);
}

void ListCard::setContent(QWidget *content)
{
    if (m_content == content)
        return;
    delete m_content.data();
    m_content = content;
    if (!content)
        return;
    layout()->addWidget(content);
    content->installEventFilter(this);
    updateMask();
}

QRegion ListCard::clipRegion(const QSize &size)
{
    // Inside the 1-point outline, so the rows never cover it.
    constexpr qreal inset = 1;
    const qreal radius = Card::kCornerRadius - inset;
    const QRectF inner = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(inset, inset, -inset, -inset);
    if (inner.isEmpty())
        return QRegion();
    // The corners reach about 1.53 × radius into the edges. A tall list would make a polygon region
    // with a span per pixel row, so only the two corner bands are traced and the middle is one rect.
    const int band = int(std::ceil(radius * 1.6)) + 2;
    if (size.height() <= 4 * band)
        return regionOf(inner, radius);
    const QRectF sample(inner.left(), inner.top(), inner.width(), 3 * band);
    const QRegion top = regionOf(sample, radius) & QRect(0, 0, size.width(), band);
    const int bottomTop = size.height() - band;
    const QRegion bottom = regionOf(sample.translated(0, size.height() - 2 * inset - sample.height()), radius)
        & QRect(0, bottomTop, size.width(), band);
    const QRegion middle(QRect(int(inner.left()), band, int(inner.width()), bottomTop - band));
    return top | middle | bottom;
}

void ListCard::updateMask()
{
    if (m_content)
        m_content->setMask(clipRegion(m_content->size()));
}

void ListCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Card::paint(&painter, QRectF(rect()), Theme::isDark(this));
}

bool ListCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content && event->type() == QEvent::Resize)
        updateMask();
    return QWidget::eventFilter(watched, event);
}

} // namespace Pellistrander
