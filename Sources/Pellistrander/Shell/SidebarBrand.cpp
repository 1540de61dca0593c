/*
 * Builds the sidebar header from two text labels and a tile that is drawn by hand. The constructor
 * keeps a strip free at the left of the row, and paintEvent() fills tileRect() inside that strip.
 * Both take their width from kTileSide, so the labels stay clear of the tile when its size
 * changes.
 */
#include "Shell/SidebarBrand.h"

#include "Components/ContinuousShape.h"
#include "Components/ThemedLabel.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {
constexpr int kSpacing = 11;
constexpr qreal kTileRadius = 12;
constexpr qreal kSymbolPoints = 19;
} // namespace

SidebarBrand::SidebarBrand(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebarBrand"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    // The tile is painted by the brand itself, in the space this keeps free (a layout puts no spacing
    // beside a spacer, so the gap is part of it).
    row->addSpacing(kTileSide + kSpacing);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    auto *name = new ThemedLabel(QStringLiteral("Тавио"),
        Typography::font(18, QFont::Bold, FontDesign::rounded), Theme::label(), this);
    name->setObjectName(QStringLiteral("sidebarBrandName"));
    auto *motto = new ThemedLabel(
        QStringLiteral("Уход за Mac без лишнего"), Typography::font(10.5), Theme::secondaryLabel(), this);
    motto->setObjectName(QStringLiteral("sidebarBrandMotto"));
    texts->addWidget(name);
    texts->addWidget(motto);
    row->addLayout(texts);
    row->addStretch(1);
    // Must follow addLayout(): setAlignment() looks for the layout among the row's own items and
    // changes nothing when it is not there yet.
    row->setAlignment(texts, Qt::AlignVCenter);
    // The tile is no layout item and the spacer has no height, so the texts alone would set the
    // minimum and could leave the tile cut off.
    setMinimumHeight(kTileSide);
}

QRect SidebarBrand::tileRect() const
{
    // Integer division rounds the top down: at a height of 47 the tile starts at 2, with 2 pixels
    // above it and 3 below.
    return QRect(0, (height() - kTileSide) / 2, kTileSide, kTileSide);
}

void SidebarBrand::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF tile(tileRect());
    QLinearGradient gradient(tile.topLeft(), tile.bottomRight());
    gradient.setColorAt(0, Theme::accentBright().resolved(this));
    gradient.setColorAt(1, Theme::accentStrong().resolved(this));
    painter.fillPath(ContinuousShape::roundedRect(tile, kTileRadius), gradient);
    SymbolCatalog::paint(
        &painter, tile, QStringLiteral("sparkles"), kSymbolPoints, QColor(Qt::white), QFont::DemiBold);
}

} // namespace Pellistrander
