/*
 * Shows one moved item as a row: a status symbol, the name above the path, and the size above the
 * state. The constructor builds the parts without content and leaves all of it to setItem(), which
 * also serves recycled rows, so both end up with the same picture. rowHeight() measures a single
 * probe row, and the entry card multiplies the result by its item count, so nothing setItem() does
 * may change the height of a row.
 */
#include "Screens/Journal/JournalItemRow.h"

#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"

#include <DisplayFormat.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace Pellistrander {

using CleanCore::JournalItem;

namespace {

constexpr int kHorizontalInset = 16;
constexpr int kVerticalInset = 9;
constexpr int kSpacing = 11;
constexpr int kLineSpacing = 2;
constexpr qreal kStatusSlot = 22;
// The flexible space between the texts and the size column, at least this wide.
constexpr int kMinimumGap = 8;

} // namespace

JournalItemRow::JournalItemRow(const JournalItem &item, QWidget *parent)
    : QWidget(parent)
    , m_item(item)
{
    setObjectName(QStringLiteral("journalItemRow"));

    m_status = new SymbolView(QString(), 14, Theme::secondaryLabel(), QFont::Medium);
    m_status->setObjectName(QStringLiteral("itemStatusSymbol"));
    // The fixed slot makes the names start at the same place whichever of the two symbols a row
    // shows.
    m_status->setSlotWidth(kStatusSlot);

    m_name = new ThemedLabel(QString(), Typography::font(12, QFont::Medium), Theme::label());
    m_name->setObjectName(QStringLiteral("itemName"));
    m_name->setElideMode(Qt::ElideMiddle);
    m_path = new ThemedLabel(QString(), Typography::font(10.5), Theme::secondaryLabel());
    m_path->setObjectName(QStringLiteral("itemPath"));
    m_path->setElideMode(Qt::ElideMiddle);
    // Elided labels give way; the size column does not.
    for (ThemedLabel *label : { m_name, m_path })
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);

    m_size = new ThemedLabel(QString(), Typography::font(11, QFont::Medium), Theme::secondaryLabel());
    m_size->setObjectName(QStringLiteral("itemSize"));
    m_statusText = new ThemedLabel(QString(), Typography::font(10), Theme::secondaryLabel());
    m_statusText->setObjectName(QStringLiteral("itemStatus"));
    for (ThemedLabel *label : { m_size, m_statusText }) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Fixed to the size hint, so in a narrow window the name and path lose width first.
        label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(kLineSpacing);
    texts->addWidget(m_name);
    texts->addWidget(m_path);

    auto *figures = new QVBoxLayout;
    figures->setContentsMargins(0, 0, 0, 0);
    figures->setSpacing(kLineSpacing);
    figures->addWidget(m_size, 0, Qt::AlignRight);
    figures->addWidget(m_statusText, 0, Qt::AlignRight);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(kHorizontalInset, kVerticalInset, kHorizontalInset, kVerticalInset);
    row->setSpacing(kSpacing);
    row->addWidget(m_status, 0, Qt::AlignVCenter);
    row->addLayout(texts, 1);
    row->setAlignment(texts, Qt::AlignVCenter);
    // A box layout puts no spacing next to a spacer, so the spacer carries the gap on its far side too.
    row->addSpacerItem(
        new QSpacerItem(kMinimumGap + kSpacing, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    row->addLayout(figures);
    row->setAlignment(figures, Qt::AlignVCenter);

    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Comes last because it writes to every label created above.
    setItem(item);
}

// Each property that depends on the item is set on both branches, since the row may have shown an
// item in the other state before. One set for restored items only would stay behind after
// recycling.
void JournalItemRow::setItem(const JournalItem &item)
{
    m_item = item;
    // The presence of a restore date is the only thing that tells the two states apart; the date
    // is read further down only when it is there.
    const bool restored = item.restoredAt().has_value();
    m_status->setSymbol(
        restored ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("arrow.down.to.line.circle"));
    m_status->setColor(restored ? Theme::accent() : Theme::secondaryLabel());
    m_name->setText(item.displayName());
    // The full path as it was recorded: the home folder is not abbreviated here.
    m_path->setText(item.originalPath());
    m_size->setText(CleanCore::DisplayFormat::bytes(item.sizeBytes()));
    if (restored) {
        m_statusText->setText(
            QStringLiteral("возвращён ") + CleanCore::DisplayFormat::dateTime(*item.restoredAt()));
        m_statusText->setColor(Theme::accent());
    } else {
        m_statusText->setText(QStringLiteral("в Корзине"));
        m_statusText->setColor(Theme::secondaryLabel());
    }
}

// Creates a widget on the first call, so the QApplication must exist by then; later calls return
// the kept value.
int JournalItemRow::rowHeight()
{
    static const int height = [] {
        // The probe is never shown and is gone once its height is read. The row's constructor must
        // not call rowHeight(), or this static's initialisation would enter itself again.
        const JournalItemRow probe(
            JournalItem(QUuid(), QStringLiteral("/"), std::nullopt, QStringLiteral("x"), 0));
        return probe.sizeHint().height();
    }();
    return height;
}

} // namespace Pellistrander
