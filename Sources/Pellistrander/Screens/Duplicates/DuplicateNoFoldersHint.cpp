/*
 * Shows a symbol and a wrapping sentence side by side in a rounded box that the widget paints
 * itself, first the fill and then the dashed outline over it. The child widgets are drawn on top
 * of that background.
 */
#include "Screens/Duplicates/DuplicateNoFoldersHint.h"

#include "Components/ContinuousShape.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QPainter>

namespace Pellistrander {

namespace {
constexpr qreal kCornerRadius = 11;
} // namespace

DuplicateNoFoldersHint::DuplicateNoFoldersHint(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("duplicateNoFolders"));
    auto *symbol = new SymbolView(QStringLiteral("folder.badge.plus"), 13, Theme::secondaryLabel());
    auto *text = new ThemedLabel(
        QStringLiteral("Папки не выбраны. Добавьте хотя бы одну — например, «Загрузки» или «Документы»."),
        Typography::font(12), Theme::secondaryLabel());
    text->setObjectName(QStringLiteral("duplicateNoFoldersText"));
    text->setWrapping(true);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(13, 13, 13, 13);
    row->setSpacing(10);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(text, 1, Qt::AlignVCenter);
}

void DuplicateNoFoldersHint::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1-point line is centred on its path, so half a point of inset keeps its outer half inside
    // the widget. The radius below shrinks by the same half, which leaves the line's outer edge at
    // the full 11.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousShape::roundedRect(box, kCornerRadius - 0.5);
    painter.fillPath(shape, Theme::surfaceMuted().resolved(this));
    // Flat caps keep each dash at its stated length; square or round ones would reach half a point
    // into the gaps at both ends.
    QPen dashed(Theme::border().resolved(this), 1, Qt::CustomDashLine, Qt::FlatCap, Qt::MiterJoin);
    // Qt counts dash lengths in pen widths; the pen is 1 point wide, so these are points.
    dashed.setDashPattern({ 5, 4 });
    dashed.setMiterLimit(10);
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(shape);
}

} // namespace Pellistrander
