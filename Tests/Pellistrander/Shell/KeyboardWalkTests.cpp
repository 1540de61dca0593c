// The whole window driven from the keyboard: Tab and Backtab from every focus stop of every screen (with a
// journal entry open, a list inside a list), and a seeded random walk of keys, clicks and resizes over
// every screen, its sheets and its alerts.

#include "AppModelFixture.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/FocusRing.h"
#include "Components/StyledButton.h"
#include "Screens/Journal/JournalEntryCard.h"
#include "Screens/Journal/JournalView.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Shell/MainWindow.h"
#include "Shell/RootView.h"
#include "Shell/SidebarItem.h"
#include "Shell/SidebarView.h"
#include "WidgetTestSupport.h"

#include <JournalRecords.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace Pellistrander;
using CleanCore::CleanupKind;
using CleanCore::JournalEntry;
using CleanCore::JournalItem;
using ModelTesting::waitFor;

namespace {

using TestSupport::settleLayouts;

// Each item is 1024 bytes, and n goes into the names, so no two entries share a path: entryOf(2,
// 30) is dated 10:02 UTC and holds file-2-0 to file-2-29. Since n is also the minute, it must stay
// below 60 for a valid time.
JournalEntry entryOf(int n, int itemCount)
{
    std::vector<JournalItem> items;
    for (int i = 0; i < itemCount; ++i) {
        const QString name = QStringLiteral("file-%1-%2").arg(n).arg(i);
        items.emplace_back(QUuid::createUuid(), QStringLiteral("/home/u/Dups/") + name, std::nullopt, name,
            1024, std::nullopt);
    }
    return JournalEntry(QUuid::createUuid(), QDateTime(QDate(2026, 1, 1), QTime(10, n), QTimeZone::utc()),
        CleanupKind::duplicates, QStringLiteral("Очистка дубликатов %1").arg(n), std::move(items));
}

// Names a widget for traces and failure messages: class name, object name, button text in « » and
// accessible name in brackets, with empty parts left out. Null is allowed, because callers pass
// QApplication::focusWidget(), which is null when nothing has the focus.
QString describe(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    QString text = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        text += QLatin1Char(' ') + widget->objectName();
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
        button && !button->text().isEmpty())
        text += QStringLiteral(" «") + button->text() + QStringLiteral("»");
    if (!widget->accessibleName().isEmpty())
        text += QStringLiteral(" [") + widget->accessibleName() + QLatin1Char(']');
    return text;
}

// A stop no user can tell from another: the empty widgets a list keeps around its rows.
bool isFiller(const QWidget *widget)
{
    // Null is not a filler, so a check made while nothing has the focus passes here; tests that
    // need a focused widget check that separately.
    return widget && widget->objectName() == QLatin1String(VirtualList::kTailObjectName);
}

// The helpers build on one another: makeWorld() gives the model, showWindow() fills m_window, and
// showSection(), openEntries() and stopsOfWindow() use that window without a null check.
// openEntries() also needs the journal to be the section on show.
class KeyboardWalkTest : public ModelTesting::AppModelTest {
protected:
    // The window works on a model made through the base fixture, so it is taken down here while
    // the base part still stands.
    ~KeyboardWalkTest() override { m_window.reset(); }

    AppModel &makeWorld()
    {
        // Written before the model is made, so the setting is already in place when the model
        // starts.
        writeSetting(QStringLiteral("hasCompletedOnboarding"), true);
        AppModel &model = makeModel();
        // Work begun at start-up ends first, so nothing it assigns can land on top of the entries
        // set next.
        waitUntilIdle(model);
        // One entry has 30 items against 1 to 3 in the others, so the tests meet a long inner list
        // as well as short ones.
        model.setJournalEntries({ entryOf(0, 3), entryOf(1, 2), entryOf(2, 30), entryOf(3, 1) });
        return model;
    }

    MainWindow &showWindow(AppModel &model, QSize size = QSize(1080, 720))
    {
        m_window = std::make_unique<MainWindow>(model);
        m_window->resize(size);
        // EXPECT rather than ASSERT, here and below: a failed ASSERT returns without a value,
        // which a method returning a reference cannot do.
        EXPECT_TRUE(TestSupport::showAndWait(m_window.get()));
        m_window->activateWindow();
        // QApplication::focusWidget(), which the tests read after every key, reports a widget only
        // while a window of the application is active.
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        settleLayouts();
        return *m_window;
    }

    // Switches through the model, not by a click on the sidebar. A failed ASSERT leaves only this
    // helper, and the test carries on with its next line.
    void showSection(AppModel &model, AppSection section)
    {
        model.setSection(section);
        RootView *root = m_window->rootView();
        // Layouts are settled inside the condition, so each poll looks at the window after its
        // pending work. The section is compared again in case something else changed it meanwhile.
        ASSERT_TRUE(waitFor([&] {
            settleLayouts();
            return root->sidebar() && root->content() && root->content()->isVisible()
                && model.section() == section;
        }));
        settleLayouts();
    }

    // Opens the first and the third journal entries.
    void openEntries()
    {
        auto *view = qobject_cast<JournalView *>(m_window->rootView()->content());
        ASSERT_NE(view, nullptr);
        for (int index : { 0, 2 }) {
            // The row is scrolled into view and settled before its widget is asked for, as a
            // virtual list need not hold a widget for a row out of view.
            view->entryList()->ensureIndexVisible(index);
            settleLayouts();
            QWidget *row = view->entryList()->rowWidget(index);
            ASSERT_NE(row, nullptr);
            auto *card = row->findChild<JournalEntryCard *>();
            ASSERT_NE(card, nullptr);
            // The button toggles, so a click on an entry that is already open would close it.
            if (!card->isExpanded())
                QTest::mouseClick(card->toggleButton(), Qt::LeftButton);
            settleLayouts();
        }
        // Reaching the third entry may have scrolled the page; every caller starts from the top.
        view->page()->verticalScrollBar()->setValue(0);
        settleLayouts();
    }

    // The stops met by Tab from the first sidebar item until the walk comes round again.
    std::vector<QPointer<QWidget>> stopsOfWindow()
    {
        // Walking through a list can scroll it and destroy rows met earlier. A QPointer then turns
        // null instead of dangling, so callers must check each stop before use.
        std::vector<QPointer<QWidget>> stops;
        QWidget *first = m_window->rootView()->sidebar()->item(AppSection::overview);
        first->setFocus(Qt::TabFocusReason);
        QWidget *current = first;
        // The walk ends when the focus returns to the first item, which is not listed twice: stops
        // A, B, C give three entries and the Tab back to A breaks the loop. It also ends when the
        // focus is lost, and the cap of 400 stops a walk that circles without meeting the first
        // item.
        for (int step = 0; step < 400 && current; ++step) {
            stops.emplace_back(current);
            QTest::keyClick(current, Qt::Key_Tab);
            settleLayouts();
            current = QApplication::focusWidget();
            if (current == first)
                break;
        }
        return stops;
    }

    std::unique_ptr<MainWindow> m_window;
};

} // namespace

TEST_F(KeyboardWalkTest, TabAndBacktabFromEveryStopOfEveryScreenMoveOneStepWithAnEntryOpen)
{
    AppModel &model = makeWorld();
    showWindow(model);
    for (AppSection section : { AppSection::journal, AppSection::overview, AppSection::applications,
             AppSection::residue, AppSection::duplicates }) {
        SCOPED_TRACE(int(section));
        showSection(model, section);
        if (section == AppSection::journal)
            openEntries();
        const std::vector<QPointer<QWidget>> stops = stopsOfWindow();
        // Guards against a walk that ended at once, which would leave the loop below with almost
        // nothing to check.
        ASSERT_GT(stops.size(), 2u);
        for (const QPointer<QWidget> &stop : stops) {
            for (Qt::Key key : { Qt::Key_Tab, Qt::Key_Backtab }) {
                // Checked anew for each key, since the Tab pass may scroll the stop away, hide it
                // or destroy it before the Backtab pass.
                if (!stop || !stop->isVisible() || !stop->isEnabled())
                    continue;
                // The focus is put back before each key, so Backtab starts from the same stop as
                // Tab and not from where Tab led.
                stop->setFocus(Qt::OtherFocusReason);
                settleLayouts();
                if (QApplication::focusWidget() != stop)
                    continue;
                // The description is taken before the key is sent, because the stop may no longer
                // exist afterwards.
                SCOPED_TRACE((describe(stop)
                    + (key == Qt::Key_Tab ? QStringLiteral(" Tab") : QStringLiteral(" Backtab")))
                                 .toStdString());
                QTest::keyClick(stop, key);
                settleLayouts();
                QWidget *now = QApplication::focusWidget();
                ASSERT_NE(now, nullptr);
                EXPECT_NE(now, stop.data()) << "the focus moved on";
                // The focus must stay in the main window and not slip into a popup or another
                // top-level window.
                EXPECT_EQ(now->window(), m_window.get());
                EXPECT_FALSE(isFiller(now)) << describe(now).toStdString();
            }
        }
    }
}

TEST_F(KeyboardWalkTest, BacktabFromTheFirstSidebarItemWithAnEntryOpenEntersTheJournalFromBelow)
{
    AppModel &model = makeWorld();
    showWindow(model);
    showSection(model, AppSection::journal);
    openEntries();
    auto *view = qobject_cast<JournalView *>(m_window->rootView()->content());
    ASSERT_NE(view, nullptr);
    // openEntries() leaves the page at the top; the value is kept to show that entering the list
    // from its end does not scroll it.
    const int scrolled = view->page()->verticalScrollBar()->value();
    QWidget *overview = m_window->rootView()->sidebar()->item(AppSection::overview);
    overview->setFocus(Qt::TabFocusReason);
    QTest::keyClick(overview, Qt::Key_Backtab);
    settleLayouts();
    // The last control of the last entry in view, the page where it was.
    QWidget *now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->objectName(), QStringLiteral("journalUndoButton")) << describe(now).toStdString();
    EXPECT_TRUE(view->isAncestorOf(now));
    EXPECT_EQ(view->page()->verticalScrollBar()->value(), scrolled);
    // One more step back stays in the same entry.
    QTest::keyClick(now, Qt::Key_Backtab);
    settleLayouts();
    QWidget *before = QApplication::focusWidget();
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->objectName(), QStringLiteral("journalToggleButton")) << describe(before).toStdString();
    // Every entry has a toggle button, so the name alone would not tell them apart. A shared
    // parent shows that both buttons belong to the same entry.
    EXPECT_EQ(before->parentWidget(), now->parentWidget());
}

TEST_F(KeyboardWalkTest, EveryStopIsANamedControlThatShowsTheRing)
{
    AppModel &model = makeWorld();
    showWindow(model);
    std::vector<AppSection> sections = { AppSection::overview, AppSection::applications, AppSection::residue,
        AppSection::duplicates, AppSection::journal };
    for (AppSection section : sections) {
        SCOPED_TRACE(int(section));
        showSection(model, section);
        if (section == AppSection::journal)
            openEntries();
        int combos = 0;
        for (const QPointer<QWidget> &stop : stopsOfWindow()) {
            // Stricter than the test of single steps, which skips lost stops: here each one must
            // have outlived the whole walk.
            ASSERT_TRUE(stop);
            SCOPED_TRACE(describe(stop).toStdString());
            EXPECT_FALSE(isFiller(stop));
            // Qt's scroll areas accept Tab focus by default, so one whose policy was left alone
            // would turn up here as a stop of its own.
            EXPECT_EQ(qobject_cast<QAbstractScrollArea *>(stop.data()), nullptr);
            // The name is read through the accessibility interface, as a screen reader would get
            // it, and trimmed so that blanks do not count. Qt owns the interface, so it is not
            // deleted here.
            QAccessibleInterface *face = QAccessible::queryAccessibleInterface(stop.data());
            ASSERT_NE(face, nullptr);
            EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty());
            if (qobject_cast<QComboBox *>(stop.data()))
                ++combos;
            // Reached by Tab, as the walk did: every control shows the accent ring; the search text
            // shows it round its whole box.
            if (stop->isVisible()) {
                QWidget *framed = qobject_cast<QLineEdit *>(stop.data()) ? stop->parentWidget() : stop.data();
                // Setting the focus on a widget that already has it does nothing, and the walk
                // ends with the first sidebar item focused. Clearing it first makes sure that a
                // new focus event with the Tab reason arrives.
                stop->clearFocus();
                stop->setFocus(Qt::TabFocusReason);
                // A ring is a sibling of the control it frames, so it is looked for among the
                // direct children of the control's parent and matched by its control().
                const auto rings
                    = framed->parentWidget()->findChildren<FocusRing *>(Qt::FindDirectChildrenOnly);
                EXPECT_TRUE(std::any_of(rings.begin(), rings.end(),
                    [&](FocusRing *ring) { return ring->control() == framed && ring->isVisible(); }));
            }
        }
        if (section == AppSection::applications) {
            // Shows that Tab really reaches both combo boxes of this screen; a skipped one would
            // fail no other check, as the loop sees only the stops it met.
            EXPECT_EQ(combos, 2);
        }
    }
}

TEST_F(KeyboardWalkTest, TheSetupAssistantsScrollAreaTakesNoStop)
{
    AppModel &model = makeWorld();
    showWindow(model);
    model.setIsOnboardingPresented(true);
    RootView *root = m_window->rootView();
    ASSERT_TRUE(waitFor([&] { return root->showsOnboarding(); }));
    settleLayouts();
    auto *area = root->content()->findChild<QAbstractScrollArea *>();
    ASSERT_NE(area, nullptr);
    QWidget *first = root->content()->nextInFocusChain();
    QWidget *current = nullptr;
    std::vector<QWidget *> stops;
    // The focus chain is a ring through the whole window, so widgets outside the content are
    // filtered out. The widget before the first one is the content itself, where the loop ends
    // after one round; the cap is a second guard.
    for (QWidget *w = first; w && w != first->previousInFocusChain() && stops.size() < 200;
         w = w->nextInFocusChain())
        if (root->content()->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible()
            && w->isEnabled())
            stops.push_back(w);
    ASSERT_FALSE(stops.empty());
    stops.front()->setFocus(Qt::TabFocusReason);
    current = stops.front();
    // Goes two steps beyond the stops collected, so what follows the last one is checked too: with
    // 5 stops, 7 widgets are looked at.
    for (std::size_t i = 0; i < stops.size() + 2; ++i) {
        EXPECT_NE(current, area);
        // The viewport is a widget of its own inside the area and could take the focus separately.
        EXPECT_NE(current, area->viewport());
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(current);
        ASSERT_NE(face, nullptr);
        EXPECT_FALSE(face->text(QAccessible::Name).trimmed().isEmpty()) << describe(current).toStdString();
        QTest::keyClick(current, Qt::Key_Tab);
        settleLayouts();
        current = QApplication::focusWidget();
        ASSERT_NE(current, nullptr);
    }
}

// Under the sanitizers: a list whose focused row goes with the screen is never called once its own
// destructor has run (its handler of the application's focus change, its event filters).
TEST_F(KeyboardWalkTest, AScreenWithAFocusedListGoesWithoutCallingTheHalfDestroyedList)
{
    AppModel &model = makeWorld();
    showWindow(model);
    showSection(model, AppSection::overview);
    QWidget *overview = m_window->rootView()->sidebar()->item(AppSection::overview);
    overview->setFocus(Qt::TabFocusReason);
    QTest::keyClick(overview, Qt::Key_Right);
    settleLayouts();
    // The number of steps fits the present focus order of the overview screen. A control added on
    // the way makes the check of the focused button below fail, and the count must then follow.
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        settleLayouts();
    }
    auto *all = m_window->findChild<QWidget *>(QStringLiteral("journalAllButton"));
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), all) << describe(QApplication::focusWidget()).toStdString();
    QTest::keyClick(all, Qt::Key_Return);
    ASSERT_TRUE(waitFor([&] {
        settleLayouts();
        return qobject_cast<JournalView *>(m_window->rootView()->content()) != nullptr;
    }));
    openEntries();
    // The focus in the entries' list, then the whole screen goes for the setup assistant.
    auto *view = qobject_cast<JournalView *>(m_window->rootView()->content());
    // openEntries() has scrolled back to the top, so the first row is in view and has its widget.
    QWidget *toggle = view->entryList()->rowWidget(0)->findChild<JournalEntryCard *>()->toggleButton();
    toggle->setFocus(Qt::TabFocusReason);
    auto *setup = m_window->findChild<QWidget *>(QStringLiteral("sidebarSetupAssistantButton"));
    ASSERT_NE(setup, nullptr);
    QTest::mouseClick(setup, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] {
        settleLayouts();
        return m_window->rootView()->showsOnboarding();
    }));
    settleLayouts();
}

namespace {

// The walk's seed and length: TAVIO_WALK_SEED and TAVIO_WALK_STEPS raise them for a longer hunt.
quint32 walkSeed()
{
    // An unset or unreadable variable leaves ok false and gives 20, while an explicit 0 is taken
    // as a seed.
    bool ok = false;
    const uint seed = qEnvironmentVariable("TAVIO_WALK_SEED").toUInt(&ok);
    return ok ? seed : 20;
}

int walkSteps()
{
    // Zero, negative and unreadable values fall back to 1000. A smaller number such as 50 is
    // accepted, but a walk below 1000 steps skips the coverage checks at its end.
    bool ok = false;
    const int steps = qEnvironmentVariable("TAVIO_WALK_STEPS").toInt(&ok);
    return ok && steps > 0 ? steps : 1000;
}

// Where keys go now: the open sheet or alert, else the window's focus.
QWidget *keyTarget(QWidget *window)
{
    // An open popup takes the keyboard even above a modal dialog, so it is asked for first.
    if (QWidget *popup = QApplication::activePopupWidget())
        return popup;
    QWidget *top = QApplication::activeModalWidget();
    if (!top)
        top = window;
    // This is the focus child the window itself remembers, which is there even when the window is
    // not active. If it is hidden, the key goes to the window.
    QWidget *focused = top->focusWidget();
    return focused && focused->isVisible() ? focused : top;
}

// A control the mouse can reach in the topmost window.
QWidget *clickTarget(QWidget *window, QRandomGenerator &random)
{
    QWidget *top = QApplication::activePopupWidget();
    if (!top)
        top = QApplication::activeModalWidget();
    if (!top)
        top = window;
    std::vector<QWidget *> candidates;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        // Other windows parented to this one are left out, and so are widgets scrolled or clipped
        // out of sight, whose visible region is empty although isVisible() is true.
        if (!w->isVisible() || !w->isEnabled() || w->window() != top || w->visibleRegion().isEmpty())
            continue;
        if (qobject_cast<QAbstractButton *>(w) || w->focusPolicy() & Qt::ClickFocus)
            candidates.push_back(w);
    }
    if (candidates.empty())
        return nullptr;
    // bounded() excludes its argument, so the index stays within the list. An empty list has
    // returned already, without drawing a number.
    return candidates[random.bounded(quint32(candidates.size()))];
}

} // namespace

// Each step acts, lets the events run and then checks the window and the focus. The files are laid
// down before the model is made, so that its scans have applications, a leftover and duplicates to
// find.
TEST_F(KeyboardWalkTest, ASeededWalkOfKeysClicksAndResizesOverTheWholeWindow)
{
    writeSetting(QStringLiteral("hasCompletedOnboarding"), true);
    for (const QString &name :
        { QStringLiteral("Editor"), QStringLiteral("Viewer"), QStringLiteral("Player") }) {
        const QString id = QStringLiteral("com.example.") + name.toLower();
        makeApp(name, id);
        writeFile(
            QStringLiteral("Library/Caches/") + id + QStringLiteral("/data.bin"), QByteArray(8192, 'c'));
        writeFile(
            QStringLiteral("Library/Preferences/") + id + QStringLiteral(".plist"), QByteArray(64, 'p'));
    }
    // No application with this identifier is made above, so the cache has no owner.
    writeFile(QStringLiteral("Library/Caches/org.gone.tool/cache.db"), QByteArray(4096, 'o'));
    // The fill byte depends on i alone, so the files make three pairs: both copy-0.bin are all
    // 'a', both copy-1.bin all 'b', both copy-2.bin all 'c'.
    for (int i = 0; i < 3; ++i) {
        writeFile(QStringLiteral("Dups/a/copy-%1.bin").arg(i), QByteArray(200'000, char('a' + i)));
        writeFile(QStringLiteral("Dups/b/copy-%1.bin").arg(i), QByteArray(200'000, char('a' + i)));
    }
    AppModel &model = makeModel();
    waitUntilIdle(model);
    model.setJournalEntries({ entryOf(0, 3), entryOf(1, 40), entryOf(2, 2) });
    model.addDuplicateFolder(homePath(QStringLiteral("Dups")));
    MainWindow &window = showWindow(model);

    // The folder chooser runs a dialog of its own: the walk answers it with a cancel.
    QTimer chooserCloser;
    // While a dialog runs its own event loop, the walk waits inside the step that opened it. The
    // timer still fires in that loop, and its zero interval lets it act as soon as the dialog
    // shows.
    QObject::connect(&chooserCloser, &QTimer::timeout, [] {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QFileDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
    });
    chooserCloser.start(0);

    const quint32 seed = walkSeed();
    const int steps = walkSteps();
    SCOPED_TRACE("seed " + std::to_string(seed));
    // A fixed seed gives the same numbers on every run, and the trace above names it in a failure
    // so the walk can be repeated.
    QRandomGenerator random(seed);
    // Repeated keys are weights: of the 19 places Tab holds three, Backtab and Space two each.
    const Qt::Key keys[] = { Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Backtab, Qt::Key_Backtab,
        Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Space, Qt::Key_Space, Qt::Key_Return,
        Qt::Key_Escape, Qt::Key_PageDown, Qt::Key_PageUp, Qt::Key_Home, Qt::Key_End, Qt::Key_E,
        Qt::Key_Backspace };
    const QSize sizes[]
        = { QSize(1080, 720), QSize(900, 600), QSize(1400, 900), QSize(1180, 760), window.minimumSize() };
    const AppSection sections[] = { AppSection::overview, AppSection::applications, AppSection::residue,
        AppSection::duplicates, AppSection::journal };
    std::set<int> seenSections;
    bool sawSheet = false;
    bool sawAlert = false;
    for (int step = 0; step < steps; ++step) {
        // The roll is 0 to 99: below 70 a key, 70 to 93 a click, 94 to 96 a resize, 97 to 99 a
        // change of section. A roll of 95, for instance, resizes.
        const quint32 roll = random.bounded(100u);
        if (roll < 70) {
            const Qt::Key key = keys[random.bounded(quint32(std::size(keys)))];
            QTest::keyClick(keyTarget(&window), key);
        } else if (roll < 94) {
            // The click goes to the middle of the part in sight, since the centre of a
            // half-scrolled control may itself be hidden. With no candidate the step does nothing.
            if (QWidget *target = clickTarget(&window, random))
                QTest::mouseClick(
                    target, Qt::LeftButton, {}, target->visibleRegion().boundingRect().center());
        } else if (roll < 97) {
            window.resize(sizes[random.bounded(quint32(std::size(sizes)))]);
        } else {
            // The sidebar's job, done at any moment, as a click on it would.
            model.setSection(sections[random.bounded(quint32(std::size(sections)))]);
        }
        // Lets the refreshes and deletions queued by this step run before the checks, so a failure
        // names the step that caused it.
        QCoreApplication::processEvents();
        ASSERT_TRUE(window.isVisible()) << "step " << step;
        seenSections.insert(int(model.section()));
        if (QWidget *modal = QApplication::activeModalWidget()) {
            sawSheet = sawSheet || qobject_cast<CleanupConfirmSheet *>(modal);
            sawAlert = sawAlert || qobject_cast<QMessageBox *>(modal);
        }
        QWidget *focused = QApplication::focusWidget();
        EXPECT_FALSE(isFiller(focused)) << "step " << step;
    }
    chooserCloser.stop();
    // A walk of the default length meets every screen, a sheet and an alert.
    if (steps >= 1000) {
        // The set holds each section once, so its size equals the list's only when all five were
        // shown.
        EXPECT_EQ(seenSections.size(), std::size(sections));
        EXPECT_TRUE(sawSheet);
        EXPECT_TRUE(sawAlert);
    }
    // Whatever the walk started ends before the world goes.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
            dialog->reject();
    // Background work must end while the model and the files it uses still exist.
    waitUntilIdle(model);
}
