// The sidebar on a model in a fake home: its rows, their counters from the model's values, choosing a
// section by pointer, keyboard and assistive tools, the three looks of the scan card, and the setup
// assistant's button.

#include "AppModelFixture.h"
#include "Components/ActivityIndicator.h"
#include "Components/StyledButton.h"
#include "Components/SymbolView.h"
#include "Components/ThemedLabel.h"
#include "Shell/RootView.h"
#include "Shell/SidebarBrand.h"
#include "Shell/SidebarItem.h"
#include "Shell/SidebarView.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <DisplayFormat.h>

#include <QAccessible>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace Pellistrander;
using CleanCore::DuplicateFile;
using CleanCore::DuplicateGroup;
using CleanCore::InstalledApp;
using CleanCore::JournalEntry;
using CleanCore::ResidueConfidence;
using CleanCore::ResidueItem;
using ModelTesting::waitFor;

namespace {

// A test calls makeSidebar() before child(), which searches the sidebar held in m_sidebar.
// Expected counters are compared as strings through badgeOf(), usually after settle(), because the
// rows catch up with the model in a queued refresh and not inside the setter.
class SidebarTest : public ModelTesting::AppModelTest {
protected:
    // The sidebar alone, at the width the root view gives it, on screen.
    SidebarView &makeSidebar(AppModel &model)
    {
        // A second call in one test would replace the sidebar, and the reference returned earlier
        // would dangle.
        m_sidebar = std::make_unique<SidebarView>(model);
        m_sidebar->setFixedWidth(RootView::kSidebarWidth);
        m_sidebar->resize(RootView::kSidebarWidth, 760);
        // EXPECT and not ASSERT, since ASSERT returns without a value and this function returns a
        // reference. Being on screen matters: isVisible() on a child is true only while its window
        // is shown.
        EXPECT_TRUE(TestSupport::showAndWait(m_sidebar.get()));
        return *m_sidebar;
    }

    // Lets the refresh queued by the model's last changes run.
    static void settle()
    {
        // Several passes, so that events posted while an earlier pass is handled get their turn as
        // well. This only drains what is already queued. It does not wait for work on other
        // threads, for which the tests use waitFor().
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Finds a descendant at any depth by object name and type; a widget of another type under the
    // same name counts as missing. Needs makeSidebar() first.
    template <typename T> T *child(const char *name) const
    {
        T *found = m_sidebar->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Builds the value only; no bundle is written to disk. "OldRunning" becomes
    // com.example.oldrunning at Applications/OldRunning.app in the fake home, with a size of
    // 1048576 bytes. The source of the last-used date is set exactly when there is a date.
    InstalledApp app(const QString &name, std::optional<QDateTime> lastUsed, bool running = false) const
    {
        return InstalledApp(name, QStringLiteral("com.example.") + name.toLower(), QStringLiteral("1.0"),
            homePath(QStringLiteral("Applications/") + name + QStringLiteral(".app")), 1 << 20, lastUsed,
            lastUsed ? std::optional(CleanCore::LastUsedSource::spotlight) : std::nullopt, std::nullopt,
            running);
    }

    ResidueItem residue(const QString &name, ResidueConfidence confidence) const
    {
        // An orphan has no owner, so both the owner's identifier and its name stay empty; the two
        // other matches used here carry both.
        const bool orphan = confidence == ResidueConfidence::orphanIdentifier;
        return ResidueItem(name, CleanCore::ResidueKind::caches,
            homePath(QStringLiteral("Library/Caches/") + name), 4096, std::nullopt, confidence, name,
            orphan ? std::nullopt : std::optional(QStringLiteral("com.example.owner")),
            orphan ? std::nullopt : std::optional(QStringLiteral("Owner")));
    }

    DuplicateGroup group(int n) const
    {
        // 63 letters and one digit make a 64-character hash. Only the last digit of n goes in, so
        // group(1) and group(11) would share a hash; the tests keep to 1, 2 and 3.
        const QString hash = QString(QLatin1Char('a')).repeated(63) + QString::number(n % 10);
        std::vector<DuplicateFile> files;
        // Two files, the smallest number that makes a duplicate: group(3) holds Downloads/3-0.bin
        // and Downloads/3-1.bin.
        for (int i = 0; i < 2; ++i)
            files.emplace_back(
                homePath(QStringLiteral("Downloads/%1-%2.bin").arg(n).arg(i)), 2048, std::nullopt);
        return DuplicateGroup(hash, 2048, std::move(files));
    }

    static JournalEntry entry()
    {
        // Each call makes a new identifier, so entries from separate calls differ even when their
        // times are equal.
        return JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
            CleanCore::CleanupKind::residue, QStringLiteral("Очистка остатков"), {});
    }

    // Counts back from the fixture's m_now and not from the clock, so the ages in one test share a
    // single reference point.
    QDateTime daysAgo(int days) const { return m_now.addDays(-days); }

    // A member of the derived class is destroyed before the members of its base, so the sidebar
    // goes before anything the base fixture holds as a member.
    std::unique_ptr<SidebarView> m_sidebar;
};

// No value means that the row shows no counter at all, which is different from a counter reading
// "0".
std::optional<QString> badgeOf(const SidebarView &sidebar, AppSection section)
{
    return sidebar.item(section)->badge();
}

TEST_F(SidebarTest, OneRowPerSectionInOrderWithItsTitleAndSymbol)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);

    struct Row {
        AppSection section;
        const char *title;
        const char *symbol;
    };
    const Row rows[] = {
        { AppSection::overview, "Обзор", "square.grid.2x2" },
        { AppSection::applications, "Приложения", "square.stack.3d.up" },
        { AppSection::residue, "Остатки", "archivebox" },
        { AppSection::duplicates, "Дубликаты", "doc.on.doc" },
        { AppSection::journal, "Журнал", "clock.arrow.circlepath" },
    };
    // -1 marks that no row has been seen yet: the first row only has to lie at 0 or below, and the
    // check of the gap starts with the second.
    int previousBottom = -1;
    for (const Row &row : rows) {
        SidebarItem *item = sidebar.item(row.section);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->title(), QString::fromUtf8(row.title));
        EXPECT_EQ(SidebarItem::symbol(row.section), QString::fromUtf8(row.symbol));
        EXPECT_EQ(item->objectName(), QStringLiteral("sidebarItem.") + toText(row.section));
        EXPECT_GT(item->y(), previousBottom) << "rows follow the sections' order";
        if (previousBottom >= 0) {
            // With a row at y 100 and 30 high, previousBottom is 130, the first free line below
            // it, so the next row must start at 134.
            EXPECT_EQ(item->y() - previousBottom, 4) << "rows are 4 apart";
        }
        previousBottom = item->y() + item->height();
        // The row spans the list, inset by 11 on both sides.
        EXPECT_EQ(item->x(), 11);
        // 22 is the inset of 11 taken on both sides.
        EXPECT_EQ(item->width(), RootView::kSidebarWidth - 22);
    }
    // A new model starts on the overview, and the sidebar shows that without any click or refresh.
    EXPECT_TRUE(sidebar.item(AppSection::overview)->isSelected());
}

TEST_F(SidebarTest, TheBrandBlockHeadsTheColumn)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    auto *brand = child<SidebarBrand>("sidebarBrand");
    auto *name = child<ThemedLabel>("sidebarBrandName");
    auto *motto = child<ThemedLabel>("sidebarBrandMotto");
    EXPECT_EQ(name->text(), QStringLiteral("Тавио"));
    EXPECT_EQ(motto->text(), QStringLiteral("Уход за Mac без лишнего"));

    // The position is in the sidebar's coordinates, while the tile and the two texts below are
    // measured inside the brand block.
    EXPECT_EQ(brand->pos(), QPoint(18, 22));
    EXPECT_EQ(brand->tileRect().size(), QSize(42, 42));
    EXPECT_EQ(name->x(), 42 + 11) << "the texts stand 11 beside the tile";
    EXPECT_EQ(motto->x(), name->x());
    EXPECT_EQ(motto->y() - (name->y() + name->height()), 2);
    // The list starts 26 below the block's lower edge, so a change of the block's height moves the
    // rows with it.
    EXPECT_EQ(sidebar.item(AppSection::overview)->y(), brand->y() + brand->height() + 26);

    // The tile runs from the bright accent at its top-left to the strong one at its bottom-right.
    const QImage image = TestSupport::render(brand);
    const QRect tile = brand->tileRect();
    // Six pixels in from the corner, to keep clear of its edge. The gradient has already moved a
    // little from its end colour there, which the tolerance of 30 allows for.
    const QColor topLeft = TestSupport::pixel(image, tile.topLeft() + QPoint(6, 6));
    // QRect::bottomRight() is the last pixel inside the rectangle, so in a tile at 0,0 this
    // samples 35,35, the mirror image of 6,6.
    const QColor bottomRight = TestSupport::pixel(image, tile.bottomRight() - QPoint(6, 6));
    EXPECT_TRUE(TestSupport::near(topLeft, Theme::accentBright().resolved(brand), 30))
        << TestSupport::describe(topLeft).toStdString();
    EXPECT_TRUE(TestSupport::near(bottomRight, Theme::accentStrong().resolved(brand), 30))
        << TestSupport::describe(bottomRight).toStdString();
}

TEST_F(SidebarTest, NoCountersWithNothingToCount)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    // Neither application is old: one was used 3 days ago and the other has no date. An unknown
    // date must not be taken for a very old one.
    model.setApps(
        { app(QStringLiteral("Recent"), daysAgo(3)), app(QStringLiteral("Undated"), std::nullopt) });
    model.setResidues({ residue(QStringLiteral("com.gone.one"), ResidueConfidence::orphanIdentifier),
        residue(QStringLiteral("com.gone.two"), ResidueConfidence::orphanIdentifier) });
    // Without this the rows would still show their state from before the setters, and the checks
    // below would pass without testing the new values.
    settle();
    // The journal has been read and is empty, and no duplicate search has finished, so those two
    // rows have nothing to show either.
    for (AppSection section : allAppSections())
        EXPECT_FALSE(badgeOf(sidebar, section)) << toText(section).toStdString();
}

TEST_F(SidebarTest, TheJournalCounterDoesNotCallTheJournalEmptyBeforeItIsRead)
{
    AppModel &model = makeModelBeforeJournalRead();
    // Built here and not through makeSidebar(), which shows the window and waits; events handled
    // in that time could finish reading the journal before the first check.
    SidebarView sidebar(model);
    // Checked before any event runs, so the sign for "not known yet" has to be there straight from
    // the constructor.
    EXPECT_EQ(badgeOf(sidebar, AppSection::journal), QStringLiteral("…"));
    ASSERT_TRUE(waitFor([&] { return model.isJournalLoaded(); }));
    // A wait of its own, because the flag turns true before the queued refresh reaches the row.
    // The journal is empty here, so the sign gives way to no counter and not to "0".
    ASSERT_TRUE(waitFor([&] { return !badgeOf(sidebar, AppSection::journal).has_value(); }));
}

TEST_F(SidebarTest, CountersFollowTheModel)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);

    // Old applications count, the running one too; recent and undated ones do not.
    model.setApps(
        { app(QStringLiteral("Old"), daysAgo(400)), app(QStringLiteral("OldRunning"), daysAgo(800), true),
            app(QStringLiteral("Recent"), daysAgo(100)), app(QStringLiteral("Undated"), std::nullopt) });
    // Linked leftovers count by either match; possible leftovers of removed applications do not.
    model.setResidues({ residue(QStringLiteral("com.example.owner"), ResidueConfidence::bundleIdentifier),
        residue(QStringLiteral("Owner"), ResidueConfidence::nameMatch),
        residue(QStringLiteral("com.gone.app"), ResidueConfidence::orphanIdentifier) });
    model.setJournalEntries({ entry(), entry(), entry() });
    settle();
    // The ages are 400, 800 and 100 days and one unknown. The starting threshold lies between 100
    // and 400 days, so the first two count.
    EXPECT_EQ(badgeOf(sidebar, AppSection::applications), QStringLiteral("2"));
    // The match by identifier and the match by name count, the orphan does not: 2 of 3.
    EXPECT_EQ(badgeOf(sidebar, AppSection::residue), QStringLiteral("2"));
    EXPECT_EQ(badgeOf(sidebar, AppSection::journal), QStringLiteral("3"));
    EXPECT_FALSE(badgeOf(sidebar, AppSection::overview)) << "the overview never has a counter";

    // A shorter threshold makes more applications old.
    model.setOldThresholdDays(90);
    // The applications themselves were not set again, so the counter has to follow the threshold
    // as well as the list.
    settle();
    // 400, 800 and 100 all exceed 90. The undated application stays out whatever the threshold.
    EXPECT_EQ(badgeOf(sidebar, AppSection::applications), QStringLiteral("3"));
    model.setOldThresholdDays(730);
    settle();
    // Only 800 exceeds 730.
    EXPECT_EQ(badgeOf(sidebar, AppSection::applications), QStringLiteral("1"));
}

TEST_F(SidebarTest, TheDuplicatesCounterAppearsOnlyOnceASearchHasFinished)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    EXPECT_FALSE(badgeOf(sidebar, AppSection::duplicates));

    // Only the time of the search is set, with no groups. That time decides whether the counter
    // exists, the groups decide its number.
    model.setDuplicatesScannedAt(m_now);
    settle();
    // Here zero is an answer worth showing, unlike in the other rows, where nothing to count hides
    // the counter.
    EXPECT_EQ(badgeOf(sidebar, AppSection::duplicates), QStringLiteral("0")) << "a search that found nothing";

    model.setDuplicateGroups({ group(1), group(2), group(3) });
    settle();
    // The counter counts groups and not files: three groups of two files give 3.
    EXPECT_EQ(badgeOf(sidebar, AppSection::duplicates), QStringLiteral("3"));
    // Groups vanishing after a move lower it.
    model.setDuplicateGroups({ group(2) });
    settle();
    // A smaller list lowers the number, so it is taken from the current groups and not added up
    // over time.
    EXPECT_EQ(badgeOf(sidebar, AppSection::duplicates), QStringLiteral("1"));
}

TEST_F(SidebarTest, LargeCountersHaveNoThousandsSeparator)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    std::vector<InstalledApp> apps;
    // All are 500 days old, so each one counts under the starting threshold.
    for (int i = 0; i < 12345; ++i)
        apps.push_back(app(QStringLiteral("App%1").arg(i), daysAgo(500)));
    model.setApps(std::move(apps));
    // These are 1234 copies of one entry with one identifier, so the expected number is the length
    // of the list and not the number of distinct identifiers.
    std::vector<JournalEntry> entries(1234, entry());
    model.setJournalEntries(std::move(entries));
    settle();
    // Five digits would show a separator in many locales; the expected text has the bare digits.
    EXPECT_EQ(badgeOf(sidebar, AppSection::applications), QStringLiteral("12345"));
    EXPECT_EQ(badgeOf(sidebar, AppSection::journal), QStringLiteral("1234"));
    // The counter fits in the row beside the title.
    SidebarItem *row = sidebar.item(AppSection::applications);
    // The row's width is fixed by the column. A wider size hint would mean that the title or the
    // counter gets less room than it asks for.
    EXPECT_LE(row->sizeHint().width(), row->width());
}

TEST_F(SidebarTest, ClickingARowMakesItsSectionCurrent)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);

    // Without a position, mouseClick presses the centre of the row.
    QTest::mouseClick(sidebar.item(AppSection::duplicates), Qt::LeftButton);
    EXPECT_EQ(model.section(), AppSection::duplicates) << "at once, not on the next turn";
    settle();
    // The selected look comes with the refresh, so it is checked only after settle(). The loop
    // also proves that the earlier row lost its mark.
    for (AppSection section : allAppSections())
        EXPECT_EQ(sidebar.item(section)->isSelected(), section == AppSection::duplicates);

    // The empty space between title and counter belongs to the row too.
    SidebarItem *journal = sidebar.item(AppSection::journal);
    // 40 in from the right edge and halfway down, away from the title.
    QTest::mouseClick(journal, Qt::LeftButton, {}, QPoint(journal->width() - 40, journal->height() / 2));
    EXPECT_EQ(model.section(), AppSection::journal);

    // The current row again: nothing changes.
    QTest::mouseClick(journal, Qt::LeftButton);
    settle();
    EXPECT_EQ(model.section(), AppSection::journal);
    // A second click must not work as a toggle that clears the selection.
    EXPECT_TRUE(journal->isSelected());
}

TEST_F(SidebarTest, RowsAreReachedByTabAndChosenWithSpaceOrReturn)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    // hasFocus() is true only in the active window, so the check after Tab depends on this.
    sidebar.activateWindow();

    // The policy may hold other flags, such as focus by click, so only the Tab bits are compared.
    for (AppSection section : allAppSections())
        EXPECT_EQ(sidebar.item(section)->focusPolicy() & Qt::TabFocus, Qt::TabFocus);

    sidebar.item(AppSection::applications)->setFocus(Qt::TabFocusReason);
    // The key goes straight to the named row. Moving the focus alone selects nothing; the section
    // changes on Space or Return.
    QTest::keyClick(sidebar.item(AppSection::applications), Qt::Key_Space);
    EXPECT_EQ(model.section(), AppSection::applications);

    QTest::keyClick(sidebar.item(AppSection::applications), Qt::Key_Tab);
    // ASSERT, because a Return sent to the next row would prove nothing about Tab if the focus had
    // gone elsewhere.
    ASSERT_TRUE(sidebar.item(AppSection::residue)->hasFocus());
    QTest::keyClick(sidebar.item(AppSection::residue), Qt::Key_Return);
    EXPECT_EQ(model.section(), AppSection::residue);
}

TEST_F(SidebarTest, AssistiveToolsSeeEachRowAsASelectableTabNamedByItsTitle)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    // Gives one row a counter, so that the loop covers a name with a counter and names without
    // one.
    model.setJournalEntries({ entry(), entry() });
    settle();

    for (AppSection section : allAppSections()) {
        SCOPED_TRACE(toText(section).toStdString());
        QAccessibleInterface *row = QAccessible::queryAccessibleInterface(sidebar.item(section));
        ASSERT_NE(row, nullptr);
        // Rows that exclude one another are presented as tabs and not as plain buttons, so a tool
        // can say which one is chosen.
        EXPECT_EQ(row->role(), QAccessible::PageTab);
        // Only the journal has a counter here; it is part of the name.
        EXPECT_EQ(row->text(QAccessible::Name),
            SidebarItem::title(section)
                + (section == AppSection::journal ? QStringLiteral(", 2") : QString()));
        // For the journal with two entries the expected name was "Журнал, 2"; for the other rows
        // it is the bare title.
        EXPECT_TRUE(row->state().focusable);
        EXPECT_TRUE(row->state().selectable);
        // The state is a one-bit field; bool() makes it a plain value to compare with the result
        // on the right.
        EXPECT_EQ(bool(row->state().selected), section == AppSection::overview);
    }
    QAccessibleInterface *journal = QAccessible::queryAccessibleInterface(sidebar.item(AppSection::journal));
    ASSERT_NE(journal->actionInterface(), nullptr);
    // The path a screen reader takes: no mouse or key event is involved, yet the section must
    // change at once, as with a click.
    journal->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(model.section(), AppSection::journal);
    settle();
    // state() is asked again after the refresh, so the same interface object has to report the new
    // selection.
    EXPECT_TRUE(journal->state().selected);
}

// ---- The scan card ----

struct CardLook {
    QString status;
    // Spinner and symbol take turns: a look with the spinner has no symbol, and one without it
    // names the symbol.
    bool spinner;
    std::optional<QString> symbol; // none while the spinner shows
    // Whether the lines about the last scan show; expectCard() checks this on the time line.
    bool scanLines;
    bool neverScannedText;
    // The button's title, which depends on whether a finished scan has a date and not on whether
    // one is running now.
    QString button;
    // Stands for two properties at once: a disabled scan button is also drawn at half opacity.
    bool buttonEnabled;
};

// Compares the whole card with one look, so a part left over from an earlier state shows up. The
// sidebar must be on screen, or isVisible() is false for each part.
void expectCard(SidebarView &sidebar, const CardLook &look)
{
    auto *status = sidebar.findChild<ThemedLabel *>(QStringLiteral("sidebarScanStatus"));
    auto *spinner = sidebar.findChild<ActivityIndicator *>(QStringLiteral("sidebarScanSpinner"));
    auto *symbol = sidebar.findChild<SymbolView *>(QStringLiteral("sidebarScanSymbol"));
    auto *time = sidebar.findChild<ThemedLabel *>(QStringLiteral("sidebarScanTime"));
    auto *never = sidebar.findChild<ThemedLabel *>(QStringLiteral("sidebarScanNever"));
    auto *button = sidebar.findChild<StyledButton *>(QStringLiteral("sidebarScanButton"));
    // ASSERT leaves only this function, and the calling test goes on with its next step.
    ASSERT_TRUE(status && spinner && symbol && time && never && button);
    EXPECT_EQ(status->text(), look.status);
    EXPECT_EQ(spinner->isVisible(), look.spinner);
    EXPECT_EQ(symbol->isVisible(), look.symbol.has_value());
    if (look.symbol) {
        EXPECT_EQ(symbol->symbol(), *look.symbol);
    }
    EXPECT_EQ(time->isVisible(), look.scanLines);
    EXPECT_EQ(never->isVisible(), look.neverScannedText);
    EXPECT_EQ(button->title(), look.button);
    EXPECT_EQ(button->symbol(), QStringLiteral("arrow.clockwise"));
    EXPECT_EQ(button->isEnabled(), look.buttonEnabled);
    // Opacity is set apart from the enabled state, so it gets its own check; the setup assistant's
    // button is disabled without being dimmed.
    EXPECT_DOUBLE_EQ(button->opacity(), look.buttonEnabled ? 1.0 : 0.5);
}

TEST_F(SidebarTest, TheScanCardShowsEachStateOfTheScan)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    const QString start = QStringLiteral("Начать проверку");
    const QString update = QStringLiteral("Обновить данные");
    const QString idle = QStringLiteral("Проверка Mac");

    {
        SCOPED_TRACE("never scanned");
        // The values follow the order of CardLook: status, spinner, symbol, scan lines,
        // never-scanned text, button title, enabled.
        expectCard(sidebar, { idle, false, QStringLiteral("circle.dashed"), false, true, start, true });
        EXPECT_EQ(sidebar.findChild<ThemedLabel *>(QStringLiteral("sidebarScanNever"))->text(),
            QStringLiteral("Приложения и их остатки ещё не проверялись."));
    }
    {
        SCOPED_TRACE("first scan running, no stage text yet");
        // Only the flag is set and no scan runs, so each state holds still for as long as it is
        // checked.
        model.setIsScanningInstalled(true);
        settle();
        // With no stage text the card falls back to a general one. The never-scanned text is gone
        // as well, though no scan has finished yet.
        expectCard(sidebar, { QStringLiteral("Сканирую…"), true, std::nullopt, false, false, start, false });
    }
    {
        SCOPED_TRACE("stage texts");
        model.setInstalledScanStage(QStringLiteral("Сканирую приложения…"));
        settle();
        expectCard(sidebar,
            { QStringLiteral("Сканирую приложения…"), true, std::nullopt, false, false, start, false });
        // A change of the stage alone must reach the card, as the flag stays true throughout.
        model.setInstalledScanStage(QStringLiteral("Проверяю остатки…"));
        settle();
        expectCard(
            sidebar, { QStringLiteral("Проверяю остатки…"), true, std::nullopt, false, false, start, false });
    }
    // A fixed moment in UTC. The expected line is formatted by DisplayFormat too, so the test does
    // not spell out a result that may depend on the time zone.
    const QDateTime scannedAt(QDate(2026, 2, 14), QTime(9, 5), QTimeZone::utc());
    {
        SCOPED_TRACE("scanned");
        model.setApps({ app(QStringLiteral("A"), std::nullopt), app(QStringLiteral("B"), std::nullopt),
            app(QStringLiteral("C"), std::nullopt) });
        // This date is what turns the card from "never scanned" to "scanned" and the button from
        // starting to updating.
        model.setAppsScannedAt(scannedAt);
        model.setIsScanningInstalled(false);
        model.setInstalledScanStage(QString());
        settle();
        expectCard(
            sidebar, { idle, false, QStringLiteral("checkmark.circle.fill"), true, false, update, true });
        EXPECT_EQ(sidebar.findChild<ThemedLabel *>(QStringLiteral("sidebarScanTime"))->text(),
            QStringLiteral("Обновлено ") + CleanCore::DisplayFormat::dateTime(scannedAt));
        EXPECT_EQ(sidebar.findChild<ThemedLabel *>(QStringLiteral("sidebarScanCount"))->text(),
            QStringLiteral("Проверено приложений: 3"));
    }
    {
        SCOPED_TRACE("a later scan running hides the lines, the label stays");
        // The stage text was cleared above, so the general status is back. The date is still set,
        // so the button keeps its updating title while disabled.
        model.setIsScanningInstalled(true);
        settle();
        expectCard(sidebar, { QStringLiteral("Сканирую…"), true, std::nullopt, false, false, update, false });
        model.setIsScanningInstalled(false);
        settle();
    }
    {
        SCOPED_TRACE("a move running");
        // A move only disables the button; status, symbol and scan lines stay as they were.
        model.setIsTrashing(true);
        settle();
        expectCard(
            sidebar, { idle, false, QStringLiteral("checkmark.circle.fill"), true, false, update, false });
        model.setIsTrashing(false);
        // The three applications are still in the model, yet the card goes back to "never
        // scanned": the date decides and not the list.
        model.setAppsScannedAt(std::nullopt);
        model.setIsTrashing(true);
        settle();
        expectCard(sidebar, { idle, false, QStringLiteral("circle.dashed"), false, true, start, false });
        model.setIsTrashing(false);
    }
}

TEST_F(SidebarTest, TheScanButtonStartsTheScanAndTheCardFollowsItToTheEnd)
{
    makeApp(QStringLiteral("Редактор"), QStringLiteral("com.example.editor"));
    makeApp(QStringLiteral("Просмотр"), QStringLiteral("com.example.viewer"));
    AppModel &model = makeModel();
    makeSidebar(model);
    // Held before the click, so that the scan cannot finish before the running state has been
    // looked at.
    m_fileManager->hold(homePath(QStringLiteral("Applications")));

    QTest::mouseClick(child<StyledButton>("sidebarScanButton"), Qt::LeftButton);
    // The flag is set within the click itself; only the card needs settle() to follow.
    ASSERT_TRUE(model.isScanningInstalled());
    settle();
    EXPECT_TRUE(child<ActivityIndicator>("sidebarScanSpinner")->isVisible());
    // Compared with the model's own stage, so the check holds for whichever stage the held scan
    // has reached.
    EXPECT_EQ(child<ThemedLabel>("sidebarScanStatus")->text(), model.installedScanStage());

    m_fileManager->release();
    // Waits for both, since the flag may drop before the refresh has shown the count.
    ASSERT_TRUE(waitFor(
        [&] { return !model.isScanningInstalled() && child<ThemedLabel>("sidebarScanCount")->isVisible(); }));
    // The two bundles made at the start, found this time by a real scan and not set by hand.
    EXPECT_EQ(child<ThemedLabel>("sidebarScanCount")->text(), QStringLiteral("Проверено приложений: 2"));
    EXPECT_EQ(child<StyledButton>("sidebarScanButton")->title(), QStringLiteral("Обновить данные"));
}

TEST_F(SidebarTest, TheScanButtonLooksEnabledDuringADuplicateSearchButStartsNothing)
{
    AppModel &model = makeModel();
    makeSidebar(model);
    // Only the flag is set; no search runs in the background.
    model.setIsScanningDuplicates(true);
    settle();
    auto *button = child<StyledButton>("sidebarScanButton");
    EXPECT_TRUE(button->isEnabled());
    EXPECT_DOUBLE_EQ(button->opacity(), 1.0);
    QTest::mouseClick(button, Qt::LeftButton);
    // The button is enabled and takes the click, so the refusal comes from behind it.
    EXPECT_FALSE(model.isScanningInstalled());
    model.setIsScanningDuplicates(false);
}

// ---- The setup assistant's button ----

TEST_F(SidebarTest, TheSetupAssistantButtonProbesFullDiskAccessThenOpensTheAssistant)
{
    // The file does not exist yet, so the first probe cannot open it and access counts as not
    // granted.
    const QString probe = m_root.path() + QStringLiteral("/privacy.db");
    AppModelEnvironment env = environment();
    env.fullDiskAccessProbePath = probe;
    AppModel &model = makeModel(env);
    // Closes the assistant first; otherwise it could already be on show, and the click would
    // change nothing that the test can see.
    model.finishOnboarding(false);
    makeSidebar(model);
    ASSERT_FALSE(model.fullDiskAccessGranted());

    // Access granted meanwhile: the assistant opens with the fresh answer.
    QFile file(probe);
    // An empty file is enough: access is judged by reaching the file and not by what it holds.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Three outcomes: no value if the assistant never opened, false if it opened with the old
    // answer, true if the probe came first. Reading the flag only after the click could not tell
    // the last two apart.
    std::optional<bool> grantedWhenOpened;
    QObject::connect(&model, &AppModel::isOnboardingPresentedChanged, [&] {
        if (model.isOnboardingPresented())
            grantedWhenOpened = model.fullDiskAccessGranted();
    });

    auto *button = child<StyledButton>("sidebarSetupAssistantButton");
    EXPECT_EQ(button->title(), QStringLiteral("Помощник настройки"));
    EXPECT_EQ(button->symbol(), QStringLiteral("lock.open"));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(model.isOnboardingPresented());
    EXPECT_EQ(grantedWhenOpened, std::optional(true));
}

TEST_F(SidebarTest, TheSetupAssistantButtonIsDisabledButNotDimmedWhileAMoveRuns)
{
    AppModel &model = makeModel();
    // With the assistant closed beforehand, finding it closed after the attempts below shows that
    // neither opened it.
    model.finishOnboarding(false);
    makeSidebar(model);
    model.setIsTrashing(true);
    settle();

    auto *setup = child<StyledButton>("sidebarSetupAssistantButton");
    auto *scan = child<StyledButton>("sidebarScanButton");
    EXPECT_FALSE(setup->isEnabled());
    EXPECT_DOUBLE_EQ(setup->opacity(), 1.0) << "only the scan button is dimmed";
    EXPECT_FALSE(scan->isEnabled());
    EXPECT_DOUBLE_EQ(scan->opacity(), 0.5);

    QTest::mouseClick(setup, Qt::LeftButton);
    // An assistive action does not pass through the mouse events that a disabled widget ignores,
    // so it has to be refused separately.
    QAccessible::queryAccessibleInterface(setup)->actionInterface()->doAction(
        QAccessibleActionInterface::pressAction());
    EXPECT_FALSE(model.isOnboardingPresented());

    model.setIsTrashing(false);
    settle();
    // Both buttons must come back once the move ends, without the sidebar being rebuilt.
    EXPECT_TRUE(setup->isEnabled());
    EXPECT_TRUE(scan->isEnabled());
}

// ---- Layout ----

TEST_F(SidebarTest, LongTextsWrapWithinTheColumnInsteadOfBeingCut)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    // The footer has a line break of its own; the never-scanned text is a single sentence that
    // must wrap to reach two lines.
    for (const char *name : { "sidebarFooterText", "sidebarScanNever" }) {
        SCOPED_TRACE(name);
        auto *label = child<ThemedLabel>(name);
        ASSERT_TRUE(label->isVisible());
        const QFontMetrics fm(label->font());
        EXPECT_GE(label->height(), 2 * fm.height()) << "two lines at least";
        // Two lines may still be too few at this width. heightForWidth() gives the height that the
        // wrapped text needs, so a smaller label would cut it.
        EXPECT_GE(label->height(), label->heightForWidth(label->width()));
        // The label may sit inside the card, so its position is mapped to the sidebar before it is
        // compared with the sidebar's edge.
        const QRect inSidebar(label->mapTo(&sidebar, QPoint(0, 0)), label->size());
        EXPECT_LE(inSidebar.right(), sidebar.width() - 14);
    }
    EXPECT_EQ(child<ThemedLabel>("sidebarFooterText")->text(),
        QStringLiteral("Всё работает локально.\nФайлы не покидают этот Mac."));

    // The scan card, the setup button and the footer sit at the foot of the column.
    auto *footer = child<QWidget>("sidebarFooter");
    // QRect::bottom() is the last row inside, hence the + 1. In a column 760 high the footer has
    // to end at 742.
    EXPECT_EQ(footer->geometry().bottom() + 1, sidebar.height() - 18);
    auto *card = child<QWidget>("sidebarScanCard");
    EXPECT_EQ(card->x(), 14);
    EXPECT_EQ(card->width(), RootView::kSidebarWidth - 28);
    auto *setup = child<StyledButton>("sidebarSetupAssistantButton");
    EXPECT_EQ(setup->x(), 9);
    // The button reaches 5 further out than the card on each side: 9 against 14.
    EXPECT_EQ(setup->width(), RootView::kSidebarWidth - 18);
    EXPECT_EQ(setup->y() - (card->y() + card->height()), 12);
}

// The leftmost column in which the button draws something other than its own background.
int firstInkColumn(const QImage &image, const QColor &background)
{
    // Columns on the outside, rows on the inside, so the first hit is the leftmost one. The
    // tolerance of 40 skips faint differences from the background.
    for (int x = 0; x < image.width(); ++x) {
        for (int y = 0; y < image.height(); ++y) {
            if (!TestSupport::near(TestSupport::pixel(image, QPoint(x, y)), background, 40))
                return x;
        }
    }
    // Nothing drawn. -1 fails the callers' lower bounds: it is below 8, and with the 12 added back
    // it is 11, below 30.
    return -1;
}

TEST_F(SidebarTest, TheSetupButtonLabelStartsAtTheLeadingEdgeAndTheScanButtonLabelIsCentred)
{
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    // The setup button is measured against the sidebar's colour, the scan button against its own
    // fill.
    const QColor sidebarColor = Theme::sidebar().resolved(&sidebar);

    auto *setup = child<StyledButton>("sidebarSetupAssistantButton");
    const QImage setupImage = TestSupport::render(setup);
    const int setupInk = firstInkColumn(setupImage, sidebarColor);
    // The range around 10 leaves room for the blank margin within the symbol and for soft edges.
    EXPECT_GE(setupInk, 8);
    EXPECT_LE(setupInk, 14) << "ghost padding is 10";

    auto *scan = child<StyledButton>("sidebarScanButton");
    const QImage scanImage = TestSupport::render(scan);
    const QColor fill = Theme::accentSoft().resolved(&sidebar);
    // Inside the rounded corners, the fill colour is the background the label stands on.
    const QImage inner = scanImage.copy(12, 0, scanImage.width() - 24, scanImage.height());
    // The 12 cut off at the left is added back: ink in column 38 of the inner image is column 50
    // of the button.
    const int left = firstInkColumn(inner, fill) + 12;
    // Flipped left to right, the same search from the left measures the margin on the right.
    const QImage mirrored
        = scanImage.mirrored(true, false).copy(12, 0, scanImage.width() - 24, scanImage.height());
    const int right = firstInkColumn(mirrored, fill) + 12;
    EXPECT_GT(left, 30) << "the label does not start at the edge";
    EXPECT_NEAR(left, right, 3) << "the label is centred";

    // The label's own font (11.5) makes the button lower than the soft style's 13 points would.
    StyledButton plain(
        ButtonStyle::soft, QStringLiteral("arrow.clockwise"), QStringLiteral("Начать проверку"), {});
    // Both buttons share style, symbol and title, so the difference in size comes from what the
    // sidebar sets on its own button.
    EXPECT_LT(scan->sizeHint().height(), plain.sizeHint().height());
    EXPECT_LT(scan->sizeHint().width(), plain.sizeHint().width());
}

TEST_F(SidebarTest, SidebarScreenshotsWhileAScanRunsAndAfterIt)
{
    makeApp(QStringLiteral("Редактор"), QStringLiteral("com.example.editor"));
    AppModel &model = makeModel();
    SidebarView &sidebar = makeSidebar(model);
    const QString dir = QStringLiteral(TAVIO_TEST_OUTPUT_DIR);
    QDir().mkpath(dir);

    // Holds the scan at the folder, so the first picture is taken while it still runs.
    m_fileManager->hold(homePath(QStringLiteral("Applications")));
    model.scanInstalled();
    settle();
    // Only the saving is checked; the pictures are for looking at and are not compared with
    // anything.
    EXPECT_TRUE(TestSupport::render(&sidebar).save(dir + QStringLiteral("/sidebar-scanning.png")));
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));

    // Replaces the result of the real scan with values that fill the counters: 2 applications, 3
    // groups and 1 entry.
    model.setApps({ app(QStringLiteral("Old"), daysAgo(400)), app(QStringLiteral("Older"), daysAgo(900)) });
    model.setDuplicatesScannedAt(m_now);
    model.setDuplicateGroups({ group(1), group(2), group(3) });
    model.setJournalEntries({ entry() });
    model.setSection(AppSection::applications);
    for (bool dark : { false, true }) {
        // Lasts for one turn of the loop. settle() comes after it, so that the sidebar has taken
        // on the new appearance before it is drawn.
        TestSupport::ScopedAppearance appearance(dark);
        settle();
        EXPECT_TRUE(TestSupport::render(&sidebar).save(
            dir + (dark ? QStringLiteral("/sidebar-dark.png") : QStringLiteral("/sidebar-light.png"))));
    }
}

} // namespace
