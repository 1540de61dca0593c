// The journal screen with the model on a fake home: a real journal written by moves to the Trash, its
// entries newest first, the metrics, opening entries, undo from a card and the busy flags that disable it.

#include "Components/EmptyState.h"
#include "Components/MiniMetric.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/PlainButton.h"
#include "Components/StyledButton.h"
#include "Components/SymbolView.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "HostileNames.h"
#include "Screens/Journal/JournalEntryCard.h"
#include "Screens/Journal/JournalItemRow.h"
#include "Screens/Journal/JournalView.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <AppModelFixture.h>
#include <DisplayFormat.h>

#include <QScrollBar>
#include <QTimeZone>

#include <memory>

using namespace ModelTesting;
using namespace Pellistrander;
using CleanCore::CleanupKind;
using CleanCore::JournalEntry;
using CleanCore::JournalItem;
using CleanCore::ResidueConfidence;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;

namespace {

using TestSupport::outputPath;

// Returns null when no descendant has both this object name and type T. Several tests dereference
// the result directly, so a renamed widget would crash there instead of failing an expectation.
template <typename T> T *child(QWidget *parent, const char *name)
{
    // The search is recursive and stops at the first match. Names inside cards and rows, such as
    // entryTitle or itemStatus, repeat across the screen, so callers pass the card or row as
    // parent, not the whole view.
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// A missing label gives the text "<missing>" instead of a null dereference, so the comparison in
// the test fails with a readable message and the remaining checks still run.
QString textOf(QWidget *parent, const char *name)
{
    auto *label = child<ThemedLabel>(parent, name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// Lets the screen's one refresh of this event-loop turn run, and the layouts it asks for.
using TestSupport::settleLayouts;

// Builds an entry in memory with no files behind it, for tests that set the journal directly on
// the model. A value in restoredAt goes to all the items, so the entry is either fully restored or
// not restored at all. Item names have the form file-<n>-<i>; the test with twenty thousand items
// reads the index back out of that name.
JournalEntry plainEntry(int n, int itemCount, std::optional<QDateTime> restoredAt = std::nullopt)
{
    std::vector<JournalItem> items;
    for (int i = 0; i < itemCount; ++i) {
        const QString name = QStringLiteral("file-%1-%2").arg(n).arg(i);
        items.emplace_back(QUuid::createUuid(), QStringLiteral("/home/u/Dups/") + name, std::nullopt, name,
            1024, restoredAt);
    }
    // The identifier is fresh on each call, so two entries built with the same n are still
    // different entries. The date is the same for all of them, and n goes into the title so that a
    // test can tell which entry a card shows.
    return JournalEntry(QUuid::createUuid(), QDateTime(QDate(2026, 1, 1), QTime(10, 0), QTimeZone::utc()),
        CleanupKind::duplicates, QStringLiteral("Очистка дубликатов %1").arg(n), std::move(items));
}

struct MetricTexts {
    QString value;
    QString label;
};

// Reads both texts of a tile at once. If the tile is not found, the value is "<missing>", which no
// expected count equals, so the check fails without a crash.
MetricTexts metric(JournalView &view, const char *name)
{
    auto *m = child<MiniMetric>(&view, name);
    return m ? MetricTexts { m->value(), m->label() }
             : MetricTexts { QStringLiteral("<missing>"), QString() };
}

// The fixture has two ways to a screen with content: trashResidues and trashApp move real files
// through the model and leave real journal entries, while plainEntry with setJournalEntries skips
// the disk. The model takes its time from m_now, so a test sets it before the operation whose date
// it will check.
class JournalViewTest : public AppModelTest {
protected:
    // A leftover of an installed application: a folder in ~/Library/Caches with one file.
    ResidueItem cacheResidue(const QString &name, int bytes = 4096)
    {
        // The file is written with exactly the number of bytes that the returned item declares, so
        // the item describes a folder that really exists under the fake home and can be moved.
        writeFile(
            QStringLiteral("Library/Caches/") + name + QStringLiteral("/data.bin"), QByteArray(bytes, 'r'));
        return ResidueItem(name, ResidueKind::caches, homePath(QStringLiteral("Library/Caches/") + name),
            bytes, std::nullopt, ResidueConfidence::bundleIdentifier, name, name, QStringLiteral("Owner"));
    }

    // Moves the leftovers to the Trash through the model: one journal entry.
    void trashResidues(AppModel &model, const std::vector<ResidueItem> &items)
    {
        // The selection is keyed by item id, not by position. The list is handed to the model
        // first, then the ids picked from it, then the move is started.
        PathSet selection;
        for (const ResidueItem &item : items)
            selection.insert(item.id());
        model.setResidues(items);
        model.setSelectedResiduePaths(selection);
        model.trashSelectedResidues();
        // The move finishes asynchronously, so the helper pumps events until the flag drops. On a
        // timeout ASSERT_TRUE returns from this helper alone: the test is marked failed, but its
        // body goes on after the call.
        ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
        // Drops whatever alert the move left, so a test that later looks at model.alert() sees the
        // result of its own action.
        model.setAlert(std::nullopt);
    }

    void trashApp(AppModel &model, const QString &name)
    {
        // The bundle identifier is the lowercased name under com.example, so "Gamma" becomes
        // com.example.gamma. The same identifier goes into the bundle on disk and into the
        // InstalledApp record below, and the record points at the path makeApp returned.
        const QString path = makeApp(name, QStringLiteral("com.example.") + name.toLower());
        const CleanCore::InstalledApp app(name, QStringLiteral("com.example.") + name.toLower(),
            QStringLiteral("1.0"), path, 4096, std::nullopt, std::nullopt, std::nullopt, false);
        model.setApps({ app });
        model.setSelectedAppPaths(PathSet { app.id() });
        model.trashSelectedApps();
        ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
        model.setAlert(std::nullopt);
    }

    // The caller owns the returned view, while the model is passed by reference and must outlive
    // it. The window is really shown, because isVisible() is false for any widget whose window is
    // hidden and many tests rely on it.
    std::unique_ptr<JournalView> showView(AppModel &model, QSize size = QSize(1000, 760))
    {
        auto view = std::make_unique<JournalView>(model);
        view->resize(size);
        // EXPECT and not ASSERT, since a fatal assertion expands to a plain return and cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(TestSupport::showAndWait(view.get()));
        settleLayouts();
        return view;
    }

    // The card of the entry at `index`, scrolled into view.
    static JournalEntryCard *card(JournalView &view, int index)
    {
        // Rows out of view have no widget, so the index is scrolled in before it is asked for.
        // This moves the page as a side effect, and a card pointer taken earlier may no longer
        // stand for its entry; tests call card() again after scrolling or settling.
        view.entryList()->ensureIndexVisible(index);
        QWidget *row = view.entryList()->rowWidget(index);
        return row ? row->findChild<JournalEntryCard *>() : nullptr;
    }

    // Gives the rows that have a widget at the moment, in item order. A closed card yields an
    // empty vector, and a long open one yields the part in view, so the size equals the item count
    // only when all the rows fit.
    static std::vector<JournalItemRow *> rowsOf(JournalEntryCard *card)
    {
        std::vector<JournalItemRow *> rows;
        for (int i = 0; i < card->itemList()->count(); ++i) {
            if (auto *row = qobject_cast<JournalItemRow *>(card->itemList()->rowWidget(i)))
                rows.push_back(row);
        }
        return rows;
    }
};

} // namespace

TEST_F(JournalViewTest, UntilTheFirstReadLandsTheScreenSaysTheJournalIsLoading)
{
    AppModel &model = makeModelBeforeJournalRead();
    ASSERT_FALSE(model.isJournalLoaded());
    // The view is built before the event loop gets a chance to run. Waiting or settling here would
    // let the journal read land, and the loading state could no longer be observed.
    JournalView view(model);
    view.resize(1000, 760);
    auto *loading = child<QWidget>(&view, "journalLoadingCard");
    ASSERT_NE(loading, nullptr);
    // The window is never shown in this test, so isVisible() would be false for everything.
    // isVisibleTo() tells whether the widget would be visible if the view were.
    EXPECT_TRUE(loading->isVisibleTo(&view));
    EXPECT_EQ(textOf(&view, "journalLoadingText"), QStringLiteral("Загрузка журнала…"));
    EXPECT_FALSE(child<QWidget>(&view, "journalEmptyCard")->isVisibleTo(&view))
        << "not known to be empty yet";

    // An empty journal, once read, says so.
    ASSERT_TRUE(waitFor([&] { return model.isJournalLoaded(); }));
    // The model being loaded is not enough: the screen catches up in its deferred refresh, which
    // needs this turn of the event loop.
    settleLayouts();
    EXPECT_FALSE(loading->isVisibleTo(&view));
    EXPECT_TRUE(child<QWidget>(&view, "journalEmptyCard")->isVisibleTo(&view));
    EXPECT_EQ(textOf(&view, "emptyStateTitle"), QStringLiteral("Журнал пока пуст"));
}

TEST_F(JournalViewTest, EmptyJournalShowsTheHeaderAndThePlaceholderOnly)
{
    AppModel &model = makeModel();
    ASSERT_TRUE(model.journalEntries().empty());
    auto view = showView(model);

    auto *header = view->findChild<PageHeader *>();
    ASSERT_TRUE(header);
    EXPECT_EQ(header->eyebrow(), QStringLiteral("Журнал"));
    EXPECT_EQ(header->title(), QStringLiteral("Всё можно вернуть"));
    EXPECT_EQ(header->subtitle(),
        QStringLiteral("Каждая операция сохраняет исходный путь и путь в Корзине. Пока Корзина не очищена, "
                       "объекты можно восстановить."));
    auto *tag = qobject_cast<TagView *>(header->trailing());
    ASSERT_TRUE(tag);
    EXPECT_EQ(tag->text(), QStringLiteral("Локальная история"));
    EXPECT_EQ(tag->icon(), QStringLiteral("lock.fill"));
    EXPECT_EQ(tag->color(), Theme::accent());

    EXPECT_FALSE(child<QWidget>(view.get(), "journalSummaryCard")->isVisible());
    EXPECT_FALSE(child<QWidget>(view.get(), "journalNotice")->isVisible());
    EXPECT_FALSE(view->entryList()->isVisible());
    ASSERT_TRUE(child<QWidget>(view.get(), "journalEmptyCard")->isVisible());
    EXPECT_EQ(textOf(view.get(), "emptyStateTitle"), QStringLiteral("Журнал пока пуст"));
    EXPECT_EQ(textOf(view.get(), "emptyStateMessage"),
        QStringLiteral("Здесь появятся операции перемещения приложений, остатков и дубликатов в Корзину. Для "
                       "каждой можно будет выполнить возврат."));

    auto *action = child<StyledButton>(view.get(), "emptyStateAction");
    ASSERT_TRUE(action && action->isVisible());
    EXPECT_EQ(action->title(), QStringLiteral("Перейти к приложениям"));
    QTest::mouseClick(action, Qt::LeftButton);
    EXPECT_EQ(model.section(), AppSection::applications);
    // Navigation only: no scan starts.
    EXPECT_FALSE(model.isScanningInstalled());
    // An empty scan time together with the flag above covers both cases: no scan is running, and
    // none has already finished.
    EXPECT_FALSE(model.appsScannedAt());
    EXPECT_FALSE(model.alert());
}

TEST_F(JournalViewTest, RealJournalIsShownNewestFirstWithItsMetrics)
{
    AppModel &model = makeModel();
    const QDateTime first(QDate(2026, 2, 10), QTime(8, 15), QTimeZone::utc());
    const QDateTime second(QDate(2026, 2, 11), QTime(19, 40), QTimeZone::utc());
    // The clock is set before each move and to a different day, so the two entries have a definite
    // order and their cards can be recognised by date.
    m_now = first;
    // Two leftovers in one move make one entry of two items. With the single application moved
    // next, the journal holds 2 operations and 3 items, the numbers the metrics are checked
    // against.
    trashResidues(model,
        { cacheResidue(QStringLiteral("com.example.one")),
            cacheResidue(QStringLiteral("com.example.two"), 8192) });
    m_now = second;
    trashApp(model, QStringLiteral("Gamma"));
    ASSERT_EQ(model.journalEntries().size(), 2u);

    auto view = showView(model);
    EXPECT_FALSE(child<QWidget>(view.get(), "journalEmptyCard")->isVisible());
    ASSERT_TRUE(view->entryList()->isVisible());
    ASSERT_EQ(view->entryList()->count(), 2);

    JournalEntryCard *newest = card(*view, 0);
    ASSERT_TRUE(newest);
    EXPECT_EQ(textOf(newest, "entryTitle"), QStringLiteral("Удаление приложений"));
    // Only the start of the line is compared: date, then count with its noun. The part after the
    // last separator is left out of the check.
    EXPECT_TRUE(
        textOf(newest, "entryDetail")
            .startsWith(CleanCore::DisplayFormat::dateTime(second) + QStringLiteral(" · 1 объект · ")));
    JournalEntryCard *older = card(*view, 1);
    ASSERT_TRUE(older);
    EXPECT_EQ(textOf(older, "entryTitle"), QStringLiteral("Очистка остатков"));
    EXPECT_TRUE(
        textOf(older, "entryDetail")
            .startsWith(CleanCore::DisplayFormat::dateTime(first) + QStringLiteral(" · 2 объекта · ")));
    // Cards stand 13 points apart, the newest on top.
    EXPECT_EQ(older->mapTo(view.get(), QPoint(0, 0)).y(),
        newest->mapTo(view.get(), QPoint(0, 0)).y() + newest->height() + 13);
    EXPECT_EQ(newest->width(), view->entryList()->width());

    // The expected size is summed from the entries themselves and not from the byte counts passed
    // in above, so the tile is compared with what the journal recorded.
    qint64 total = 0;
    for (const JournalEntry &entry : model.journalEntries())
        total += entry.totalBytes();
    ASSERT_GT(total, 0);
    EXPECT_EQ(metric(*view, "metricOperations").value, QStringLiteral("2"));
    EXPECT_EQ(metric(*view, "metricOperations").label, QStringLiteral("операции"));
    EXPECT_EQ(metric(*view, "metricMovedItems").value, QStringLiteral("3"));
    EXPECT_EQ(metric(*view, "metricMovedItems").label, QStringLiteral("перемещённых объекта"));
    EXPECT_EQ(metric(*view, "metricMovedSize").value, CleanCore::DisplayFormat::bytes(total));
    EXPECT_EQ(metric(*view, "metricMovedSize").label, QStringLiteral("перемещено в Корзину"));
    EXPECT_EQ(metric(*view, "metricRestoredItems").value, QStringLiteral("0"));
    EXPECT_EQ(metric(*view, "metricRestoredItems").label, QStringLiteral("возвращено"));

    auto *notice = child<NoticeBanner>(view.get(), "journalNotice");
    ASSERT_TRUE(notice->isVisible());
    EXPECT_EQ(notice->tone(), NoticeTone::info);
    EXPECT_EQ(notice->text(),
        QStringLiteral("Возврат работает, пока объекты находятся в Корзине. Если вы очистили Корзину, "
                       "восстановить их через журнал уже не получится."));
    // Passes both when the banner has no action button at all and when it has one that is hidden.
    EXPECT_FALSE(notice->actionButton() && notice->actionButton()->isVisible());

    // A move finished elsewhere reloads the journal: the new entry comes on top on the next turn.
    const QDateTime third(QDate(2026, 2, 12), QTime(7, 0), QTimeZone::utc());
    m_now = third;
    trashResidues(model, { cacheResidue(QStringLiteral("com.example.three")) });
    settleLayouts();
    // The card pointers taken earlier are not used from here on; after the reload index 0 stands
    // for a different entry, so the card is looked up again.
    ASSERT_EQ(view->entryList()->count(), 3);
    EXPECT_TRUE(textOf(card(*view, 0), "entryDetail").startsWith(CleanCore::DisplayFormat::dateTime(third)));
    EXPECT_EQ(metric(*view, "metricOperations").value, QStringLiteral("3"));
    EXPECT_EQ(metric(*view, "metricOperations").label, QStringLiteral("операции"));
}

// Russian nouns take one of three forms by the last digits of the count: 1 and 21 take the
// singular, 2 to 4 and 1234 the second form, 11 and 12 the third, although they end in 1 and 2.
// The table has a count for each form in both the operations and the items.
TEST_F(JournalViewTest, MetricCountsAndTheirNouns)
{
    // The item count follows from the first two fields: 2 entries of 2 items give "4". The
    // restored count is fullyRestoredEntries times itemsPerEntry, so 1 such entry of 2 items gives
    // "2".
    struct Case {
        int entries;
        int itemsPerEntry;
        int fullyRestoredEntries;
        QString operations;
        QString operationsLabel;
        QString items;
        QString itemsLabel;
        QString restored;
    };
    const Case cases[] = {
        { 1, 3, 0, QStringLiteral("1"), QStringLiteral("операция"), QStringLiteral("3"),
            QStringLiteral("перемещённых объекта"), QStringLiteral("0") },
        { 21, 1, 0, QStringLiteral("21"), QStringLiteral("операция"), QStringLiteral("21"),
            QStringLiteral("перемещённый объект"), QStringLiteral("0") },
        { 11, 1, 0, QStringLiteral("11"), QStringLiteral("операций"), QStringLiteral("11"),
            QStringLiteral("перемещённых объектов"), QStringLiteral("0") },
        { 1, 12, 0, QStringLiteral("1"), QStringLiteral("операция"), QStringLiteral("12"),
            QStringLiteral("перемещённых объектов"), QStringLiteral("0") },
        // A fully restored entry still counts its items as moved, and as restored.
        { 2, 2, 1, QStringLiteral("2"), QStringLiteral("операции"), QStringLiteral("4"),
            QStringLiteral("перемещённых объекта"), QStringLiteral("2") },
        // Large counts are plain digits, no grouping.
        { 1, 1234, 1, QStringLiteral("1"), QStringLiteral("операция"), QStringLiteral("1234"),
            QStringLiteral("перемещённых объекта"), QStringLiteral("1234") },
    };
    AppModel &model = makeModel();
    // One view goes through all the cases, so each also proves that the texts of the previous one
    // are replaced.
    auto view = showView(model);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.operations.toStdString() + "/" + c.items.toStdString());
        std::vector<JournalEntry> entries;
        for (int i = 0; i < c.entries; ++i) {
            // The first fullyRestoredEntries entries get a restore time, the others an empty
            // optional. Both branches are spelled as optionals because the conditional operator
            // needs a common type.
            entries.push_back(plainEntry(i, c.itemsPerEntry,
                i < c.fullyRestoredEntries ? std::optional(m_now) : std::optional<QDateTime>()));
        }
        model.setJournalEntries(entries);
        settleLayouts();
        EXPECT_EQ(metric(*view, "metricOperations").value, c.operations);
        EXPECT_EQ(metric(*view, "metricOperations").label, c.operationsLabel);
        EXPECT_EQ(metric(*view, "metricMovedItems").value, c.items);
        EXPECT_EQ(metric(*view, "metricMovedItems").label, c.itemsLabel);
        // The cast comes first so that the whole product is computed in 64 bits. For 2 entries of
        // 2 items it is 2 * 2 * 1024 = 4096 bytes.
        EXPECT_EQ(metric(*view, "metricMovedSize").value,
            CleanCore::DisplayFormat::bytes(qint64(c.entries) * c.itemsPerEntry * 1024));
        EXPECT_EQ(metric(*view, "metricRestoredItems").value, c.restored);
        EXPECT_EQ(metric(*view, "metricRestoredItems").label, QStringLiteral("возвращено"));
    }

    // Back to an empty journal: the placeholder returns.
    model.setJournalEntries({});
    settleLayouts();
    EXPECT_TRUE(child<QWidget>(view.get(), "journalEmptyCard")->isVisible());
    EXPECT_FALSE(child<QWidget>(view.get(), "journalSummaryCard")->isVisible());
}

TEST_F(JournalViewTest, EntriesOpenAndCloseOneByOneAndStartClosedOnEveryVisit)
{
    AppModel &model = makeModel();
    model.setJournalEntries({ plainEntry(0, 2), plainEntry(1, 1), plainEntry(2, 3) });
    auto view = showView(model);
    // Identifiers are random, so they are read back from the model. They are kept by value, which
    // lets the test compare them after the view has changed.
    const QUuid firstID = model.journalEntries()[0].id();
    const QUuid lastID = model.journalEntries()[2].id();
    EXPECT_TRUE(view->expandedEntries().isEmpty());
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(card(*view, i)->isExpanded());
        EXPECT_TRUE(rowsOf(card(*view, i)).empty());
    }

    // Each click is followed by settling, because opening a card changes its height and moves the
    // ones below; the next card is then found at its final place.
    QTest::mouseClick(card(*view, 0)->toggleButton(), Qt::LeftButton);
    settleLayouts();
    QTest::mouseClick(card(*view, 2)->toggleButton(), Qt::LeftButton);
    settleLayouts();
    // The set has no order, so it does not matter which entry was opened first. The extra
    // parentheses keep the macro from splitting its arguments at the comma inside the braces.
    EXPECT_EQ(view->expandedEntries(), (QSet<QUuid> { firstID, lastID }));
    ASSERT_TRUE(card(*view, 0)->isExpanded());
    EXPECT_EQ(card(*view, 0)->toggleButton()->title(), QStringLiteral("Скрыть"));
    EXPECT_EQ(rowsOf(card(*view, 0)).size(), 2u);
    EXPECT_FALSE(card(*view, 1)->isExpanded());
    EXPECT_EQ(rowsOf(card(*view, 2)).size(), 3u);
    // The open card pushes the next one down by its item area.
    EXPECT_EQ(view->entryList()->rowRect(1).top(), JournalEntryCard::heightFor(2, true) + 13);

    QTest::mouseClick(card(*view, 0)->toggleButton(), Qt::LeftButton);
    settleLayouts();
    EXPECT_EQ(view->expandedEntries(), (QSet<QUuid> { lastID }));
    EXPECT_FALSE(card(*view, 0)->isExpanded());
    EXPECT_EQ(card(*view, 0)->toggleButton()->title(), QStringLiteral("Состав"));
    EXPECT_EQ(view->entryList()->rowRect(1).top(), JournalEntryCard::heightFor(2, false) + 13);

    // Leaving the section and coming back builds a new screen: every entry is closed.
    view.reset();
    // Which entries are open is kept by the view and not by the model, so a second view on the
    // same model starts with an empty set.
    auto again = showView(model);
    EXPECT_TRUE(again->expandedEntries().isEmpty());
    EXPECT_FALSE(card(*again, 2)->isExpanded());
}

TEST_F(JournalViewTest, UndoFromAnOpenCardShowsTheRestoredItems)
{
    AppModel &model = makeModel();
    const ResidueItem one = cacheResidue(QStringLiteral("com.example.one"));
    const ResidueItem two = cacheResidue(QStringLiteral("com.example.two"));
    trashResidues(model, { one, two });
    // Confirms that the folder has really left its place; otherwise the existence checks after the
    // undo would pass without anything being restored.
    ASSERT_FALSE(QFileInfo::exists(one.path()));
    auto view = showView(model);

    QTest::mouseClick(card(*view, 0)->toggleButton(), Qt::LeftButton);
    settleLayouts();
    JournalEntryCard *entryCard = card(*view, 0);
    ASSERT_EQ(rowsOf(entryCard).size(), 2u);
    for (JournalItemRow *row : rowsOf(entryCard))
        EXPECT_EQ(textOf(row, "itemStatus"), QStringLiteral("в Корзине"));

    const QDateTime restoreTime(QDate(2026, 3, 2), QTime(16, 45), QTimeZone::utc());
    // The clock moves on between the move and the undo, so the date in the item rows can be told
    // apart from the date of the entry.
    m_now = restoreTime;
    QTest::mouseClick(entryCard->undoButton(), Qt::LeftButton);
    // The flag is already up when the click returns. Without this check a click that did nothing
    // would slip through the wait below, which ends at once if the flag is down.
    EXPECT_TRUE(model.isTrashing());
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    settleLayouts();

    EXPECT_TRUE(QFileInfo::exists(one.path()));
    EXPECT_TRUE(QFileInfo::exists(two.path()));
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Возвращено: 2 объекта"));

    // Still open after the reload, now fully restored.
    entryCard = card(*view, 0);
    EXPECT_TRUE(entryCard->isExpanded());
    EXPECT_TRUE(child<TagView>(entryCard, "entryRestoredTag")->isVisible());
    EXPECT_FALSE(entryCard->undoButton()->isVisible());
    const auto rows = rowsOf(entryCard);
    ASSERT_EQ(rows.size(), 2u);
    for (JournalItemRow *row : rows) {
        EXPECT_EQ(
            child<SymbolView>(row, "itemStatusSymbol")->symbol(), QStringLiteral("checkmark.circle.fill"));
        EXPECT_EQ(textOf(row, "itemStatus"),
            QStringLiteral("возвращён ") + CleanCore::DisplayFormat::dateTime(restoreTime));
    }
    EXPECT_EQ(metric(*view, "metricRestoredItems").value, QStringLiteral("2"));
    // Undo does not lower the moved count: the same 2 items are counted as moved and as restored.
    EXPECT_EQ(metric(*view, "metricMovedItems").value, QStringLiteral("2"));
    // Restored items do not come back into the cleanup lists.
    EXPECT_TRUE(model.residues().empty());
}

TEST_F(JournalViewTest, PartlyRestoredEntryKeepsItsUndoForTheRest)
{
    AppModel &model = makeModel();
    const ResidueItem free = cacheResidue(QStringLiteral("com.example.free"));
    const ResidueItem taken = cacheResidue(QStringLiteral("com.example.taken"));
    trashResidues(model, { free, taken });
    // Something new stands where one item was: that one must stay in the Trash.
    writeFile(QStringLiteral("Library/Caches/com.example.taken"), QByteArray("new"));
    auto view = showView(model);
    QTest::mouseClick(card(*view, 0)->toggleButton(), Qt::LeftButton);
    settleLayouts();

    QTest::mouseClick(card(*view, 0)->undoButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    settleLayouts();
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Возврат выполнен частично"));

    JournalEntryCard *entryCard = card(*view, 0);
    EXPECT_FALSE(child<TagView>(entryCard, "entryRestoredTag")->isVisible());
    EXPECT_TRUE(entryCard->undoButton()->isVisible());
    // Nothing is running any more, so the button is enabled again and the item left in the Trash
    // can be tried once more.
    EXPECT_TRUE(entryCard->undoButton()->isEnabled());
    QStringList states;
    // Each row is reduced to its name and the first word of its status, which drops the restore
    // date: "возвращён <date>" becomes "возвращён" and "в Корзине" becomes "в". The checks use
    // contains, so the order of the items does not matter.
    for (JournalItemRow *row : rowsOf(entryCard))
        states.append(row->item().displayName() + QLatin1Char('=')
            + textOf(row, "itemStatus").section(QLatin1Char(' '), 0, 0));
    EXPECT_EQ(states.size(), 2);
    EXPECT_TRUE(states.contains(QStringLiteral("com.example.free=возвращён")))
        << states.join(QLatin1Char(',')).toStdString();
    EXPECT_TRUE(states.contains(QStringLiteral("com.example.taken=в")))
        << states.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(metric(*view, "metricRestoredItems").value, QStringLiteral("1"));
}

TEST_F(JournalViewTest, EveryUndoIsDisabledWhileAConflictingOperationRuns)
{
    // The setter is held as a pointer to member, so one loop can raise and lower each flag in
    // turn; the name is there for the failure trace.
    struct Case {
        const char *name;
        void (AppModel::*set)(bool);
    };
    const Case cases[] = {
        { "isTrashing", &AppModel::setIsTrashing },
        { "isScanningInstalled", &AppModel::setIsScanningInstalled },
        { "isScanningDuplicates", &AppModel::setIsScanningDuplicates },
    };
    AppModel &model = makeModel();
    // The third entry is already restored and so offers no undo. That is why the loops below look
    // at indexes 0 and 1.
    model.setJournalEntries(
        { plainEntry(0, 1), plainEntry(1, 2), plainEntry(2, 1, QDateTime::currentDateTimeUtc()) });
    auto view = showView(model);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        (model.*c.set)(true);
        settleLayouts();
        for (int i = 0; i < 2; ++i) {
            StyledButton *undo = card(*view, i)->undoButton();
            EXPECT_TRUE(undo->isVisible()); // keeps its place
            EXPECT_FALSE(undo->isEnabled());
            EXPECT_EQ(undo->opacity(), 0.5);
        }
        // A click on the disabled button must have no effect. That is checked once at the end of
        // the test, by the absent alert and the empty restore time of this entry's item.
        QTest::mouseClick(card(*view, 0)->undoButton(), Qt::LeftButton);
        // The toggles keep working.
        QTest::mouseClick(card(*view, 1)->toggleButton(), Qt::LeftButton);
        settleLayouts();
        EXPECT_TRUE(card(*view, 1)->isExpanded());
        QTest::mouseClick(card(*view, 1)->toggleButton(), Qt::LeftButton);
        settleLayouts();
        EXPECT_FALSE(card(*view, 1)->isExpanded());

        (model.*c.set)(false);
        // The flag is lowered before the next case begins, so each one is shown to disable the
        // buttons by itself.
        settleLayouts();
        for (int i = 0; i < 2; ++i) {
            EXPECT_TRUE(card(*view, i)->undoButton()->isEnabled());
            EXPECT_EQ(card(*view, i)->undoButton()->opacity(), 1.0);
        }
    }
    // No undo ran: nothing was put back, no alert.
    EXPECT_FALSE(model.alert());
    EXPECT_FALSE(model.journalEntries()[0].items()[0].restoredAt());
}

TEST_F(JournalViewTest, ChangesWithinOneTurnReachTheScreenOnTheNextTurn)
{
    // Three changes are made with no event loop turn between them. The list must stay at 0 rows
    // until settling and then show 2, the size of the second journal and not of the first, with
    // the busy flag already applied.
    AppModel &model = makeModel();
    auto view = showView(model);
    model.setJournalEntries({ plainEntry(0, 1) });
    model.setJournalEntries({ plainEntry(0, 1), plainEntry(1, 1) });
    model.setIsTrashing(true);
    // Not rebuilt on each signal...
    EXPECT_EQ(view->entryList()->count(), 0);
    settleLayouts();
    // ...but once, with the latest values.
    EXPECT_EQ(view->entryList()->count(), 2);
    EXPECT_FALSE(card(*view, 1)->undoButton()->isEnabled());
    model.setIsTrashing(false);
}

TEST_F(JournalViewTest, TwentyThousandEntriesKeepOnlyTheCardsInView)
{
    AppModel &model = makeModel();
    std::vector<JournalEntry> entries;
    entries.reserve(20000);
    // Entries have 1, 2 or 3 items in turn. 20000 is 6666 full rounds of 6 items plus one entry of
    // 1 and one of 2, so the total is 39996 + 3 = 39999.
    for (int i = 0; i < 20000; ++i)
        entries.push_back(plainEntry(i, 1 + i % 3));
    model.setJournalEntries(entries);
    auto view = showView(model);
    VirtualList *list = view->entryList();
    ASSERT_EQ(list->count(), 20000);
    // The limit is a generous bound on the cards that fit in the window. What matters is that the
    // number of widgets does not grow with the number of entries.
    EXPECT_LT(list->rowWidgetCount(), 40);
    EXPECT_EQ(metric(*view, "metricOperations").value, QStringLiteral("20000"));
    EXPECT_EQ(metric(*view, "metricMovedItems").value, QStringLiteral("39999"));

    // There is no settling after the scroll, so the list has to bind its new rows while the scroll
    // bar value changes.
    view->page()->verticalScrollBar()->setValue(view->page()->verticalScrollBar()->maximum() / 2);
    EXPECT_LT(list->rowWidgetCount(), 40);
    int bound = 0;
    for (int i = 0; i < list->count(); ++i) {
        // Null means that the row has no widget now. For a bound one the title must carry its own
        // index, which would catch a card still showing the entry of an earlier position; the
        // bound of 5000 catches rows left over from the top.
        if (QWidget *row = list->rowWidget(i)) {
            ++bound;
            auto *entryCard = row->findChild<JournalEntryCard *>();
            EXPECT_EQ(textOf(entryCard, "entryTitle"), QStringLiteral("Очистка дубликатов %1").arg(i));
            EXPECT_GT(i, 5000);
        }
    }
    // Without this the loop above would pass even if no row had a widget.
    EXPECT_GT(bound, 0);

    // The last entry is reachable; nothing is cut.
    view->page()->verticalScrollBar()->setValue(view->page()->verticalScrollBar()->maximum());
    ASSERT_TRUE(list->rowWidget(19999));
    EXPECT_EQ(textOf(list->rowWidget(19999)->findChild<JournalEntryCard *>(), "entryTitle"),
        QStringLiteral("Очистка дубликатов 19999"));
    EXPECT_LT(list->rowWidgetCount(), 40);
}

TEST_F(JournalViewTest, AnOpenEntryOfTwentyThousandItemsKeepsOnlyTheRowsInView)
{
    AppModel &model = makeModel();
    model.setJournalEntries({ plainEntry(0, 20000), plainEntry(1, 1) });
    auto view = showView(model);
    QTest::mouseClick(card(*view, 0)->toggleButton(), Qt::LeftButton);
    settleLayouts();
    JournalEntryCard *entryCard = card(*view, 0);
    ASSERT_TRUE(entryCard->isExpanded());
    // The list inside the card must also follow the part of the page in view; otherwise opening
    // this one entry would create twenty thousand row widgets.
    EXPECT_LT(entryCard->itemList()->rowWidgetCount(), 40);

    QScrollBar *bar = view->page()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    EXPECT_LT(entryCard->itemList()->rowWidgetCount(), 40);
    const auto rows = rowsOf(entryCard);
    ASSERT_FALSE(rows.empty());
    // The name has the form file-0-<i>, and section('-', 2) returns what follows the second dash,
    // so file-0-12345 gives 12345. Halfway down the page the first bound row has to be far from
    // the top.
    EXPECT_GT(rows.front()->item().displayName().section(QLatin1Char('-'), 2).toInt(), 5000);

    // The entry after it is still there at the very end.
    bar->setValue(bar->maximum());
    ASSERT_TRUE(view->entryList()->rowWidget(1));
}

TEST_F(JournalViewTest, Screenshots)
{
    AppModel &model = makeModel();
    {
        // The inner scope destroys this view before the journal is filled, so the picture shows
        // the empty state and the later moves have no screen attached.
        auto view = showView(model, QSize(1100, 720));
        EXPECT_TRUE(view->grab().save(outputPath(QStringLiteral("journal-empty.png"))));
    }

    m_now = QDateTime(QDate(2026, 2, 10), QTime(8, 15), QTimeZone::utc());
    // The sizes are 1 MiB and 3 MiB here and 64 KiB for the last leftover, so the cards show
    // clearly different amounts.
    trashResidues(model,
        { cacheResidue(QStringLiteral("com.example.editor"), 1 << 20),
            cacheResidue(QStringLiteral("com.example.player"), 3 << 20) });
    m_now = QDateTime(QDate(2026, 2, 11), QTime(19, 40), QTimeZone::utc());
    trashApp(model, QStringLiteral("Gamma"));
    m_now = QDateTime(QDate(2026, 2, 12), QTime(9, 5), QTimeZone::utc());
    trashResidues(model, { cacheResidue(QStringLiteral("com.example.viewer"), 65536) });
    // Index 0 is the newest entry, the one with com.example.viewer. After the undo the pictures
    // have a fully restored entry beside two that can still be undone.
    model.undoEntry(model.journalEntries()[0]);
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    model.setAlert(std::nullopt);

    for (const bool dark : { false, true }) {
        // Declared before the view, so the appearance is in force while the view is built and
        // drawn, and the view is destroyed first at the end of the round.
        TestSupport::ScopedAppearance appearance(dark);
        auto view = showView(model, QSize(1100, 860));
        QTest::mouseClick(card(*view, 0)->toggleButton(), Qt::LeftButton);
        settleLayouts();
        QTest::mouseClick(card(*view, 2)->toggleButton(), Qt::LeftButton);
        settleLayouts();
        // Reaching the card at index 2 may have scrolled the page, so it goes back to the top and
        // the picture starts with the header.
        view->page()->verticalScrollBar()->setValue(0);
        EXPECT_TRUE(view->grab().save(
            outputPath(dark ? QStringLiteral("journal-dark.png") : QStringLiteral("journal-light.png"))));
        // The busy state is captured in the light round alone, and the flag is lowered again so
        // that the dark picture shows enabled buttons.
        if (!dark) {
            model.setIsScanningInstalled(true);
            settleLayouts();
            EXPECT_TRUE(view->grab().save(outputPath(QStringLiteral("journal-busy.png"))));
            model.setIsScanningInstalled(false);
        }
    }
}

TEST_F(JournalViewTest, NamesFromDiskShowAsPlainTextInEntriesAndItems)
{
    AppModel &model = makeModel();
    std::vector<JournalEntry> entries;
    // The same name serves as the entry title, the item name and the end of the item path, so one
    // entry covers all three places where text from the disk is shown.
    for (const auto &[what, name] : TestSupport::hostileNames()) {
        std::vector<JournalItem> items;
        items.emplace_back(
            QUuid::createUuid(), QStringLiteral("/home/u/") + name, std::nullopt, name, 1024, std::nullopt);
        entries.emplace_back(QUuid::createUuid(),
            QDateTime(QDate(2026, 1, 1), QTime(10, 0), QTimeZone::utc()), CleanupKind::applications, name,
            std::move(items));
    }
    model.setJournalEntries(entries);
    auto view = showView(model, QSize(1000, 3000));

    for (int i = 0; i < int(entries.size()); ++i) {
        const QString &name = TestSupport::hostileNames()[size_t(i)].name;
        SCOPED_TRACE(TestSupport::hostileNames()[size_t(i)].what);
        JournalEntryCard *entry = card(*view, i);
        ASSERT_NE(entry, nullptr);
        // The model keeps the name exactly as given. The labels show PathBytes::displayText(name),
        // which can differ from it, so the search below compares with that form.
        ASSERT_EQ(entry->entry().title(), name);
        QTest::mouseClick(entry->toggleButton(), Qt::LeftButton);
        settleLayouts();
        // The card is fetched again because opening it changes the layout and the earlier pointer
        // may no longer belong to this entry.
        entry = card(*view, i);
        ASSERT_NE(entry, nullptr);
        int titles = 0;
        // In an open card the item row shows the same name as the title. It is left out by its
        // object name here and checked separately below, so that the count covers the rest of the
        // card.
        for (const ThemedLabel *label : entry->findChildren<ThemedLabel *>()) {
            if (label->text() == CleanCore::PathBytes::displayText(name)
                && label->objectName() != QStringLiteral("itemName")) {
                ++titles;
                // With plain text set explicitly, a name that contains markup is shown character
                // by character and not rendered as rich text.
                EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
            }
        }
        // Exactly one match is needed. Zero would mean that the title was shown in some other form
        // and that the format check above never ran.
        EXPECT_EQ(titles, 1);
        const auto items = rowsOf(entry);
        ASSERT_EQ(items.size(), 1u);
        TestSupport::expectPlainText(items[0]->findChild<ThemedLabel *>(QStringLiteral("itemName")), name);
        TestSupport::expectPlainText(items[0]->findChild<ThemedLabel *>(QStringLiteral("itemPath")),
            QStringLiteral("/home/u/") + name);
    }
    view->grab().save(TestSupport::outputPath(QStringLiteral("journal-hostile-names.png")));
}
