// Where the focus goes when its control goes, in the whole window: to the control that takes its place
// or the nearest control of the same screen, never to the sidebar, and the page stays where it was.

#include "AppModelFixture.h"
#include "Components/EmptyState.h"
#include "Components/ProgressStrip.h"
#include "Components/SearchField.h"
#include "Components/StyledButton.h"
#include "Screens/Applications/ApplicationsView.h"
#include "Screens/Duplicates/DuplicatesView.h"
#include "Screens/Journal/JournalView.h"
#include "Screens/Kit/SectionPage.h"
#include "Screens/Kit/VirtualList.h"
#include "Shell/MainWindow.h"
#include "Shell/RootView.h"
#include "Shell/SidebarView.h"
#include "WidgetTestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Pellistrander;
using CleanCore::ResidueConfidence;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;
using ModelTesting::waitFor;

namespace {

using TestSupport::settleLayouts;

// Used in failure messages: gives the class name and object name, so a failed focus check shows
// which widget held the focus.
std::string nameOf(const QWidget *widget)
{
    // A window in which nothing has taken the focus returns null, and the message still has to
    // print.
    if (!widget)
        return "(none)";
    return (QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName())
        .toStdString();
}

// Searches the whole subtree below parent and returns null when no child has both the type and the
// name, so callers check the result before using it.
template <typename T> T *named(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QString::fromLatin1(name));
}

// Each test builds a model, opens the real window on one section, removes or disables the focused
// control through key presses, then looks at where the focus went. makeWorld comes before
// showWindow, and screen, page and expectFocusOnTheScreen need the window that showWindow leaves
// in m_window.
class FocusSuccessionTest : public ModelTesting::AppModelTest {
protected:
    // The window works on a model obtained from the base fixture, so it goes before the base part
    // is destroyed.
    ~FocusSuccessionTest() override { m_window.reset(); }

    AppModel &makeWorld()
    {
        // Written before the model is made, so that the setting is already there when the model
        // starts.
        writeSetting(QStringLiteral("hasCompletedOnboarding"), true);
        AppModel &model = makeModel();
        waitUntilIdle(model);
        return model;
    }

    MainWindow &showWindow(AppModel &model, AppSection section)
    {
        // The section is chosen before the window exists, so the window opens on it and no section
        // switch disturbs the focus.
        model.setSection(section);
        m_window = std::make_unique<MainWindow>(model);
        m_window->resize(1080, 720);
        // The checks here are EXPECT because ASSERT returns without a value, which a function
        // returning a reference can't do.
        EXPECT_TRUE(TestSupport::showAndWait(m_window.get()));
        m_window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
        settleLayouts();
        return *m_window;
    }

    // Asked anew on each call, so the answer follows the root view's current content.
    QWidget *screen() const { return m_window->rootView()->content(); }
    SectionPage *page() const { return screen()->findChild<SectionPage *>(); }

    // The focus is on a control of the current screen, never on the sidebar nor on an empty stop.
    void expectFocusOnTheScreen() const
    {
        // The window's own focus child is read, not the application's, so the answer doesn't
        // depend on which window is active.
        QWidget *focused = m_window->focusWidget();
        ASSERT_NE(focused, nullptr);
        EXPECT_TRUE(screen()->isAncestorOf(focused)) << nameOf(focused);
        // The cast gives null for other classes, which differs from the non-null focused widget;
        // the two are equal only when the list itself holds the focus.
        EXPECT_NE(qobject_cast<VirtualList *>(focused), focused) << nameOf(focused);
        EXPECT_NE(focused->objectName(), QLatin1String(VirtualList::kTailObjectName));
        EXPECT_TRUE(focused->isVisible() && focused->isEnabled()) << nameOf(focused);
    }

    std::unique_ptr<MainWindow> m_window;
};

} // namespace

TEST_F(FocusSuccessionTest, TheSearchsStartAndStopButtonsHandTheFocusToEachOther)
{
    // All files have the same size and differ by letter. The letter repeats after 20, so copy-0
    // and copy-20 in both folders are four identical files full of 'a'.
    for (int i = 0; i < 40; ++i) {
        writeFile(QStringLiteral("Dups/a/copy-%1.bin").arg(i), QByteArray(4096, char('a' + i % 20)));
        writeFile(QStringLiteral("Dups/b/copy-%1.bin").arg(i), QByteArray(4096, char('a' + i % 20)));
    }
    AppModel &model = makeWorld();
    model.addDuplicateFolder(homePath(QStringLiteral("Dups")));
    model.scanDuplicates();
    ASSERT_TRUE(
        waitFor([&] { return model.duplicatesScannedAt().has_value() && !model.isScanningDuplicates(); }));
    showWindow(model, AppSection::duplicates);

    auto *scan = named<StyledButton>(screen(), "duplicatesScan");
    ASSERT_NE(scan, nullptr);
    // The "search again" title shows that the finished first search has reached the screen.
    ASSERT_EQ(scan->title(), QStringLiteral("Искать снова"));
    scan->setFocus(Qt::TabFocusReason);
    // Read after setFocus, since taking the focus may itself scroll the page.
    const int scrolled = page()->verticalScrollBar()->value();

    // The search waits in the walk until released, so the stop button stays.
    m_fileManager->hold(homePath(QStringLiteral("Dups")));
    QTest::keyClick(scan, Qt::Key_Space);
    auto *strip = named<ProgressStrip>(screen(), "duplicatesProgress");
    ASSERT_NE(strip, nullptr);
    // Once disabled, the search button can't keep the focus, so this is the moment when the stop
    // button must have it.
    ASSERT_TRUE(waitFor([&] { return strip->isVisible() && !scan->isEnabled(); }));
    settleLayouts();
    StyledButton *stop = strip->cancelButton();
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(m_window->focusWidget(), stop) << nameOf(m_window->focusWidget());
    EXPECT_EQ(page()->verticalScrollBar()->value(), scrolled);

    // Stop is pressed while the walk is still held, so the search can't finish by itself first;
    // the release then lets it end.
    QTest::keyClick(stop, Qt::Key_Space);
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isScanningDuplicates() && scan->isEnabled(); }));
    // Polled, because the focus may come back a little after the button is enabled again.
    ASSERT_TRUE(waitFor([&] {
        settleLayouts();
        return m_window->focusWidget() == scan;
    })) << nameOf(m_window->focusWidget());
    EXPECT_EQ(page()->verticalScrollBar()->value(), scrolled);
}

TEST_F(FocusSuccessionTest, ResetFilterLeavesTheFocusOnTheApplicationsScreen)
{
    for (const QString &name :
        { QStringLiteral("Editor"), QStringLiteral("Viewer"), QStringLiteral("Player") })
        makeApp(name, QStringLiteral("com.example.") + name.toLower());
    AppModel &model = makeWorld();
    showWindow(model, AppSection::applications);
    ASSERT_TRUE(waitFor([&] { return model.apps().size() == 3; }));
    settleLayouts();

    auto *field = screen()->findChild<SearchField *>();
    ASSERT_NE(field, nullptr);
    // Matches none of the three application names, so the list empties and the empty state with
    // its reset button appears.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("nothing-like-it"));
    auto *emptyFilter = named<QWidget>(screen(), "emptyFilterState");
    ASSERT_NE(emptyFilter, nullptr);
    ASSERT_TRUE(waitFor([&] {
        settleLayouts();
        return emptyFilter->isVisible();
    }));
    StyledButton *reset = nullptr;
    // The button is picked by its visible title, so changing that text means changing it here too.
    for (auto *button : emptyFilter->findChildren<StyledButton *>())
        if (button->title() == QStringLiteral("Сбросить фильтр"))
            reset = button;
    ASSERT_NE(reset, nullptr);
    reset->setFocus(Qt::TabFocusReason);
    const int scrolled = page()->verticalScrollBar()->value();

    QTest::keyClick(reset, Qt::Key_Space);
    // The pressed button disappears together with the empty state. The pointer is still read here,
    // so the state has to be hidden, not deleted.
    ASSERT_TRUE(waitFor([&] {
        settleLayouts();
        return !emptyFilter->isVisible();
    }));
    settleLayouts();
    // Any usable control of the screen will do; the test doesn't fix which one.
    expectFocusOnTheScreen();
    EXPECT_EQ(page()->verticalScrollBar()->value(), scrolled);
}

TEST_F(FocusSuccessionTest, AnUndoAlertClosedByReturnGivesTheFocusBackToTheJournal)
{
    AppModel &model = makeWorld();
    // One real move to the Trash, so that the undo has something to put back.
    const QString path
        = writeFile(QStringLiteral("Library/Caches/com.example.one/data.bin"), QByteArray(4096, 'r'));
    Q_UNUSED(path);
    // The item is handed to the model directly, without a scan. Its path is the folder, so
    // data.bin moves along with it.
    const ResidueItem item(QStringLiteral("com.example.one"), ResidueKind::caches,
        homePath(QStringLiteral("Library/Caches/com.example.one")), 4096, std::nullopt,
        ResidueConfidence::bundleIdentifier, QStringLiteral("com.example.one"),
        QStringLiteral("com.example.one"), QStringLiteral("Owner"));
    model.setResidues({ item });
    model.setSelectedResiduePaths(PathSet { item.id() });
    model.trashSelectedResidues();
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    // Clears any alert left by the move, so that the box awaited below comes from the undo.
    model.setAlert(std::nullopt);
    // With a single entry, the undo button found by name can only belong to this move.
    ASSERT_EQ(model.journalEntries().size(), 1u);
    showWindow(model, AppSection::journal);

    auto *undo = named<StyledButton>(screen(), "journalUndoButton");
    ASSERT_NE(undo, nullptr);
    undo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(undo, Qt::Key_Space);
    RootView *root = m_window->rootView();
    ASSERT_TRUE(waitFor([&] { return root->alertBox() && root->alertBox()->isVisible(); }));
    ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    settleLayouts();
    QMessageBox *box = root->alertBox();
    box->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(box));
    // The key goes to the box's focused button, or to the box itself if nothing in it has the
    // focus.
    QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
    // The root view is asked again because box may already be deleted; it must not be used from
    // here on.
    ASSERT_TRUE(waitFor([&] { return root->alertBox() == nullptr; }));
    // The desktop gives the window back its activation once the box is gone.
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    settleLayouts();
    expectFocusOnTheScreen();
}
