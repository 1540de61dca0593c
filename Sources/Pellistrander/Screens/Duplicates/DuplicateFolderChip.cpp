/*
 * Lays out one folder's symbol, path and remove button, and paints the rounded background behind
 * them. The folder is fixed at construction; afterwards only the busy state changes, and it does
 * nothing but enable or disable the button. A click runs the callback given to the constructor,
 * and the chip itself changes nothing in response.
 */
#include "Screens/Duplicates/DuplicateFolderChip.h"

#include "Components/ContinuousShape.h"
#include "Components/PlainButton.h"
#include "Components/PlainToolTip.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QHBoxLayout>
#include <QPainter>

namespace Pellistrander {

namespace {

constexpr qreal kCornerRadius = 9;
constexpr int kRemoveSide = 18;

} // namespace

DuplicateFolderChip::DuplicateFolderChip(
    const QString &folder, bool isBusy, std::function<void()> onRemove, QWidget *parent)
    : QWidget(parent)
    , m_folder(folder)
    , m_onRemove(std::move(onRemove))
{
    setObjectName(QStringLiteral("duplicateFolderChip"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto *symbol = new SymbolView(QStringLiteral("folder.fill"), 11, Theme::amber(), QFont::Medium);
    m_path = new ThemedLabel(CleanCore::DisplayFormat::abbreviatedPath(folder),
        Typography::font(11.5, QFont::Medium), Theme::label());
    m_path->setObjectName(QStringLiteral("duplicateFolderPath"));
    m_path->setElideMode(Qt::ElideMiddle);
    setPlainToolTip(m_path, folder);
    // Calls a copy of the callback, because removing the folder may destroy this chip and
    // m_onRemove with it. Nothing of the chip is touched after the call.
    m_remove = new PlainButton(
        QStringLiteral("xmark"), QString(), 9, QFont::Bold, Theme::secondaryLabel(), [this] {
            if (auto remove = m_onRemove)
                remove();
        });
    m_remove->setObjectName(QStringLiteral("duplicateFolderRemove"));
    m_remove->setFrameSize(QSize(kRemoveSide, kRemoveSide));
    m_remove->setToolTip(QStringLiteral("Убрать папку из поиска"));
    // Named after its folder, so that a screen reader tells the buttons of several chips apart.
    m_remove->setAccessibleName(
        QStringLiteral("Убрать папку из поиска: ") + CleanCore::DisplayFormat::abbreviatedPath(folder));

    // Takes ownership of the symbol, label and button, which were created without a parent.
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(7);
    row->addWidget(symbol, 0, Qt::AlignVCenter);
    row->addWidget(m_path, 0, Qt::AlignVCenter);
    // At least 4 points of free space, with the row's spacing on both sides (Qt adds none before a spacer).
    row->addSpacerItem(new QSpacerItem(4 + 7, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(m_remove, 0, Qt::AlignVCenter);
    // Applied last because setBusy() needs the button to exist.
    setBusy(isBusy);
}

void DuplicateFolderChip::setBusy(bool isBusy)
{
    m_remove->setEnabled(!isBusy);
}

void DuplicateFolderChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-unit pen is centred on its path, so the box is inset by half a unit to keep the whole
    // border inside the widget. At a width of 200 the path runs from 0.5 to 199.5 and the stroke
    // covers 0 to 200. The radius shrinks by the same half, to 8.5, so the outer edge still curves
    // at 9.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPainterPath shape = ContinuousShape::roundedRect(box, kCornerRadius - 0.5);
    // Colours are resolved against this widget at every paint instead of being stored.
    painter.fillPath(shape, Theme::surfaceMuted().resolved(this));
    painter.setPen(QPen(Theme::border().resolved(this), 1));
    painter.drawPath(shape);
    // The remove button's round backing; the button itself draws only its symbol.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Theme::surface().resolved(this));
    // The button is a direct child, so its geometry is already in the chip's coordinates. Qt
    // paints children after their parent, which puts the symbol on top of this circle.
    painter.drawEllipse(QRectF(m_remove->geometry()));
}

} // namespace Pellistrander
