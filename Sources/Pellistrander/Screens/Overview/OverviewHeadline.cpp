/*
 * Fits one line of text to the widget's width by measuring it: drawnPoints picks a size, drawnText
 * cuts the line at that size, and paintEvent draws the result in place of QLabel's own painting.
 * Size and line are worked out afresh from the current text and width, so there is no cached value
 * to keep up to date.
 */
#include "Screens/Overview/OverviewHeadline.h"

#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

namespace {

QFont headlineFont(qreal points)
{
    return Typography::font(points, QFont::Bold, FontDesign::rounded);
}

} // namespace

OverviewHeadline::OverviewHeadline(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setFont(headlineFont(kPoints));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

qreal OverviewHeadline::drawnPoints() const
{
    const qreal natural = QFontMetricsF(headlineFont(kPoints)).horizontalAdvance(text());
    // Text that fits keeps the full size. The second test covers empty text and keeps zero out of
    // the division below.
    if (natural <= width() || natural <= 0)
        return kPoints;
    // Glyph widths do not scale exactly with the size; step down until the line fits.
    qreal points = std::max(kPoints * kMinimumScale, std::floor(kPoints * width() / natural * 4) / 4);
    while (points > kPoints * kMinimumScale
        && QFontMetricsF(headlineFont(points)).horizontalAdvance(text()) > width())
        points = std::max(kPoints * kMinimumScale, points - 0.25);
    return points;
}

QString OverviewHeadline::drawnText() const
{
    // Cut with the same fractional metrics that chose the size.
    return QFontMetricsF(headlineFont(drawnPoints())).elidedText(text(), Qt::ElideRight, width());
}

QSize OverviewHeadline::sizeHint() const
{
    const QFontMetricsF fm(headlineFont(kPoints));
    return QSize(int(std::ceil(fm.horizontalAdvance(text()))), int(std::ceil(fm.height())));
}

QSize OverviewHeadline::minimumSizeHint() const
{
    // The zero width lets a layout make the label narrower than its text, which is when the
    // shrinking applies.
    return QSize(0, sizeHint().height());
}

void OverviewHeadline::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal points = drawnPoints();
    painter.setFont(headlineFont(points));
    painter.setPen(Theme::label().resolved(this));
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter, drawnText());
}

} // namespace Pellistrander
