/*
 * Lays out one line of the panel: a fixed 26 by 26 tile at the left and a wrapping label that
 * takes the remaining width, both in shades of white.
 */
#include "Screens/Onboarding/BrandPoint.h"

#include "Components/SymbolTile.h"
#include "Components/ThemedLabel.h"
#include "Theme/Typography.h"

#include <QHBoxLayout>

namespace Pellistrander {

BrandPoint::BrandPoint(const QString &icon, const QString &text, QWidget *parent)
    : QWidget(parent)
{
    const QColor white(Qt::white);
    auto *tile = new SymbolTile(
        QSizeF(26, 26), 7, AdaptiveColor(white).withOpacity(0.13), icon, 11, white, QFont::DemiBold);
    auto *label = new ThemedLabel(text, Typography::font(12), AdaptiveColor(white).withOpacity(0.88));
    label->setWrapping(true);
    label->setExtraLineSpacing(2);
    // Both items are aligned to the top; this inset lowers the first text line towards the middle
    // of the tile.
    label->setContentsMargins(0, 3, 0, 0);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(tile, 0, Qt::AlignTop);
    row->addWidget(label, 1);
}

} // namespace Pellistrander
