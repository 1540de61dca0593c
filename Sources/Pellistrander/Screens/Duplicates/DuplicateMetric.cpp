/*
 * Paints a symbol tile with a figure and a caption beside it, without child widgets. valuePoints()
 * fits the figure's type size to the current width, and paintEvent() cuts with an ellipsis what
 * still does not fit. The size hints use the same font helpers and constants as the painting, so a
 * change to the text layout has to keep both in step.
 */
#include "Screens/Duplicates/DuplicateMetric.h"

#include "Components/SymbolTile.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Pellistrander {

namespace {

constexpr qreal kTileRadius = 9;
constexpr qreal kSymbolPoints = 14;
constexpr qreal kSpacing = 10;
constexpr qreal kLineSpacing = 1;
constexpr qreal kLabelPoints = 10.5;
constexpr qreal kTileOpacity = 0.12;

QFont valueFont(qreal points)
{
    return Typography::font(points, QFont::Bold, FontDesign::rounded);
}

QFont labelFont()
{
    return Typography::font(kLabelPoints);
}

qreal textBlockHeight()
{
    // Uses the full figure size even when the figure is drawn smaller, so the block's height does
    // not depend on the width.
    return QFontMetricsF(valueFont(DuplicateMetric::kValuePoints)).height() + kLineSpacing
        + QFontMetricsF(labelFont()).height();
}

} // namespace

DuplicateMetric::DuplicateMetric(const QString &icon, const AdaptiveColor &color, const QString &value,
    const QString &label, QWidget *parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_color(color)
    , m_value(value)
    , m_label(label)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(value + QLatin1Char(' ') + label);
}

void DuplicateMetric::setValue(const QString &value)
{
    if (value == m_value)
        return;
    m_value = value;
    // The name is built from figure and caption, so it has to be renewed with the figure. The new
    // text may also want another width, hence updateGeometry() besides the repaint.
    setAccessibleName(value + QLatin1Char(' ') + m_label);
    updateGeometry();
    update();
}

qreal DuplicateMetric::textLeft() const
{
    return kTileSide + kSpacing;
}

qreal DuplicateMetric::valueWidth(qreal points) const
{
    return QFontMetricsF(valueFont(points)).horizontalAdvance(m_value);
}

qreal DuplicateMetric::valuePoints() const
{
    const qreal available = width() - textLeft();
    const qreal natural = valueWidth(kValuePoints);
    // The second test covers an empty figure, whose width of 0 would otherwise be divided by
    // below.
    if (natural <= available || natural <= 0)
        return kValuePoints;
    // With 80 points free, a figure 100 wide is set at 17 * 0.8 = 13.6. With 50 free the ratio 0.5
    // is raised to 0.7, which gives 11.9, and the rest is elided when painting.
    return kValuePoints * std::max(kMinimumScale, available / natural);
}

QSize DuplicateMetric::sizeHint() const
{
    const qreal text
        = std::max(valueWidth(kValuePoints), QFontMetricsF(labelFont()).horizontalAdvance(m_label));
    // Rounded up, since a width even a fraction too small would make valuePoints() shrink the
    // figure at the widget's own preferred size.
    return QSize(int(std::ceil(textLeft() + text)), int(std::ceil(std::max(kTileSide, textBlockHeight()))));
}

QSize DuplicateMetric::minimumSizeHint() const
{
    // The figure may shrink to 70 %; the caption is cut like any one-line text.
    const qreal text = valueWidth(kValuePoints * kMinimumScale);
    return QSize(int(std::ceil(textLeft() + text)), sizeHint().height());
}

void DuplicateMetric::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QColor tint = m_color.resolved(this);
    QColor fill = tint;
    // Scales the tint's own alpha instead of replacing it, so a half-transparent tint gives 0.06
    // and not 0.12.
    fill.setAlphaF(tint.alphaF() * kTileOpacity);
    const qreal centre = height() / 2.0;
    SymbolTile::paint(&painter, QRectF(0, centre - kTileSide / 2, kTileSide, kTileSide), kTileRadius, fill,
        m_icon, kSymbolPoints, tint, QFont::DemiBold);

    const qreal left = textLeft();
    // A widget narrower than the tile and its gap would give a negative text width, so it stops at
    // 0.
    const qreal available = std::max<qreal>(0, width() - left);
    // Measured at full size, not at the size in use: a shrunken figure is centred in the same band
    // and the caption stays where it is.
    const qreal valueHeight = QFontMetricsF(valueFont(kValuePoints)).height();
    const qreal labelHeight = QFontMetricsF(labelFont()).height();
    qreal y = centre - textBlockHeight() / 2;

    const QFont value = valueFont(valuePoints());
    painter.setFont(value);
    painter.setPen(Theme::label().resolved(this));
    painter.drawText(QRectF(left, y, available, valueHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(value).elidedText(m_value, Qt::ElideRight, available));
    y += valueHeight + kLineSpacing;

    painter.setFont(labelFont());
    painter.setPen(Theme::secondaryLabel().resolved(this));
    painter.drawText(QRectF(left, y, available, labelHeight), Qt::AlignLeft | Qt::AlignVCenter,
        QFontMetricsF(labelFont()).elidedText(m_label, Qt::ElideRight, available));
}

} // namespace Pellistrander
