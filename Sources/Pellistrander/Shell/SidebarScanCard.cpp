/*
 * Lays out the scan card once and then only switches what it shows. The constructor creates the
 * widgets for every state, and refresh() picks among them from the model: a spinner or a symbol,
 * the lines about the last scan or the note that there was none. The button starts the scan
 * through the model and changes nothing on the card itself; the new state appears with the next
 * refresh().
 */
#include "Shell/SidebarScanCard.h"

#include "Components/ActivityIndicator.h"
#include "Components/ContinuousShape.h"
#include "Components/StyledButton.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Model/AppModel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace Pellistrander {

namespace {
constexpr int kPadding = 12;
constexpr int kSpacing = 10;
constexpr qreal kCornerRadius = 13;
// Multiplies the surface colour's own alpha, so the sidebar behind shows through the card a
// little.
constexpr qreal kSurfaceOpacity = 0.8;
constexpr qreal kDisabledOpacity = 0.5;
} // namespace

SidebarScanCard::SidebarScanCard(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("sidebarScanCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);

    auto *statusRow = new QHBoxLayout;
    statusRow->setContentsMargins(0, 0, 0, 0);
    statusRow->setSpacing(8);
    m_spinner = new ActivityIndicator(this);
    m_spinner->setObjectName(QStringLiteral("sidebarScanSpinner"));
    m_statusSymbol
        = new SymbolView(QStringLiteral("circle.dashed"), 13, Theme::secondaryLabel(), QFont::DemiBold, this);
    m_statusSymbol->setObjectName(QStringLiteral("sidebarScanSymbol"));
    // Starts empty like the other changing texts; refresh() fills it before the constructor
    // returns.
    m_status = new ThemedLabel(QString(), Typography::font(12, QFont::DemiBold), Theme::label(), this);
    m_status->setObjectName(QStringLiteral("sidebarScanStatus"));
    m_status->setElideMode(Qt::ElideRight);
    statusRow->addWidget(m_spinner, 0, Qt::AlignVCenter);
    statusRow->addWidget(m_statusSymbol, 0, Qt::AlignVCenter);
    // The only item with stretch, so the text takes the width left by the spinner or symbol and a
    // long stage name is elided at the right.
    statusRow->addWidget(m_status, 1, Qt::AlignVCenter);
    column->addLayout(statusRow);

    // One container for both lines, so a single setVisible() hides them together and the layout
    // also drops the spacing around them.
    m_scannedLines = new QWidget(this);
    auto *lines = new QVBoxLayout(m_scannedLines);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(2);
    m_scannedAt = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel(), m_scannedLines);
    m_scannedAt->setObjectName(QStringLiteral("sidebarScanTime"));
    m_appCount = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel(), m_scannedLines);
    m_appCount->setObjectName(QStringLiteral("sidebarScanCount"));
    lines->addWidget(m_scannedAt);
    lines->addWidget(m_appCount);
    column->addWidget(m_scannedLines);

    m_neverScanned = new ThemedLabel(QStringLiteral("Приложения и их остатки ещё не проверялись."),
        Typography::font(10.5), Theme::secondaryLabel(), this);
    m_neverScanned->setObjectName(QStringLiteral("sidebarScanNever"));
    m_neverScanned->setWrapping(true);
    column->addWidget(m_neverScanned);

    // The lambda uses the model by reference through the card, so the model has to outlive the
    // card. The title stays empty here because it depends on whether a scan has finished before.
    m_button = new StyledButton(
        ButtonStyle::soft, QStringLiteral("arrow.clockwise"), QString(), [this] { m_model.scanInstalled(); },
        this);
    m_button->setObjectName(QStringLiteral("sidebarScanButton"));
    m_button->setLabelFont(11.5, QFont::DemiBold);
    m_button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    column->addWidget(m_button);

    // Without this first pass the card would start with all its states visible at once and no
    // texts.
    refresh();
}

// Reads everything from the model again and keeps no earlier state, so it may be called at any
// time and any number of times. Two facts decide the look: whether a scan is running, and whether
// there is a time of a last scan. A repeated scan has both, and then the running state wins for
// the status row and the lines below it.
void SidebarScanCard::refresh()
{
    const bool scanning = m_model.isScanningInstalled();
    const std::optional<QDateTime> &scannedAt = m_model.appsScannedAt();

    // Exactly one of the two is visible; the hidden one takes no room in the row.
    m_spinner->setVisible(scanning);
    m_statusSymbol->setVisible(!scanning);
    // Set even while the spinner covers for it, so the symbol is already right when it is shown
    // again.
    if (scannedAt) {
        m_statusSymbol->setSymbol(QStringLiteral("checkmark.circle.fill"));
        m_statusSymbol->setColor(Theme::accent());
    } else {
        m_statusSymbol->setSymbol(QStringLiteral("circle.dashed"));
        m_statusSymbol->setColor(Theme::secondaryLabel());
    }
    if (scanning) {
        const QString &stage = m_model.installedScanStage();
        // The stage can still be empty when the scan has only just begun, and the row would then
        // show a spinner without words.
        m_status->setText(stage.isEmpty() ? QStringLiteral("Сканирую…") : stage);
    } else {
        m_status->setText(QStringLiteral("Проверка Mac"));
    }

    // Both blocks are hidden during a scan, so the card is shorter then. Otherwise exactly one is
    // shown, depending on the time of the last scan.
    m_scannedLines->setVisible(!scanning && scannedAt.has_value());
    m_neverScanned->setVisible(!scanning && !scannedAt);
    // The time is dereferenced inside, so this test also guards against an empty optional. During
    // a scan the labels keep their old texts, unseen.
    if (!scanning && scannedAt) {
        m_scannedAt->setText(QStringLiteral("Обновлено ") + CleanCore::DisplayFormat::dateTime(*scannedAt));
        m_appCount->setText(
            QStringLiteral("Проверено приложений: ") + QString::number(m_model.apps().size()));
    }

    // Depends only on an earlier scan, so during a repeated one the disabled button still offers
    // to update.
    m_button->setTitle(scannedAt ? QStringLiteral("Обновить данные") : QStringLiteral("Начать проверку"));
    // A scan cannot be started from here while another runs or while items are being moved to the
    // Trash.
    const bool disabled = scanning || m_model.isTrashing();
    m_button->setEnabled(!disabled);
    m_button->setOpacity(disabled ? kDisabledOpacity : 1.0);
}

void SidebarScanCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    painter.fillPath(ContinuousShape::roundedRect(bounds, kCornerRadius),
        Theme::surface().withOpacity(kSurfaceOpacity).resolved(this));
    // Inset by half the line, so the whole outline stays inside the card.
    painter.setPen(QPen(Theme::border().resolved(this), 1.0));
    // The outline is a separate path; a brush here would fill the card a second time.
    painter.setBrush(Qt::NoBrush);
    // The radius shrinks with the inset, 13 to 12.5, so the outline's curve keeps the same centres
    // as the fill's.
    painter.drawPath(
        ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
}

} // namespace Pellistrander
