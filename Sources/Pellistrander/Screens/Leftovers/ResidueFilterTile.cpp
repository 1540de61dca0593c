#include "Screens/Leftovers/ResidueFilterTile.h"

#include "Components/ContinuousShape.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Pellistrander {

namespace {

constexpr qreal kInset = 12;
constexpr qreal kRowSpacing = 8;
constexpr qreal kCornerRadius = 12;
constexpr qreal kIconPoints = 13;
constexpr qreal kCheckPoints = 12;
constexpr qreal kTitlePoints = 11.5;
constexpr qreal kTitleMinimumScale = 0.8;
constexpr qreal kCountPoints = 20;
constexpr qreal kSizePoints = 10.5;
constexpr qreal kCountToSize = 5;

QFont titleFont(qreal points)
{
    return Typography::font(points, QFont::Medium);
}
QFont countFont()
{
    return Typography::font(kCountPoints, QFont::Bold, FontDesign::rounded);
}
QFont sizeFont()
{
    return Typography::font(kSizePoints, QFont::Normal);
}

qreal iconRowHeight()
{
    return std::max(SymbolCatalog::boxSize(kIconPoints), SymbolCatalog::boxSize(kCheckPoints));
}

// The third row's height: the taller of the two texts once their first baselines line up.
qreal valueRowHeight()
{
    const QFontMetricsF count(countFont());
    const QFontMetricsF size(sizeFont());
    return std::max(count.ascent(), size.ascent()) + std::max(count.descent(), size.descent());
}

} // namespace

ResidueFilterTile::ResidueFilterTile(const QString &title, qsizetype count, qint64 size, const QString &icon,
    const AdaptiveColor &color, bool isSelected, std::function<void()> action, QWidget *parent)
    : PressableButton(std::move(action), parent)
    , m_title(title)
    , m_count(count)
    , m_size(size)
    , m_icon(icon)
    , m_color(color)
    , m_isSelected(isSelected)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setText(title);
    // Checkable so that assistive tools read the current filter as a checked state; the check follows
    // isSelected only, never a click of its own.
    setCheckable(true);
    setChecked(m_isSelected);
    describe();
}

void ResidueFilterTile::setValues(qsizetype count, qint64 size, bool isSelected)
{
    if (count == m_count && size == m_size && isSelected == m_isSelected)
        return;
    m_count = count;
    m_size = size;
    m_isSelected = isSelected;
    setChecked(m_isSelected);
    describe();
    update();
}

void ResidueFilterTile::nextCheckState()
{
    // A click chooses the filter through the action; the screen then passes the selection back.
}

void ResidueFilterTile::checkStateSet()
{
    // The accessible Toggle action sets the check directly: it chooses the filter as a click does, and
    // the check returns to what the screen says.
    if (isChecked() == m_isSelected)
        return;
    const bool chosen = isChecked();
    setChecked(m_isSelected);
    if (chosen)
        click();
}

QString ResidueFilterTile::countText() const
{
    return QString::number(m_count);
}

QString ResidueFilterTile::sizeText() const
{
    return CleanCore::DisplayFormat::bytes(m_size);
}

void ResidueFilterTile::describe()
{
    setAccessibleName(m_title);
    setAccessibleDescription(countText() + QStringLiteral(" · ") + sizeText()
        + (m_isSelected ? QStringLiteral(" · выбрано") : QString()));
}

qreal ResidueFilterTile::titlePoints(const QString &title, qreal width)
{
    const qreal smallest = kTitlePoints * kTitleMinimumScale;
    qreal points = kTitlePoints;
    const qreal fullWidth = QFontMetricsF(titleFont(points)).horizontalAdvance(title);
    if (fullWidth <= width)
        return points;
    // Text width is close to proportional to the size; the loop settles the rounding of real glyphs.
    points = std::max(smallest, kTitlePoints * width / fullWidth);
    while (points > smallest && QFontMetricsF(titleFont(points)).horizontalAdvance(title) > width)
        points = std::max(smallest, points - 0.25);
    return points;
}

QSize ResidueFilterTile::sizeHint() const
{
    const qreal width = std::max(QFontMetricsF(titleFont(kTitlePoints)).horizontalAdvance(m_title),
        QFontMetricsF(countFont()).horizontalAdvance(countText()) + kCountToSize
            + QFontMetricsF(sizeFont()).horizontalAdvance(sizeText()));
    const qreal height = iconRowHeight() + kRowSpacing + QFontMetricsF(titleFont(kTitlePoints)).height()
        + kRowSpacing + valueRowHeight();
    return QSize(int(std::ceil(width + 2 * kInset)), int(std::ceil(height + 2 * kInset)));
}

QSize ResidueFilterTile::minimumSizeHint() const
{
    // Four tiles share a row; each may become narrow, its texts then shrink or are cut.
    return QSize(int(2 * kInset + SymbolCatalog::boxSize(kIconPoints)), sizeHint().height());
}

qreal ResidueFilterTile::focusRingRadius() const
{
    return kCornerRadius;
}

void ResidueFilterTile::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QRectF bounds(rect());

    const QPainterPath shape = ContinuousShape::roundedRect(bounds, kCornerRadius);
    painter.fillPath(shape, (m_isSelected ? Theme::accentSoft() : Theme::surfaceMuted()).resolved(this));
    // Half a point in, so the whole 1-point line lies inside the tile.
    painter.setPen(
        QPen(m_isSelected ? Theme::accent().withOpacity(0.45).resolved(this) : Theme::border().resolved(this),
            1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(
        ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));

    const QRectF content = bounds.adjusted(kInset, kInset, -kInset, -kInset);
    qreal y = content.top();

    // Row 1: the filter's symbol, and the check mark of the current filter at the far end.
    const qreal rowHeight = iconRowHeight();
    const qreal iconBox = SymbolCatalog::boxSize(kIconPoints);
    SymbolCatalog::paint(&painter, QRectF(content.left(), y + (rowHeight - iconBox) / 2, iconBox, iconBox),
        m_icon, kIconPoints, m_color.resolved(this), QFont::DemiBold);
    if (m_isSelected) {
        const qreal checkBox = SymbolCatalog::boxSize(kCheckPoints);
        SymbolCatalog::paint(&painter,
            QRectF(content.right() - checkBox, y + (rowHeight - checkBox) / 2, checkBox, checkBox),
            u"checkmark.circle.fill", kCheckPoints, Theme::accent().resolved(this), QFont::DemiBold);
    }
    y += rowHeight + kRowSpacing;

    // Row 2: the name, shrunk down to 80 % before it is cut.
    const QColor secondary = Theme::secondaryLabel().resolved(this);
    const QFont font = titleFont(titlePoints(m_title, content.width()));
    const QFontMetricsF metrics(font);
    const qreal titleHeight = QFontMetricsF(titleFont(kTitlePoints)).height();
    painter.setFont(font);
    painter.setPen(secondary);
    painter.drawText(QRectF(content.left(), y, content.width(), titleHeight),
        Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(m_title, Qt::ElideRight, content.width()));
    y += titleHeight + kRowSpacing;

    // Row 3: the count and the size on one baseline.
    const QFontMetricsF countMetrics(countFont());
    const QFontMetricsF sizeMetrics(sizeFont());
    const qreal baseline = y + std::max(countMetrics.ascent(), sizeMetrics.ascent());
    const QString count = countText();
    const qreal countWidth = std::min(countMetrics.horizontalAdvance(count), content.width());
    painter.setFont(countFont());
    painter.setPen(Theme::label().resolved(this));
    painter.drawText(
        QPointF(content.left(), baseline), countMetrics.elidedText(count, Qt::ElideRight, content.width()));
    const qreal sizeLeft = content.left() + countWidth + kCountToSize;
    const qreal sizeRoom = content.right() - sizeLeft;
    if (sizeRoom > 0) {
        painter.setFont(sizeFont());
        painter.setPen(secondary);
        painter.drawText(
            QPointF(sizeLeft, baseline), sizeMetrics.elidedText(sizeText(), Qt::ElideRight, sizeRoom));
    }
}

void ResidueFilterTile::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

} // namespace Pellistrander
