/*
 * Shows one application as a list row: a check button, an icon, the name with its tags, the
 * version, and a column for the last launch and size. The constructor builds the child widgets
 * once; setInputs then binds the row to an application and may be called again to refresh it or
 * bind it to another. The hover highlight and the icon are not widgets but are drawn in
 * paintEvent, so a change to either needs an update() of the row. A click on the check button only
 * calls the callback; the new tick arrives through the next setInputs.
 */
#include "Screens/Applications/AppRow.h"

#include "Components/CheckButton.h"
#include "Components/ContinuousShape.h"
#include "Components/SymbolTile.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Desktop/ApplicationIcons.h"
#include "Desktop/FileViewer.h"
#include "Screens/Applications/ApplicationListRules.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace Pellistrander {

using namespace CleanCore;

namespace {

constexpr int kSpacing = 12;
constexpr int kMinimumGap = 8;
constexpr qreal kHighlightRadius = 10;
constexpr qreal kHighlightOpacity = 0.5;

} // namespace

AppRow::AppRow(std::shared_ptr<FileViewer> fileViewer, std::function<QDateTime()> now, QWidget *parent)
    : QWidget(parent)
    , m_fileViewer(std::move(fileViewer))
    , m_now(std::move(now))
{
    setObjectName(QStringLiteral("appRow"));
    // Without tracking, move events arrive only while a button is held, and mouseMoveEvent could
    // not bring the highlight back.
    setMouseTracking(true);

    // Runs a copy of the callback: a toggle may lead back to setInputs, which replaces m_onToggle,
    // and the function being run must outlive that. An empty callback is skipped.
    m_check = new CheckButton(SelectionState::off, false, [this] {
        if (auto toggle = m_onToggle)
            toggle();
    });
    m_check->setObjectName(QStringLiteral("appCheck"));

    // The icon is painted by the row itself into this slot.
    m_iconSlot = new QWidget;
    m_iconSlot->setFixedSize(kIconSide, kIconSide);
    // Lets the pointer through to the row, which handles the mouse itself.
    m_iconSlot->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Icons load off the window thread; the row shows the generic icon until its own lands.
    connect(&ApplicationIcons::shared(), &ApplicationIcons::loaded, this, [this](const QString &bundlePath) {
        // The signal comes from the shared icon store, so other bundles are filtered out, and only
        // the icon's area is repainted. Before the first setInputs there is no application to
        // compare with.
        if (m_app && m_app->path() == bundlePath)
            update(m_iconSlot->geometry());
    });

    m_name = new ThemedLabel(QString(), Typography::font(13, QFont::DemiBold), Theme::label());
    m_name->setObjectName(QStringLiteral("appName"));
    m_name->setElideMode(Qt::ElideMiddle);
    m_name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_oldTag = new TagView(QStringLiteral("Старое"), Theme::amber());
    m_oldTag->setObjectName(QStringLiteral("oldTag"));
    m_runningTag = new TagView(QStringLiteral("Запущено"), Theme::accent(), QStringLiteral("play.fill"));
    m_runningTag->setObjectName(QStringLiteral("runningTag"));

    auto *nameLine = new QHBoxLayout;
    nameLine->setContentsMargins(0, 0, 0, 0);
    nameLine->setSpacing(6);
    nameLine->addWidget(m_name, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_oldTag, 0, Qt::AlignVCenter);
    nameLine->addWidget(m_runningTag, 0, Qt::AlignVCenter);
    // Takes up the spare width, so the tags stay right behind the name instead of spreading out.
    nameLine->addStretch(1);

    m_version = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
    m_version->setObjectName(QStringLiteral("appVersion"));
    m_version->setElideMode(Qt::ElideMiddle);

    auto *nameBlock = new QVBoxLayout;
    nameBlock->setContentsMargins(0, 0, 0, 0);
    nameBlock->setSpacing(3);
    nameBlock->addLayout(nameLine);
    nameBlock->addWidget(m_version);

    m_headline = new ThemedLabel(QString(), Typography::font(11.5, QFont::Medium), Theme::label());
    m_headline->setObjectName(QStringLiteral("lastUsedHeadline"));
    m_headline->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_headline->setElideMode(Qt::ElideRight);
    m_detail = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
    m_detail->setObjectName(QStringLiteral("lastUsedDetail"));
    m_detail->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_detail->setElideMode(Qt::ElideRight);

    auto *lastUsed = new QWidget;
    // A fixed width lines this column up from row to row, whatever the length of its texts.
    lastUsed->setFixedWidth(kLastUsedWidth);
    auto *lastUsedColumn = new QVBoxLayout(lastUsed);
    lastUsedColumn->setContentsMargins(0, 0, 0, 0);
    lastUsedColumn->setSpacing(3);
    lastUsedColumn->addWidget(m_headline);
    lastUsedColumn->addWidget(m_detail);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 16, 10);
    row->setSpacing(kSpacing);
    row->addWidget(m_check, 0, Qt::AlignVCenter);
    row->addWidget(m_iconSlot, 0, Qt::AlignVCenter);
    row->addLayout(nameBlock, 1);
    // The flexible space keeps at least 8 points, with the row's spacing on both of its sides.
    row->addSpacerItem(
        new QSpacerItem(kMinimumGap + kSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(lastUsed, 0, Qt::AlignVCenter);
}

// Keeps its own copy of the application. Age, tick and disabled state are taken as the caller
// decided them; disabled is not derived from isRunning() here, which only drives the running tag
// and the tooltip.
void AppRow::setInputs(
    const InstalledApp &app, bool isOld, bool isSelected, bool disabled, std::function<void()> onToggle)
{
    // The same id means a refresh, so the highlight stays; another application must not inherit
    // it.
    if (!m_app || m_app->id() != app.id())
        setHovering(false);
    m_app = app;
    m_isOld = isOld;
    m_isSelected = isSelected;
    m_disabled = disabled;
    m_onToggle = std::move(onToggle);

    m_check->setState(isSelected ? SelectionState::on : SelectionState::off);
    m_check->setDisabled(disabled);
    m_check->setToolTip(checkToolTip(app, isSelected));
    m_check->setAccessibleName(app.name());
    m_name->setText(app.name());
    m_oldTag->setVisible(isOld);
    m_runningTag->setVisible(app.isRunning());
    m_version->setText(ApplicationListRules::versionLine(app));
    m_headline->setText(lastUsedHeadline(app));
    m_headline->setColor(app.lastUsed() ? Theme::label() : Theme::secondaryLabel());
    // Without a clock function the current UTC time serves as the reference for the relative date.
    m_detail->setText(lastUsedDetail(app, m_now ? m_now() : QDateTime::currentDateTimeUtc()));
    // The child widgets show their own changes, but the icon and the highlight belong to the row's
    // own painting.
    update();
}

QString AppRow::lastUsedHeadline(const InstalledApp &app)
{
    if (!app.lastUsed())
        return QStringLiteral("Дата запуска неизвестна");
    return QStringLiteral("Запуск: ") + DisplayFormat::date(*app.lastUsed());
}

// The second line under the launch date: relative time and size, or a note and the size when no
// launch date is known, in which case now is not used.
QString AppRow::lastUsedDetail(const InstalledApp &app, const QDateTime &now)
{
    const QString size = DisplayFormat::bytes(app.sizeBytes());
    if (!app.lastUsed())
        return QStringLiteral("Spotlight не сообщает · ") + size;
    return DisplayFormat::relative(*app.lastUsed(), now) + QStringLiteral(" · ") + size;
}

QString AppRow::checkToolTip(const InstalledApp &app, bool isSelected)
{
    // Checked before the tick, so a running application shows this explanation even when it is
    // selected.
    if (app.isRunning())
        return QStringLiteral("Завершите приложение, чтобы выбрать его для очистки.");
    return isSelected ? QStringLiteral("Снять отметку")
                      : QStringLiteral("Отметить для перемещения в Корзину");
}

QRect AppRow::iconRect() const
{
    // The slot is a direct child of the row, so its geometry is already in the coordinates that
    // paintEvent draws in.
    return m_iconSlot->geometry();
}

void AppRow::setHovering(bool hovering)
{
    // mouseMoveEvent calls this on every move; returning early avoids a repaint each time.
    if (hovering == m_hovering)
        return;
    m_hovering = hovering;
    update();
}

void AppRow::enterEvent(QEnterEvent *event)
{
    setHovering(true);
    QWidget::enterEvent(event);
}

void AppRow::leaveEvent(QEvent *event)
{
    setHovering(false);
    QWidget::leaveEvent(event);
}

void AppRow::mouseMoveEvent(QMouseEvent *event)
{
    // A row bound to another application while the pointer stays still starts without hover; the next
    // move over it brings the highlight back.
    setHovering(true);
    QWidget::mouseMoveEvent(event);
}

// The row is the menu's parent and would delete it at the latest with itself; contextMenuEvent has
// it deleted on closing.
QMenu *AppRow::makeContextMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("appRowMenu"));
    const QString path = m_app ? m_app->path() : QString();
    // The path and the viewer are captured by value: if the row is bound to another application
    // while the menu is open, the action still reveals the one it was opened for.
    menu->addAction(QStringLiteral("Показать в Finder"), menu, [viewer = m_fileViewer, path] {
        if (viewer && !path.isEmpty())
            viewer->reveal({ path });
    });
    return menu;
}

void AppRow::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_app)
        return;
    QMenu *menu = makeContextMenu();
    // popup() returns at once while the menu stays open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
    event->accept();
}

void AppRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (showsHighlight()) {
        const QRectF shape = QRectF(rect()).adjusted(6, 2, -6, -2);
        painter.fillPath(ContinuousShape::roundedRect(shape, kHighlightRadius),
            Theme::accentSoft().withOpacity(kHighlightOpacity).resolved(this));
    }
    // Drawn after the highlight, so the icon lies on top of it.
    paintIcon(painter);
}

void AppRow::paintIcon(QPainter &painter)
{
    if (!m_app)
        return;
    const QRectF target = iconRect();
    const qreal ratio = devicePixelRatioF();
    // The icon is requested in device pixels, rounded up so that it is not smaller than the area
    // it fills: 49.5 becomes 50.
    const int pixels = int(std::ceil(kIconSide * ratio));
    if (const auto image
        = ApplicationIcons::shared().icon(m_app->path(), m_app->modificationDate(), pixels)) {
        // The image may differ in size from the target, and smoothing keeps the scaled result from
        // looking jagged.
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, *image);
        return;
    }
    // The generic application icon, for bundles that name no readable icon of their own and while the
    // bundle's own icon loads.
    SymbolTile::paint(&painter, target.adjusted(2, 2, -2, -2), 8, Theme::surfaceMuted().resolved(this),
        QStringLiteral("square.grid.2x2"), 17, Theme::secondaryLabel().resolved(this), QFont::Medium);
}

} // namespace Pellistrander
