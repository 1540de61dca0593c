// The journal's entry card and item row: what they show of an entry and its items, the two buttons and
// their states, the open item area, and rows made only for the part of a long item list on screen.

#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/SymbolView.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Journal/JournalEntryCard.h"
#include "Screens/Journal/JournalItemRow.h"
#include "Screens/Kit/VirtualList.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <DisplayFormat.h>
#include <QtPrinters.h>

#include <QDir>
#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

using namespace Pellistrander;
using CleanCore::CleanupKind;
using CleanCore::JournalEntry;
using CleanCore::JournalItem;
using TestSupport::near;
using TestSupport::pixel;

namespace {

// Expected texts pass these through DisplayFormat::dateTime instead of spelling the dates out, so
// the checks hold whatever form that function gives them.
const QDateTime kMoved(QDate(2026, 2, 14), QTime(9, 5), QTimeZone::utc());
const QDateTime kRestored(QDate(2026, 2, 20), QTime(18, 30), QTimeZone::utc());

// Builds "item-<n>" with a cache path and a trash path that both end in that name. Without
// restoredAt the item counts as still in the trash. The scrolling test reads the number back out
// of the name, so the five-character "item-" prefix must stay.
JournalItem item(int n, qint64 size = 4096, std::optional<QDateTime> restoredAt = std::nullopt)
{
    const QString name = QStringLiteral("item-%1").arg(n);
    return JournalItem(QUuid::createUuid(), QStringLiteral("/home/user/Library/Caches/") + name,
        QStringLiteral("/home/user/.local/share/Trash/files/") + name, name, size, restoredAt);
}

// Numbers the items from 0, so the name's number equals the item's index in the entry. All share
// one size and one restoredAt, which makes the entry either wholly restored or not restored at
// all.
std::vector<JournalItem> items(int count, std::optional<QDateTime> restoredAt = std::nullopt)
{
    std::vector<JournalItem> result;
    for (int i = 0; i < count; ++i)
        result.push_back(item(i, 4096, restoredAt));
    return result;
}

JournalEntry entry(std::vector<JournalItem> entryItems, CleanupKind kind = CleanupKind::residue)
{
    return JournalEntry(
        QUuid::createUuid(), kMoved, kind, QStringLiteral("Очистка остатков"), std::move(entryItems));
}

// Takes the date and the byte total from the entry itself, so only the count text is checked
// against a literal: five default items give 5 * 4096 = 20480 bytes before formatting.
QString detailFor(const JournalEntry &e, const QString &countText)
{
    return CleanCore::DisplayFormat::dateTime(e.date()) + QStringLiteral(" · ") + countText
        + QStringLiteral(" · ") + CleanCore::DisplayFormat::bytes(e.totalBytes());
}

// Searches all descendants, not just direct children, and returns null unless both the object name
// and the type match.
template <typename T> T *child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// A label that can't be found gives a marker text, so the comparison fails with a readable message
// instead of dereferencing null.
QString textOf(QWidget *parent, const char *name)
{
    auto *label = child<ThemedLabel>(parent, name);
    return label ? label->text() : QStringLiteral("<missing>");
}

// Declared ahead because CardHost::shownRows calls it, while its body comes after the struct.
std::vector<JournalItemRow *> rowsInView(const JournalEntryCard *card);

// A card in a canvas column of the given width, counting the calls of its two actions.
struct CardHost {
    // Owns the card: adding the card to the canvas's layout makes it a child of the canvas, so the
    // raw pointer below is never deleted by hand.
    TestSupport::Canvas canvas;
    JournalEntryCard *card;
    int toggles = 0;
    int undos = 0;

    CardHost(const JournalEntry &e, bool expanded, bool busy, int width = 720)
    {
        // Both callbacks capture this, so the host has to stay at one address for as long as the
        // card can be clicked. The tests keep it as a local variable.
        card = new JournalEntryCard(
            e, expanded, busy, [this] { ++toggles; }, [this] { ++undos; });
        auto *layout = new QVBoxLayout(&canvas);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->addWidget(card);
        layout->addStretch(1);
        // The two 20-pixel side margins are added back, so the card gets exactly the requested
        // width. The height leaves 20 pixels beyond the vertical margins, which the stretch takes
        // up, keeping the card at its own height.
        canvas.resize(width + 40, card->sizeHint().height() + 60);
        TestSupport::showAndWait(&canvas);
    }

    std::vector<JournalItemRow *> shownRows() const { return rowsInView(card); }
};

// The rows bound to items now, in item order.
std::vector<JournalItemRow *> rowsInView(const JournalEntryCard *card)
{
    std::vector<JournalItemRow *> rows;
    // Asks for a widget at every item index and keeps the indexes that have one. qobject_cast
    // turns null into null, so items without a row are skipped, and a long list gives a short
    // vector.
    for (int i = 0; i < card->itemList()->count(); ++i) {
        if (auto *row = qobject_cast<JournalItemRow *>(card->itemList()->rowWidget(i)))
            rows.push_back(row);
    }
    return rows;
}

using TestSupport::outputPath;

} // namespace

TEST(JournalEntryCard, ClosedLeftoverEntryWithTwoItemsInTheTrash)
{
    const JournalEntry e = entry({ item(1, 1536), item(2, 2048) });
    CardHost host(e, false, false);
    JournalEntryCard *card = host.card;

    EXPECT_EQ(child<SymbolTile>(card, "entryKindTile")->symbol(), QStringLiteral("archivebox"));
    EXPECT_EQ(textOf(card, "entryTitle"), QStringLiteral("Очистка остатков"));
    EXPECT_FALSE(child<TagView>(card, "entryRestoredTag")->isVisibleTo(card));
    // The total is 1536 + 2048 = 3584 bytes, and 3584 / 1024 = 3.5, written with a decimal comma.
    EXPECT_EQ(textOf(card, "entryDetail"),
        CleanCore::DisplayFormat::dateTime(kMoved) + QStringLiteral(" · 2 объекта · 3,5 КБ"));
    EXPECT_EQ(card->toggleButton()->title(), QStringLiteral("Состав"));
    EXPECT_EQ(card->toggleButton()->symbol(), QStringLiteral("chevron.down"));
    ASSERT_TRUE(card->undoButton()->isVisibleTo(card));
    EXPECT_EQ(card->undoButton()->title(), QStringLiteral("Вернуть"));
    EXPECT_EQ(card->undoButton()->symbol(), QStringLiteral("arrow.uturn.backward"));
    EXPECT_TRUE(card->undoButton()->isEnabled());
    EXPECT_EQ(card->undoButton()->opacity(), 1.0);
    // Closed: no item area at all.
    EXPECT_TRUE(host.shownRows().empty());
    EXPECT_EQ(card->height(), JournalEntryCard::heightFor(2, false));

    QTest::mouseClick(card->undoButton(), Qt::LeftButton);
    QTest::mouseClick(card->toggleButton(), Qt::LeftButton);
    EXPECT_EQ(host.undos, 1);
    EXPECT_EQ(host.toggles, 1);
    // The card is a value view: only the screen opens it.
    EXPECT_FALSE(card->isExpanded());
}

TEST(JournalEntryCard, KindTilesAndCountNouns)
{
    struct Case {
        CleanupKind kind;
        int count;
        const char *symbol;
        QString countText;
    };
    // The counts walk through the Russian plural forms. 1 and 21 take the singular, 22 the form
    // for few, 5 and 11 the form for many. 11 is the trap: it ends in 1 but doesn't take the
    // singular, so looking at the last digit alone would fail here.
    const Case cases[] = {
        { CleanupKind::applications, 1, "square.grid.2x2", QStringLiteral("1 объект") },
        { CleanupKind::residue, 5, "archivebox", QStringLiteral("5 объектов") },
        { CleanupKind::duplicates, 11, "doc.on.doc", QStringLiteral("11 объектов") },
        { CleanupKind::duplicates, 21, "doc.on.doc", QStringLiteral("21 объект") },
        { CleanupKind::applications, 22, "square.grid.2x2", QStringLiteral("22 объекта") },
    };
    for (const Case &c : cases) {
        // No count occurs twice in the table, so the count alone tells which case failed.
        SCOPED_TRACE(c.count);
        const JournalEntry e = entry(items(c.count), c.kind);
        // The card is never shown or clicked here, so empty callbacks are enough; the symbol and
        // texts must be right straight after construction.
        JournalEntryCard card(e, false, false, {}, {});
        EXPECT_EQ(child<SymbolTile>(&card, "entryKindTile")->symbol(), QString::fromLatin1(c.symbol));
        EXPECT_EQ(textOf(&card, "entryDetail"), detailFor(e, c.countText));
    }
}

TEST(JournalEntryCard, FullyRestoredEntryShowsTheTagAndNoUndo)
{
    const JournalEntry e = entry(items(3, kRestored));
    // Everything below depends on the entry counting as restored, so a change in that rule stops
    // the test here rather than at the tag.
    ASSERT_TRUE(e.isFullyRestored());
    CardHost host(e, true, false);
    JournalEntryCard *card = host.card;

    auto *tag = child<TagView>(card, "entryRestoredTag");
    // isVisibleTo asks whether the tag would show if the card did, so the answer reflects the
    // card's own choice and not the state of the window.
    ASSERT_TRUE(tag->isVisibleTo(card));
    EXPECT_EQ(tag->text(), QStringLiteral("Возвращено"));
    EXPECT_EQ(tag->icon(), QStringLiteral("checkmark"));
    EXPECT_EQ(tag->color(), Theme::accent());
    // Just after the title.
    auto *title = child<ThemedLabel>(card, "entryTitle");
    // Both points are mapped into the card, so the check doesn't depend on which parent holds each
    // label. The title's x plus its width is the first pixel after it, and the tag starts 7 pixels
    // further on.
    EXPECT_EQ(tag->mapTo(card, QPoint(0, 0)).x(), title->mapTo(card, QPoint(title->width(), 0)).x() + 7);
    EXPECT_FALSE(card->undoButton()->isVisibleTo(card));

    EXPECT_EQ(card->toggleButton()->title(), QStringLiteral("Скрыть"));
    EXPECT_EQ(card->toggleButton()->symbol(), QStringLiteral("chevron.up"));
    QTest::mouseClick(card->toggleButton(), Qt::LeftButton);
    EXPECT_EQ(host.toggles, 1);

    const auto rows = host.shownRows();
    // Without this check an empty list would let the loop below pass without testing anything.
    ASSERT_EQ(rows.size(), 3u);
    for (JournalItemRow *row : rows) {
        auto *symbol = child<SymbolView>(row, "itemStatusSymbol");
        EXPECT_EQ(symbol->symbol(), QStringLiteral("checkmark.circle.fill"));
        auto *status = child<ThemedLabel>(row, "itemStatus");
        EXPECT_EQ(
            status->text(), QStringLiteral("возвращён ") + CleanCore::DisplayFormat::dateTime(kRestored));
        EXPECT_EQ(status->color(), Theme::accent());
    }
}

// One item is restored and one is not. A single item left in the trash is enough to keep the undo
// button and hold back the tag.
TEST(JournalEntryCard, PartlyRestoredEntryKeepsUndoAndEachRowItsOwnState)
{
    const JournalEntry e = entry({ item(1, 100, kRestored), item(2, 200) });
    CardHost host(e, true, false);
    EXPECT_FALSE(child<TagView>(host.card, "entryRestoredTag")->isVisibleTo(host.card));
    EXPECT_TRUE(host.card->undoButton()->isVisibleTo(host.card));

    const auto rows = host.shownRows();
    ASSERT_EQ(rows.size(), 2u);
    // Rows stand in stored order.
    EXPECT_LT(rows[0]->y(), rows[1]->y());
    EXPECT_EQ(textOf(rows[0], "itemName"), QStringLiteral("item-1"));
    EXPECT_EQ(
        child<SymbolView>(rows[0], "itemStatusSymbol")->symbol(), QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(textOf(rows[0], "itemSize"), QStringLiteral("100 Б"));
    EXPECT_EQ(textOf(rows[1], "itemName"), QStringLiteral("item-2"));
    EXPECT_EQ(child<SymbolView>(rows[1], "itemStatusSymbol")->symbol(),
        QStringLiteral("arrow.down.to.line.circle"));
    auto *status = child<ThemedLabel>(rows[1], "itemStatus");
    EXPECT_EQ(status->text(), QStringLiteral("в Корзине"));
    EXPECT_EQ(status->color(), Theme::secondaryLabel());
    EXPECT_EQ(textOf(rows[1], "itemSize"), QStringLiteral("200 Б"));
}

TEST(JournalEntryCard, NamesThatAreNotUtf8ShowEachBadByteAsAReplacementCharacter)
{
    // The journal keeps such a byte as a lone surrogate; the screen never shows that escape itself.
    const QString name = QStringLiteral("com.victim.app") + QChar(0xDCFF) + QChar(0xDCC3);
    // The two surrogates carry the bytes 0xFF and 0xC3, each as 0xDC00 plus the byte. Two bad
    // bytes must give two replacement characters, not one merged character, in the name and in the
    // path alike.
    const QString shown = QStringLiteral("com.victim.app\uFFFD\uFFFD");
    const JournalEntry e
        = entry({ JournalItem(QUuid::createUuid(), QStringLiteral("/home/user/Library/Caches/") + name,
            QStringLiteral("/home/user/.local/share/Trash/files/") + name, name, 100) });
    CardHost host(e, true, false);
    const auto rows = host.shownRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(textOf(rows[0], "itemName"), shown);
    EXPECT_EQ(textOf(rows[0], "itemPath"), QStringLiteral("/home/user/Library/Caches/") + shown);
}

TEST(JournalEntryCard, BusyDisablesOnlyTheUndo)
{
    CardHost host(entry(items(2)), false, true);
    StyledButton *undo = host.card->undoButton();
    EXPECT_TRUE(undo->isVisibleTo(host.card)); // keeps its place
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_EQ(undo->opacity(), 0.5);
    // The click on the disabled button must not reach the callback. The counter is read before the
    // toggle is clicked, so the two actions can't be mistaken for each other.
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(host.undos, 0);
    QTest::mouseClick(host.card->toggleButton(), Qt::LeftButton);
    EXPECT_EQ(host.toggles, 1);

    // The state changes in place: the button pointer fetched before the call is used again after
    // it, so setBusy must not rebuild the button.
    host.card->setBusy(false);
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->opacity(), 1.0);
    QTest::mouseClick(undo, Qt::LeftButton);
    EXPECT_EQ(host.undos, 1);
}

TEST(JournalEntryCard, OpenItemAreaOfOneItemAndOfNone)
{
    TestSupport::ScopedAppearance light(false);
    // Also used for the entry with no items further down, so it relies on the closed height being
    // the same for any item count.
    const int closed = JournalEntryCard::heightFor(1, false);
    const int row = JournalItemRow::rowHeight();

    {
        CardHost host(entry({ item(1) }), true, false);
        JournalEntryCard *card = host.card;
        // Header, 1 pixel of divider, 4 of padding, the row, then 4 of padding again.
        EXPECT_EQ(card->height(), closed + 1 + 4 + row + 4);
        const auto rows = host.shownRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(QRect(rows[0]->mapTo(card, QPoint(0, 0)), rows[0]->size()),
            QRect(0, closed + 1 + 4, card->width(), row));

        const QImage image = TestSupport::render(card);
        const QColor surface = Theme::surface().resolved(false);
        // The strip is the muted colour at 60 percent over the card surface. The rendered pixel
        // holds the blended result, so the expected colour has to be blended the same way.
        const QColor tint
            = TestSupport::over(TestSupport::withAlpha(Theme::surfaceMuted().resolved(false), 0.6), surface);
        const QColor border = TestSupport::over(Theme::border().resolved(false), surface);
        // The full-width divider under the header, then the tinted strip down to the bottom edge.
        EXPECT_TRUE(near(pixel(image, QPoint(3, closed)), border))
            << TestSupport::describe(pixel(image, QPoint(3, closed))).toStdString();
        // This samples the upper padding, which spans closed + 1 to closed + 4, so no row content
        // can cover the tint. The next check does the same in the lower padding, 3 pixels up from
        // the bottom edge.
        EXPECT_TRUE(near(pixel(image, QPoint(card->width() / 2, closed + 2)), tint))
            << TestSupport::describe(pixel(image, QPoint(card->width() / 2, closed + 2))).toStdString();
        EXPECT_TRUE(near(pixel(image, QPoint(card->width() / 2, card->height() - 3)), tint));
        // No divider after the only row.
        EXPECT_TRUE(near(pixel(image, QPoint(card->width() / 2, closed + 1 + 4 + row)), tint));
        EXPECT_EQ(host.toggles, 0);
    }
    {
        const JournalEntry empty = entry({});
        CardHost host(empty, true, false);
        // With no rows the divider and both 4-pixel paddings remain, so an open empty card is 9
        // pixels taller than a closed one.
        EXPECT_EQ(host.card->height(), closed + 1 + 8);
        EXPECT_TRUE(host.shownRows().empty());
        EXPECT_EQ(textOf(host.card, "entryDetail"), detailFor(empty, QStringLiteral("0 объектов")));
        EXPECT_TRUE(textOf(host.card, "entryDetail").endsWith(QStringLiteral(" · 0 Б")));
        // Never counts as restored: no tag, and the undo stays.
        EXPECT_FALSE(child<TagView>(host.card, "entryRestoredTag")->isVisibleTo(host.card));
        EXPECT_TRUE(host.card->undoButton()->isVisibleTo(host.card));
    }
}

TEST(JournalEntryCard, DividersStandBetweenRowsOnly)
{
    TestSupport::ScopedAppearance light(false);
    CardHost host(entry(items(3)), true, false);
    JournalEntryCard *card = host.card;
    const QImage image = TestSupport::render(card);
    const QColor tint = TestSupport::over(
        TestSupport::withAlpha(Theme::surfaceMuted().resolved(false), 0.6), Theme::surface().resolved(false));
    // Blended over the tint and not over the plain surface, because these dividers lie inside the
    // strip, unlike the one under the header.
    const QColor border = TestSupport::over(Theme::border().resolved(false), tint);
    const int top = JournalEntryCard::heightFor(3, false) + 1 + 4;
    const int row = JournalItemRow::rowHeight();
    for (int i = 0; i < 2; ++i) {
        // Each row is followed by a one-pixel divider. The first is at top + row, the second at
        // top + row + (row + 1) = top + 2 * row + 1.
        const int y = top + row + i * (row + 1);
        EXPECT_TRUE(near(pixel(image, QPoint(card->width() / 2, y)), border)) << i;
        // Inset 16 points from both edges.
        EXPECT_FALSE(near(pixel(image, QPoint(15, y)), border)) << i;
        EXPECT_TRUE(near(pixel(image, QPoint(16, y)), border)) << i;
        EXPECT_TRUE(near(pixel(image, QPoint(card->width() - 17, y)), border)) << i;
        EXPECT_FALSE(near(pixel(image, QPoint(card->width() - 16, y)), border)) << i;
    }
    // Three rows and two dividers end just before top + 3 * row + 2, which is where a divider
    // after the last row would be drawn.
    EXPECT_FALSE(near(pixel(image, QPoint(card->width() / 2, top + 3 * row + 2)), border));
}

TEST(JournalEntryCard, LongNamesAreShortenedAndTheSizeColumnKeepsItsPlace)
{
    const QString longName
        = QStringLiteral("Очень длинное имя файла, которое никак не помещается в одну строку "
                         "карточки журнала и должно сократиться посередине.bin");
    const QString home = QDir::homePath();
    // Placed under the real home folder so that a path shortened to "~" would differ from the
    // recorded one.
    const QString path = home + QStringLiteral("/Documents/") + longName;
    // This item has no trash path, and its row must still show name, path, size and status.
    const JournalEntry e
        = entry({ JournalItem(QUuid::createUuid(), path, std::nullopt, longName, 123456789) });
    CardHost host(e, true, false, 520);
    const auto rows = host.shownRows();
    ASSERT_EQ(rows.size(), 1u);
    JournalItemRow *row = rows[0];
    auto *name = child<ThemedLabel>(row, "itemName");
    auto *pathLabel = child<ThemedLabel>(row, "itemPath");
    auto *size = child<ThemedLabel>(row, "itemSize");
    auto *status = child<ThemedLabel>(row, "itemStatus");

    // The full path as recorded, never "~".
    EXPECT_EQ(pathLabel->text(), path);
    EXPECT_EQ(name->text(), longName);
    for (ThemedLabel *label : { name, pathLabel }) {
        EXPECT_EQ(label->height(), QFontMetrics(label->font()).height()); // one line
        // text() still returns the full string, so shortening shows only in the geometry: the
        // label is narrower than its text would need.
        EXPECT_LT(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
    }
    // The size and status column ends 16 points from the right edge, at its full width, with the gap kept.
    for (ThemedLabel *label : { size, status }) {
        const QRect r(label->mapTo(row, QPoint(0, 0)), label->size());
        // QRect::right() is the last pixel inside the rectangle, hence the + 1 to get the edge
        // itself.
        EXPECT_EQ(r.right() + 1, row->width() - 16);
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(label->text()));
        EXPECT_GE(r.left() - (name->mapTo(row, QPoint(0, 0)).x() + name->width()), 8);
    }
    EXPECT_EQ(size->text(), CleanCore::DisplayFormat::bytes(123456789));
}

TEST(JournalEntryCard, OnlyTheItemsOnScreenGetRows)
{
    const JournalEntry e = entry(items(20000));
    QScrollArea area;
    area.setWidgetResizable(true);
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *card = new JournalEntryCard(e, true, false, {}, {});
    layout->addWidget(card);
    // The layout has to be on the content widget before setWidget is called, or the scroll area
    // would not show the content. The area then owns the content and the card in it.
    area.setWidget(content);
    area.resize(760, 600);
    ASSERT_TRUE(TestSupport::showAndWait(&area));

    const auto shownNames = [&] {
        QStringList names;
        for (JournalItemRow *row : rowsInView(card))
            names.append(row->item().displayName());
        return names;
    };
    // The card takes the full height of 20000 rows although few of them exist as widgets; the
    // scroll range depends on that height.
    EXPECT_EQ(card->height(), JournalEntryCard::heightFor(20000, true));
    EXPECT_LT(card->itemList()->rowWidgetCount(), 40);
    EXPECT_TRUE(shownNames().contains(QStringLiteral("item-0")));

    const int pitch = JournalItemRow::rowHeight() + 1;
    // The header height doesn't depend on the item count, so 0 serves here. Item n then starts at
    // itemTop + n * pitch within the card.
    const int itemTop = JournalEntryCard::heightFor(0, false) + 1 + 4;
    // The content layout's own top margin is left out of the sum, so item 10000 lands that margin
    // below the top of the view, still on screen. No events are processed before the checks, so
    // rows must be rebound during the scroll itself.
    area.verticalScrollBar()->setValue(itemTop + 10000 * pitch);
    // The same limit after a long jump shows that rows for items scrolled away don't pile up.
    EXPECT_LT(card->itemList()->rowWidgetCount(), 40);
    const QStringList names = shownNames();
    EXPECT_TRUE(names.contains(QStringLiteral("item-10000"))) << names.join(QLatin1Char(',')).toStdString();
    EXPECT_FALSE(names.contains(QStringLiteral("item-0")));
    for (JournalItemRow *row : rowsInView(card)) {
        // Cuts off "item-", so "item-10000" gives 10000. Comparing each row's position with its
        // item's number catches a reused row that shows one item at another item's place.
        const int index = row->item().displayName().mid(5).toInt();
        EXPECT_EQ(row->mapTo(card, QPoint(0, 0)).y(), itemTop + index * pitch);
    }
}

TEST(JournalEntryCard, Screenshots)
{
    for (const bool dark : { false, true }) {
        // Set before any widget is built. The canvas is declared after it and so is destroyed
        // first, which keeps the appearance in force for the cards' whole life.
        TestSupport::ScopedAppearance appearance(dark);
        TestSupport::Canvas canvas;
        auto *layout = new QVBoxLayout(&canvas);
        layout->setContentsMargins(30, 26, 30, 32);
        layout->setSpacing(13);
        layout->addWidget(
            new JournalEntryCard(entry({ item(1, 1536), item(2, 2048) }), false, false, {}, {}));
        // Covers two states at once: partly restored, so the rows differ, and busy, so the undo
        // button is dimmed.
        layout->addWidget(new JournalEntryCard(
            entry({ item(1, 524288, kRestored), item(2, 1048576) }, CleanupKind::duplicates), true, true, {},
            {}));
        layout->addWidget(
            new JournalEntryCard(entry(items(2, kRestored), CleanupKind::applications), true, false, {}, {}));
        layout->addWidget(new JournalEntryCard(entry({}), true, false, {}, {}));
        layout->addStretch(1);
        canvas.resize(820, layout->sizeHint().height() + 20);
        ASSERT_TRUE(TestSupport::showAndWait(&canvas));
        const QString name
            = dark ? QStringLiteral("journal-cards-dark.png") : QStringLiteral("journal-cards-light.png");
        // Checks only that the image was written; nothing here compares it with an expected
        // picture.
        EXPECT_TRUE(canvas.grab().save(outputPath(name)));
    }
}
