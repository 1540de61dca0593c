/*
 * Shows the journal as a page with totals, a notice and one card per entry, or a single card
 * saying that it is empty or still loading. Model signals and the cards' toggles do not touch the
 * widgets: they set one of three flags and ask the scheduler for a refresh, and refresh() carries
 * out the most far-reaching change that is flagged. The list callbacks read m_entries, a snapshot
 * of the model's entries, and m_expandedEntries, the identifiers of the open ones. An undo goes
 * straight to the model, and the page redraws when the model signals a change.
 */
#include "Screens/Journal/JournalView.h"

#include "Components/Card.h"
#include "Components/EmptyState.h"
#include "Components/MiniMetric.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Model/AppModel.h"
#include "Screens/Journal/JournalEntryCard.h"
#include "Screens/Kit/JournalLoadingLine.h"
#include "Screens/Kit/RefreshScheduler.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"

#include <DisplayFormat.h>
#include <SizeArithmetic.h>

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace Pellistrander {

using CleanCore::JournalEntry;

namespace {

constexpr int kBottomSpacing = 32;
constexpr int kEntrySpacing = 13;
constexpr int kMetricSpacing = 22;
constexpr int kMetricMinimumGap = 4;

// The card a list row holds; the row is the card plus the space to the next card.
JournalEntryCard *cardOf(QWidget *row)
{
    // Callers use the result unchecked, relying on the list's row factory to put one card directly
    // into each row.
    return row->findChild<JournalEntryCard *>(QString(), Qt::FindDirectChildrenOnly);
}

} // namespace

JournalView::JournalView(AppModel &model, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("JournalView"));

    // Replaces only the first metric and takes the item spacing from a default Metrics.
    m_page
        = new SectionPage(SectionPage::Metrics { kBottomSpacing, SectionPage::Metrics().itemSpacing }, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_page);

    auto *lockTag
        = new TagView(QStringLiteral("Локальная история"), Theme::accent(), QStringLiteral("lock.fill"));
    m_page->addItem(new PageHeader(QStringLiteral("Журнал"), QStringLiteral("Всё можно вернуть"),
        QStringLiteral("Каждая операция сохраняет исходный путь и путь в Корзине. Пока Корзина не очищена, "
                       "объекты можно восстановить."),
        lockTag));

    // The blocks are all added once, in page order; showEntries() later decides which of them are
    // visible.
    m_page->addItem(makeSummaryCard());

    m_notice
        = new NoticeBanner(QStringLiteral("Возврат работает, пока объекты находятся в Корзине. Если вы "
                                          "очистили Корзину, восстановить их через журнал уже не получится."),
            NoticeTone::info);
    m_notice->setObjectName(QStringLiteral("journalNotice"));
    m_page->addItem(m_notice);

    // The callbacks create a row, fill it and tell its height. The last two read m_entries and
    // m_expandedEntries at the time of the call, so both must be up to date before setCount() is
    // called.
    m_entryList = new VirtualList(
        [](QWidget *host) {
            auto *row = new QWidget(host);
            // A blank closed card without actions; it shows an entry only after the bind callback
            // has run.
            auto *card = new JournalEntryCard(
                JournalEntry(QUuid(), QDateTime(), CleanCore::CleanupKind::applications, QString(), {}),
                false, false, {}, {}, row);
            auto *rowLayout = new QVBoxLayout(row);
            rowLayout->setContentsMargins(0, 0, 0, 0);
            rowLayout->setSpacing(0);
            rowLayout->addWidget(card);
            // Takes up the gap that the height callback adds below the card, whose own height is
            // fixed.
            rowLayout->addStretch(1);
            return row;
        },
        [this](QWidget *row, int index) {
            const JournalEntry &entry = m_entries[size_t(index)];
            // The actions capture a copy of the identifier, because a reference into m_entries
            // would dangle as soon as showEntries() replaces the vector.
            const QUuid id = entry.id();
            cardOf(row)->bind(
                entry, m_expandedEntries.contains(id), isBusy(), [this, id] { toggleExpanded(id); },
                [this, id] { undo(id); });
        },
        [this](int index, int) {
            const JournalEntry &entry = m_entries[size_t(index)];
            // With three entries, rows 0 and 1 get a gap of 13 and row 2 gets none. Adding 1 to
            // the index avoids subtracting from an unsigned size.
            const int gap = size_t(index) + 1 < m_entries.size() ? kEntrySpacing : 0;
            // Works from the item count and the open flag alone, so rows without a card have a
            // known height too.
            return JournalEntryCard::heightFor(
                       qsizetype(entry.items().size()), m_expandedEntries.contains(entry.id()))
                + gap;
        });
    m_entryList->setObjectName(QStringLiteral("journalEntryList"));
    m_page->addItem(m_entryList);

    auto *empty = new EmptyState(QStringLiteral("clock.arrow.circlepath"), QStringLiteral("Журнал пока пуст"),
        QStringLiteral("Здесь появятся операции перемещения приложений, остатков и дубликатов в Корзину. Для "
                       "каждой можно будет выполнить возврат."),
        QStringLiteral("Перейти к приложениям"), [this] { m_model.setSection(AppSection::applications); });
    m_emptyCard = new Card(20, empty);
    m_emptyCard->setObjectName(QStringLiteral("journalEmptyCard"));
    m_page->addItem(m_emptyCard);

    // Until the first read lands the journal is not known to be empty.
    m_loadingCard = new Card(20, new JournalLoadingLine);
    m_loadingCard->setObjectName(QStringLiteral("journalLoadingCard"));
    m_page->addItem(m_loadingCard);

    m_scheduler = new RefreshScheduler(this, [this] { refresh(); });
    const auto entriesChanged = [this] {
        m_entriesChanged = true;
        m_scheduler->schedule();
    };
    const auto busyChanged = [this] {
        m_busyChanged = true;
        m_scheduler->schedule();
    };
    connect(&m_model, &AppModel::journalEntriesChanged, this, entriesChanged);
    // Shares the entries flag because the loaded state matters only in showEntries(), where it
    // chooses between the empty and the loading card.
    connect(&m_model, &AppModel::isJournalLoadedChanged, this, entriesChanged);
    // These three signals match the flags isBusy() reads. A flag added there needs its signal
    // here, or the undo buttons would keep an outdated state.
    connect(&m_model, &AppModel::isTrashingChanged, this, busyChanged);
    connect(&m_model, &AppModel::isScanningInstalledChanged, this, busyChanged);
    connect(&m_model, &AppModel::isScanningDuplicatesChanged, this, busyChanged);

    // The first picture is complete at once; later changes come one refresh per event-loop turn.
    refresh();
}

// Builds the metrics without numbers; updateSummary() fills them in. Two labels start empty as
// well, since their wording depends on the count. The caller puts the returned card on the page.
QWidget *JournalView::makeSummaryCard()
{
    m_operations
        = new MiniMetric(QString(), QString(), QStringLiteral("clock.arrow.circlepath"), Theme::accent());
    m_operations->setObjectName(QStringLiteral("metricOperations"));
    m_movedItems = new MiniMetric(QString(), QString(), QStringLiteral("arrow.down.to.line"), Theme::blue());
    m_movedItems->setObjectName(QStringLiteral("metricMovedItems"));
    m_movedSize = new MiniMetric(
        QString(), QStringLiteral("перемещено в Корзину"), QStringLiteral("internaldrive"), Theme::amber());
    m_movedSize->setObjectName(QStringLiteral("metricMovedSize"));
    m_restoredItems = new MiniMetric(
        QString(), QStringLiteral("возвращено"), QStringLiteral("arrow.uturn.backward"), Theme::accent());
    m_restoredItems->setObjectName(QStringLiteral("metricRestoredItems"));

    auto *metrics = new QWidget;
    auto *row = new QHBoxLayout(metrics);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kMetricSpacing);
    row->addWidget(m_operations, 0, Qt::AlignVCenter);
    row->addWidget(m_movedItems, 0, Qt::AlignVCenter);
    row->addWidget(m_movedSize, 0, Qt::AlignVCenter);
    // A box layout puts no spacing next to a spacer, so the spacer carries the gap on its far side too.
    row->addSpacerItem(
        new QSpacerItem(kMetricMinimumGap + kMetricSpacing, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // The expanding spacer before it sets the restored count apart at the right edge.
    row->addWidget(m_restoredItems, 0, Qt::AlignVCenter);

    m_summaryCard = new Card(16, metrics);
    m_summaryCard->setObjectName(QStringLiteral("journalSummaryCard"));
    return m_summaryCard;
}

bool JournalView::isBusy() const
{
    // The same flags that make the model refuse an undo.
    return m_model.isTrashing() || m_model.isScanningInstalled() || m_model.isScanningDuplicates();
}

void JournalView::toggleExpanded(const QUuid &id)
{
    // remove() returns false if the identifier was not in the set, which means the entry was
    // closed and is now to be opened.
    if (!m_expandedEntries.remove(id))
        m_expandedEntries.insert(id);
    // The cards follow at the scheduled refresh, so the card whose button was pressed is not
    // rebound in the middle of its own click.
    m_heightsChanged = true;
    m_scheduler->schedule();
}

// Looks the entry up again by identifier, as the snapshot may have changed since the card was
// bound. If the entry is gone, nothing happens.
void JournalView::undo(const QUuid &id)
{
    const auto it = std::find_if(
        m_entries.begin(), m_entries.end(), [&](const JournalEntry &entry) { return entry.id() == id; });
    if (it != m_entries.end())
        m_model.undoEntry(*it);
}

// Handles the flags from the widest change to the narrowest, and each step covers those after it.
// If a card is opened just as a scan starts, the rebinding for the new heights already passes
// isBusy() to the cards, so the busy flag can be dropped. m_entriesChanged starts out true, which
// makes the constructor's direct call fill the page.
void JournalView::refresh()
{
    if (m_entriesChanged) {
        // The flags are cleared before the work, so a change reported during it is kept for the
        // next refresh.
        m_entriesChanged = false;
        m_heightsChanged = false;
        m_busyChanged = false;
        showEntries();
        return;
    }
    if (m_heightsChanged) {
        m_heightsChanged = false;
        m_busyChanged = false;
        // Re-reads every row's height and rebinds the rows in view.
        m_entryList->setCount(m_entryList->count());
        return;
    }
    if (m_busyChanged) {
        m_busyChanged = false;
        const bool busy = isBusy();
        for (int i = 0; i < m_entryList->count(); ++i) {
            // Rows without a widget are skipped; they get the current busy state from bind() when
            // they are created.
            if (QWidget *row = m_entryList->rowWidget(i))
                cardOf(row)->setBusy(busy);
        }
    }
}

void JournalView::showEntries()
{
    // Must come before setCount(), whose callbacks index into this vector.
    m_entries = m_model.journalEntries();
    // The list's count follows the new entries at once: showing or hiding blocks lays the list out.
    m_entryList->setCount(int(std::min<size_t>(m_entries.size(), INT_MAX)));
    const bool hasEntries = !m_entries.empty();
    m_summaryCard->setVisible(hasEntries);
    m_notice->setVisible(hasEntries);
    m_entryList->setVisible(hasEntries);
    const bool loaded = m_model.isJournalLoaded();
    // With no entries, exactly one of the two cards shows, depending on whether the journal has
    // been read. With entries, neither does, even if the loaded flag is not set yet.
    m_emptyCard->setVisible(loaded && !hasEntries);
    m_loadingCard->setVisible(!loaded && !hasEntries);
    updateSummary();
}

// Adds everything up afresh from the snapshot, so no running totals can drift from the entries
// shown.
void JournalView::updateSummary()
{
    qsizetype itemCount = 0;
    qsizetype restoredCount = 0;
    qint64 totalBytes = 0;
    for (const JournalEntry &entry : m_entries) {
        itemCount += qsizetype(entry.items().size());
        // Restored items still count as moved. Two entries with 3 and 2 items, one of them put
        // back, give 2 operations, 5 moved items and 1 restored.
        restoredCount += std::count_if(entry.items().begin(), entry.items().end(),
            [](const CleanCore::JournalItem &item) { return item.restoredAt().has_value(); });
        totalBytes = CleanCore::SizeArithmetic::add(totalBytes, entry.totalBytes());
    }
    const qsizetype entryCount = qsizetype(m_entries.size());
    m_operations->setValue(QString::number(entryCount));
    // The label is set together with the value because the Russian noun changes with the number: 1
    // операция, 2 операции, 5 операций.
    m_operations->setLabel(CleanCore::DisplayFormat::plural(
        entryCount, { QStringLiteral("операция"), QStringLiteral("операции"), QStringLiteral("операций") }));
    m_movedItems->setValue(QString::number(itemCount));
    m_movedItems->setLabel(CleanCore::DisplayFormat::plural(itemCount,
        { QStringLiteral("перемещённый объект"), QStringLiteral("перемещённых объекта"),
            QStringLiteral("перемещённых объектов") }));
    m_movedSize->setValue(CleanCore::DisplayFormat::bytes(totalBytes));
    m_restoredItems->setValue(QString::number(restoredCount));
}

} // namespace Pellistrander
