/*
 * Draws one journal entry as a rounded card: a header of constant height and, while the card is
 * open, a tinted area with the entry's items. The constructor and bind() both store the entry, the
 * flags and the actions and then run applyEntry() and applyBusy(), so a new card and a recycled
 * one take the same path. The height is worked out from the item count by heightFor(), which needs
 * no card, so a list can size its rows before any card exists. Layout and painting both build on
 * headerHeight(), and the offsets they add to it have to stay in step.
 */
#include "Screens/Journal/JournalEntryCard.h"

#include "Components/ContinuousShape.h"
#include "Components/DividerLine.h"
#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Journal/JournalItemRow.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <memory>

namespace Pellistrander {

using CleanCore::JournalEntry;

namespace {

constexpr qreal kCornerRadius = 16;
constexpr int kHeaderHorizontalInset = 16;
constexpr int kHeaderVerticalInset = 13;
constexpr int kHeaderSpacing = 12;
constexpr int kMinimumGap = 8;
// The tinted item area reaches this far above the first row and below the last.
constexpr int kItemAreaInset = 4;
// Only this inset is passed to setDividers(); the trailing one is a constant of VirtualList, so
// changing either alone stops the build.
constexpr int kRowDividerInset = 16;
static_assert(
    kRowDividerInset == VirtualList::kDividerTrailingInset, "item dividers are inset alike on both sides");
constexpr qreal kItemAreaOpacity = 0.6;
constexpr qreal kBusyOpacity = 0.5;

// Joins date, item count and total size with middle dots. The three noun forms are those Russian
// needs, as in 1 объект, 3 объекта, 5 объектов.
QString detailLine(const JournalEntry &entry)
{
    const qsizetype count = qsizetype(entry.items().size());
    static const QString middleDot = QStringLiteral(" · ");
    return CleanCore::DisplayFormat::dateTime(entry.date()) + middleDot + QString::number(count)
        + QLatin1Char(' ')
        + CleanCore::DisplayFormat::plural(
            count, { QStringLiteral("объект"), QStringLiteral("объекта"), QStringLiteral("объектов") })
        + middleDot + CleanCore::DisplayFormat::bytes(entry.totalBytes());
}

} // namespace

// Serves both the real card and the probe in headerHeight(), so it takes nothing from an entry:
// texts and symbol that depend on one stay empty until applyEntry(). The parts are made without a
// parent; adding them to the header's layout makes them its children, so deleting the header frees
// them all.
JournalEntryCard::HeaderParts JournalEntryCard::makeHeader(QWidget *parent)
{
    HeaderParts parts;
    parts.header = new QWidget(parent);
    parts.kindTile = new SymbolTile(
        QSizeF(38, 38), 10, Theme::accentSoft(), QString(), 15, Theme::accent(), QFont::DemiBold);
    parts.kindTile->setObjectName(QStringLiteral("entryKindTile"));

    parts.title = new ThemedLabel(QString(), Typography::font(13.5, QFont::DemiBold), Theme::label());
    parts.title->setObjectName(QStringLiteral("entryTitle"));
    // A title read from the journal file may be long; it must not push the buttons out.
    parts.title->setElideMode(Qt::ElideRight);
    parts.restoredTag
        = new TagView(QStringLiteral("Возвращено"), Theme::accent(), QStringLiteral("checkmark"));
    parts.restoredTag->setObjectName(QStringLiteral("entryRestoredTag"));
    parts.detail = new ThemedLabel(QString(), Typography::font(11), Theme::secondaryLabel());
    parts.detail->setObjectName(QStringLiteral("entryDetail"));
    parts.detail->setElideMode(Qt::ElideRight);

    parts.toggle = new StyledButton(ButtonStyle::ghost, QStringLiteral("Состав"));
    parts.toggle->setTrailingSymbol(QStringLiteral("chevron.down"), 9, QFont::Bold, 4);
    parts.toggle->setObjectName(QStringLiteral("journalToggleButton"));
    parts.undo = new StyledButton(
        ButtonStyle::soft, QStringLiteral("arrow.uturn.backward"), QStringLiteral("Вернуть"), {});
    parts.undo->setObjectName(QStringLiteral("journalUndoButton"));

    auto *titleRow = new QHBoxLayout;
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(7);
    titleRow->addWidget(parts.title, 0, Qt::AlignVCenter);
    titleRow->addWidget(parts.restoredTag, 0, Qt::AlignVCenter);
    // Takes the spare width so that the tag stays right behind a short title.
    titleRow->addStretch(1);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(3);
    texts->addLayout(titleRow);
    texts->addWidget(parts.detail);

    auto *row = new QHBoxLayout(parts.header);
    row->setContentsMargins(
        kHeaderHorizontalInset, kHeaderVerticalInset, kHeaderHorizontalInset, kHeaderVerticalInset);
    row->setSpacing(kHeaderSpacing);
    row->addWidget(parts.kindTile, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    // addLayout() has no alignment argument, so the alignment is set afterwards.
    row->setAlignment(texts, Qt::AlignVCenter);
    // A box layout puts no spacing next to a spacer, so the spacer carries the gap on its far side too.
    row->addSpacerItem(
        new QSpacerItem(kMinimumGap + kHeaderSpacing, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    row->addWidget(parts.toggle, 0, Qt::AlignVCenter);
    row->addWidget(parts.undo, 0, Qt::AlignVCenter);
    return parts;
}

// The child pointers have no initial values, so all of them must be assigned before applyEntry()
// and applyBusy() run at the end.
JournalEntryCard::JournalEntryCard(const JournalEntry &entry, bool isExpanded, bool isBusy,
    std::function<void()> onToggleExpanded, std::function<void()> onUndo, QWidget *parent)
    : QWidget(parent)
    , m_entry(entry)
    , m_isExpanded(isExpanded)
    , m_isBusy(isBusy)
    , m_onToggleExpanded(std::move(onToggleExpanded))
    , m_onUndo(std::move(onUndo))
{
    setObjectName(QStringLiteral("journalEntryCard"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    const HeaderParts parts = makeHeader(this);
    m_header = parts.header;
    m_kindTile = parts.kindTile;
    m_title = parts.title;
    m_restoredTag = parts.restoredTag;
    m_detail = parts.detail;
    m_toggle = parts.toggle;
    m_undo = parts.undo;
    // Runs a copy of the action, because the action may lead to bind(), and assigning to a
    // std::function while it runs would destroy the closure being executed. The test lets a card
    // exist with empty actions, as the journal list creates it before the first bind().
    m_toggle->setAction([this] {
        if (auto action = m_onToggleExpanded)
            action();
    });
    m_undo->setAction([this] {
        if (auto action = m_onUndo)
            action();
    });

    m_divider = new DividerLine(this);
    m_itemList = new VirtualList(
        [](QWidget *host) {
            // A blank placeholder; the next callback gives the row its real item.
            return new JournalItemRow(
                CleanCore::JournalItem(QUuid(), QString(), std::nullopt, QString(), 0), host);
        },
        [this](QWidget *row, int index) {
            // The index is valid only while the list's count matches m_entry, which applyEntry()
            // restores after each change of entry.
            static_cast<JournalItemRow *>(row)->setItem(m_entry.items()[size_t(index)]);
        },
        [](int, int) { return JournalItemRow::rowHeight(); }, this);
    m_itemList->setObjectName(QStringLiteral("journalItemList"));
    m_itemList->setDividers(true, kRowDividerInset);

    applyEntry();
    applyBusy();
}

// Replaces every input before applying any, because setCount() in applyEntry() makes the item list
// read m_entry again.
void JournalEntryCard::bind(const JournalEntry &entry, bool isExpanded, bool isBusy,
    std::function<void()> onToggleExpanded, std::function<void()> onUndo)
{
    m_entry = entry;
    m_isExpanded = isExpanded;
    m_isBusy = isBusy;
    m_onToggleExpanded = std::move(onToggleExpanded);
    m_onUndo = std::move(onUndo);
    applyEntry();
    applyBusy();
}

// Leaves texts, height and item rows alone, so a busy change costs no rebinding.
void JournalEntryCard::setBusy(bool isBusy)
{
    m_isBusy = isBusy;
    applyBusy();
}

void JournalEntryCard::applyEntry()
{
    m_kindTile->setSymbol(CleanCore::symbolName(m_entry.kind()));
    m_title->setText(m_entry.title());
    // The tag and the undo button exclude each other. An entry with only some of its items back
    // does not count as fully restored and still offers the undo.
    const bool fullyRestored = m_entry.isFullyRestored();
    m_restoredTag->setVisible(fullyRestored);
    m_detail->setText(detailLine(m_entry));
    m_toggle->setTitle(m_isExpanded ? QStringLiteral("Скрыть") : QStringLiteral("Состав"));
    m_toggle->setTrailingSymbol(
        m_isExpanded ? QStringLiteral("chevron.up") : QStringLiteral("chevron.down"), 9, QFont::Bold, 4);
    m_undo->setVisible(!fullyRestored);
    m_divider->setVisible(m_isExpanded);
    m_itemList->setVisible(m_isExpanded);
    // Rebinds the rows in view to the new entry's items.
    m_itemList->setCount(m_isExpanded ? int(std::min<size_t>(m_entry.items().size(), INT_MAX)) : 0);

    // Two entries with equally many items give the same height and hence no resize event, so the
    // children are laid out explicitly. The repaint is needed because the tinted area depends on
    // the open flag.
    setFixedHeight(heightFor(qsizetype(m_entry.items().size()), m_isExpanded));
    layoutChildren();
    update();
}

void JournalEntryCard::applyBusy()
{
    // The undo would be refused while any of these runs; the toggle stays usable.
    m_undo->setEnabled(!m_isBusy);
    m_undo->setOpacity(m_isBusy ? kBusyOpacity : 1.0);
}

// Measured once and kept for the life of the process. The first call creates widgets, so the
// QApplication must exist by then.
int JournalEntryCard::headerHeight()
{
    // Every header has the same height: the tag and the buttons fit beside the 38-point tile whatever
    // the entry, and no text wraps.
    static const int height = [] {
        // Builds only the header, not a whole card, whose constructor would come back here through
        // heightFor(). The probe never goes through applyEntry(), so the tag and the undo button
        // both count towards the height.
        const HeaderParts parts = makeHeader(nullptr);
        const std::unique_ptr<QWidget> header(parts.header);
        return header->sizeHint().height();
    }();
    return height;
}

int JournalEntryCard::heightFor(qsizetype itemCount, bool isExpanded)
{
    if (!isExpanded)
        return headerHeight();
    // A negative count is treated as zero. With 3 items the sum is the header, 1 for the divider,
    // 8 for the two insets, 3 rows and 2 for the dividers between them. With none, an open card is
    // still 9 taller than a closed one.
    const qsizetype rows = std::max<qsizetype>(itemCount, 0);
    // The divider under the header, the padded area, the rows and one divider between each two rows.
    const qsizetype height = qsizetype(headerHeight()) + 1 + 2 * kItemAreaInset
        + rows * JournalItemRow::rowHeight() + std::max<qsizetype>(rows - 1, 0);
    // Summing in qsizetype keeps a large item count from overflowing int before the cap, which is
    // the greatest height Qt allows a widget.
    return int(std::min<qsizetype>(height, QWIDGETSIZE_MAX));
}

int JournalEntryCard::itemTop() const
{
    return headerHeight() + 1 + kItemAreaInset;
}

QSize JournalEntryCard::sizeHint() const
{
    return QSize(m_header->sizeHint().width(), heightFor(qsizetype(m_entry.items().size()), m_isExpanded));
}

// Only the width can shrink, as title and detail are elided; the height is the one the card is
// fixed to.
QSize JournalEntryCard::minimumSizeHint() const
{
    return QSize(m_header->minimumSizeHint().width(), sizeHint().height());
}

void JournalEntryCard::layoutChildren()
{
    const int header = headerHeight();
    m_header->setGeometry(0, 0, width(), header);
    m_divider->setGeometry(0, header, width(), 1);
    // What remains of an open card is exactly the part heightFor() added for the rows. With 3
    // items, taking off itemTop() and the lower inset leaves 3 rows and 2 dividers.
    m_itemList->setGeometry(
        0, itemTop(), width(), height() - itemTop() - (m_isExpanded ? kItemAreaInset : 0));
}

// The card has no layout of its own, so without this the children would keep their old width when
// the page is resized.
void JournalEntryCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void JournalEntryCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Colours are resolved at each paint, so a switch between light and dark needs no more than a
    // repaint.
    const bool dark = Theme::isDark(this);
    const QRectF bounds(rect());
    const QPainterPath shape = ContinuousShape::roundedRect(bounds, kCornerRadius);

    // Everything inside is clipped to the card's shape, the shadow included: a shadow under an opaque
    // fill and clipped to the same outline never shows, so none is drawn.
    painter.save();
    painter.setClipPath(shape);
    painter.fillRect(bounds, Theme::surface().resolved(dark));
    if (m_isExpanded) {
        // The tint begins directly under the divider that layoutChildren() places at
        // headerHeight().
        const int areaTop = headerHeight() + 1;
        painter.fillRect(QRectF(0, areaTop, bounds.width(), bounds.height() - areaTop),
            Theme::surfaceMuted().withOpacity(kItemAreaOpacity).resolved(dark));
    }
    painter.restore();

    // The outline goes over the tinted area; inset by half the line so it is not cut off.
    painter.setPen(QPen(Theme::border().resolved(dark), 1.0));
    painter.setBrush(Qt::NoBrush);
    // A pen 1 wide on a path inset by 0.5 covers just the outermost pixel of the card. The radius
    // shrinks along with the rectangle, 16 - 0.5 = 15.5, so the outline's corners follow those of
    // the fill.
    painter.drawPath(
        ContinuousShape::roundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius - 0.5));
}

} // namespace Pellistrander
