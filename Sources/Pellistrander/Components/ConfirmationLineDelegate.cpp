/*
 * Draws a confirmation row straight from the model's roles, without a widget per row. rowHeight()
 * measures the fonts and the symbol box, sizeHint() adds room for the divider, and paint() lays
 * out the same height again, so the three must agree or rows overlap. Horizontally the trailing
 * value is placed first, and the two text lines share what is left.
 */
#include "Components/ConfirmationLineDelegate.h"

#include "Components/ConfirmationLineModel.h"
#include "Components/DividerLine.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QPainter>

#include <cmath>

namespace Pellistrander {

namespace {

constexpr qreal kVerticalPadding = 9;
constexpr qreal kSpacing = 11;
constexpr qreal kMinimumGap = 8;
constexpr qreal kIconSlot = 22;
constexpr qreal kIconPoints = 14;
constexpr qreal kLineSpacing = 2;

QFont titleFont()
{
    return Typography::font(12.5, QFont::Medium);
}
QFont detailFont()
{
    return Typography::font(10.5);
}
QFont trailingFont()
{
    return Typography::font(11.5, QFont::Medium);
}

// Asks the index's own model, so sizeHint() and paint() agree on which row goes without a divider.
bool isLast(const QModelIndex &index)
{
    return index.row() == index.model()->rowCount(index.parent()) - 1;
}

} // namespace

int ConfirmationLineDelegate::rowHeight()
{
    const qreal text
        = QFontMetricsF(titleFont()).height() + kLineSpacing + QFontMetricsF(detailFont()).height();
    // The taller of the text block and the symbol decides, so a small font cannot clip the symbol.
    // Rounding up keeps fractional font heights inside whole-point rows.
    const qreal content = std::max(text, SymbolCatalog::boxSize(kIconPoints));
    return int(std::ceil(content + 2 * kVerticalPadding));
}

QSize ConfirmationLineDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    // The extra point is the divider's. With a row height of 48, a middle row takes 49 and the
    // last one 48.
    return QSize(0, rowHeight() + (isLast(index) ? 0 : 1));
}

void ConfirmationLineDelegate::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const bool dark = Theme::isDark(option.palette);
    // Leaves out the divider's point, so content is centred the same way in the last row as in the
    // others.
    const QRectF row(option.rect.left(), option.rect.top(), option.rect.width(), rowHeight());
    const QFontMetricsF titleMetrics(titleFont());
    const QFontMetricsF detailMetrics(detailFont());
    const QFontMetricsF trailingMetrics(trailingFont());

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);

    const QRectF iconSlot(row.left(), row.top(), kIconSlot, row.height());
    SymbolCatalog::paint(painter, iconSlot, index.data(ConfirmationLineModel::IconRole).toString(),
        kIconPoints, Theme::accent().resolved(dark), QFont::Medium);

    const QString trailing = index.data(ConfirmationLineModel::TrailingRole).toString();
    const qreal trailingWidth = trailingMetrics.horizontalAdvance(trailing);
    // The trailing value is never elided: it takes its full measured width from the right edge.
    // The spare point keeps rounding from clipping the last glyph.
    const QRectF trailingRect(row.right() - trailingWidth, row.top(), trailingWidth + 1, row.height());

    const qreal textLeft = iconSlot.right() + kSpacing;
    // Row spacing on both sides of the flexible space.
    const qreal textRight = trailingRect.left() - kSpacing - kMinimumGap - kSpacing;
    // In a row 500 wide with a trailing value of 60, text runs from 22 + 11 = 33 to 440 - 11 - 8 -
    // 11 = 410, so 377 remain. A very narrow row gives 0 instead of a negative width.
    const qreal textWidth = std::max<qreal>(0, textRight - textLeft);
    const qreal blockHeight = titleMetrics.height() + kLineSpacing + detailMetrics.height();
    const qreal top = row.top() + (row.height() - blockHeight) / 2;

    painter->setFont(titleFont());
    painter->setPen(Theme::label().resolved(dark));
    painter->drawText(QRectF(textLeft, top, textWidth + 1, titleMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        titleMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideMiddle, textWidth));

    painter->setFont(detailFont());
    painter->setPen(Theme::secondaryLabel().resolved(dark));
    painter->drawText(
        QRectF(textLeft, top + titleMetrics.height() + kLineSpacing, textWidth + 1, detailMetrics.height()),
        Qt::AlignLeft | Qt::AlignVCenter,
        detailMetrics.elidedText(
            index.data(ConfirmationLineModel::DetailRole).toString(), Qt::ElideMiddle, textWidth));

    // Only the font changes here; the pen is still the secondary label colour set for the detail.
    painter->setFont(trailingFont());
    painter->drawText(trailingRect, Qt::AlignLeft | Qt::AlignVCenter, trailing);

    if (!isLast(index))
        DividerLine::paint(painter, QRectF(option.rect.left(), row.bottom(), option.rect.width(), 1), dark);
    painter->restore();
}

} // namespace Pellistrander
