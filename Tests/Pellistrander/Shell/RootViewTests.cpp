// The window and its root view on a model in a fake home: which layout shows when, a new screen for every
// section change, the alert box, the window's size limits and its close that waits for a running move.

#include "AppModelFixture.h"
#include "Components/Card.h"
#include "Components/PageHeader.h"
#include "Components/TagView.h"
#include "HostileNames.h"
#include "Model/ReportAlerts.h"
#include "Screens/Applications/ApplicationsView.h"
#include "Screens/Duplicates/DuplicatesView.h"
#include "Screens/Journal/JournalView.h"
#include "Screens/Leftovers/ResiduesView.h"
#include "Screens/Onboarding/OnboardingView.h"
#include "Screens/Overview/OverviewView.h"
#include "Shell/MainWindow.h"
#include "Shell/PellistranderApp.h"
#include "Shell/RootView.h"
#include "Shell/SidebarItem.h"
#include "Shell/SidebarView.h"
#include "TableCases.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using namespace Pellistrander;
using ModelTesting::waitFor;

namespace {

// Reads the name from the object's own meta-object, so a screen held through a plain QWidget
// pointer still reports its concrete class. A null widget gives "(none)", which turns a missing
// screen into a readable mismatch instead of a crash.
QString screenClass(const QWidget *widget)
{
    return widget ? QString::fromLatin1(widget->metaObject()->className()) : QStringLiteral("(none)");
}

// The expected name comes from the same kind of meta-object that screenClass() reads, so the two
// compare equal without spelling a class name by hand. An unlisted value gives an empty string,
// which differs even from the "(none)" of a missing widget.
QString screenClassFor(AppSection section)
{
    // There is no default branch, so a compiler that warns about unhandled enumerators can point
    // here when a section is added.
    switch (section) {
    case AppSection::overview:
        return QString::fromLatin1(OverviewView::staticMetaObject.className());
    case AppSection::applications:
        return QString::fromLatin1(ApplicationsView::staticMetaObject.className());
    case AppSection::residue:
        return QString::fromLatin1(ResiduesView::staticMetaObject.className());
    case AppSection::duplicates:
        return QString::fromLatin1(DuplicatesView::staticMetaObject.className());
    case AppSection::journal:
        return QString::fromLatin1(JournalView::staticMetaObject.className());
    }
    return {};
}

// Reaches the labels inside the box by the object names Qt gives them, which are not part of its
// public interface. A label that is not found yields an empty text, so comparing it with a real
// text fails instead of dereferencing null.
QString labelText(const QMessageBox *box, const char *name)
{
    const auto *label = box->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QString();
}

// A test that wants the main layout from the start calls completeOnboarding() before makeModel(),
// and then makeWindow(). The root view follows the model through the event loop, so tests wait
// with waitFor() for a change that must come and call settle() before claiming that nothing came.
class RootViewTest : public ModelTesting::AppModelTest {
protected:
    ~RootViewTest() override
    {
        // Windows first: they refer to the models the fixture owns.
        m_windows.clear();
    }

    // The fixture owns the window and the returned reference lasts until the test ends. Passing
    // false leaves the window hidden, for tests that check the state before it appears or fit its
    // size first. The check is an EXPECT because a fatal ASSERT cannot be used in a function that
    // returns a value.
    MainWindow &makeWindow(AppModel &model, bool show = true)
    {
        m_windows.push_back(std::make_unique<MainWindow>(model));
        MainWindow &window = *m_windows.back();
        if (show) {
            EXPECT_TRUE(TestSupport::showAndWait(&window));
        }
        return window;
    }

    // Stores the flag as a setting and does not touch a model, so the tests call it before they
    // make one.
    void completeOnboarding() { writeSetting(QStringLiteral("hasCompletedOnboarding"), true); }

    // The alert box once it is on screen, or nullptr when none came.
    static QMessageBox *shownAlert(RootView *root)
    {
        // A box can exist before it is visible, so both are awaited. On a timeout the result is
        // null, which callers assert before they use the box.
        return waitFor([&] { return root->alertBox() && root->alertBox()->isVisible(); }) ? root->alertBox()
                                                                                          : nullptr;
    }

    // Dismisses the box with Escape; true once the view has let it go.
    static bool dismissAlert(RootView *root)
    {
        // Needs a box on screen, as the key goes straight to alertBox(). Waiting for the pointer
        // to clear matters in loops: otherwise the next shownAlert() could return the box of the
        // round before.
        QTest::keyClick(root->alertBox(), Qt::Key_Escape);
        return waitFor([&] { return root->alertBox() == nullptr; });
    }

    // Lets every refresh queued so far run.
    static void settle()
    {
        // Several turns, because handling one event may post another. This is a bounded pass and
        // not a wait for background work, so a result that takes time needs waitFor().
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    // Held through pointers, so a window stays at its address when the vector grows and references
    // handed out earlier remain valid.
    std::vector<std::unique_ptr<MainWindow>> m_windows;
};

TEST_F(RootViewTest, FirstStartShowsOnlyOnboardingAndScansNothingUntilItIsFinished)
{
    // Gives the scan one app to find, which is the single entry expected at the end.
    makeApp(QStringLiteral("Редактор"), QStringLiteral("com.example.editor"));
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();

    ASSERT_TRUE(root->showsOnboarding());
    EXPECT_EQ(
        screenClass(root->content()), QString::fromLatin1(OnboardingView::staticMetaObject.className()));
    EXPECT_EQ(root->sidebar(), nullptr);
    EXPECT_EQ(root->content()->geometry(), root->rect()) << "the onboarding screen fills the window alone";
    settle();
    // Both checks are needed: a scan that had already ended would leave the flag false again, but
    // it would have set the time.
    EXPECT_FALSE(model.isScanningInstalled());
    EXPECT_FALSE(model.appsScannedAt());

    model.finishOnboarding(true);
    ASSERT_TRUE(waitFor([&] { return !root->showsOnboarding(); }));
    EXPECT_EQ(screenClass(root->content()), screenClassFor(AppSection::overview));
    ASSERT_NE(root->sidebar(), nullptr);
    // Waits for the time and not for the running flag, since that flag is false before a scan
    // begins as well as after it ends.
    ASSERT_TRUE(waitFor([&] { return model.appsScannedAt().has_value(); }));
    EXPECT_EQ(model.apps().size(), 1u);
}

TEST_F(RootViewTest, CompletedOnboardingShowsTheMainLayoutAndScansOnceAcrossTheSetupAssistant)
{
    completeOnboarding();
    makeApp(QStringLiteral("Редактор"), QStringLiteral("com.example.editor"));
    AppModel &model = makeModel();
    int scansStarted = 0;
    // Counts only changes to true, so the end of a scan, which changes the flag too, adds nothing.
    QObject::connect(&model, &AppModel::isScanningInstalledChanged, [&] {
        if (model.isScanningInstalled())
            ++scansStarted;
    });
    // The scan stays running until released, so the later appearances meet a running scan.
    m_fileManager->hold(homePath(QStringLiteral("Applications")));

    // Created hidden, so that building the window and showing it can be told apart as the cause of
    // the scan.
    MainWindow &window = makeWindow(model, false);
    RootView *root = window.rootView();
    EXPECT_FALSE(root->showsOnboarding());
    settle();
    EXPECT_EQ(scansStarted, 0) << "nothing starts before the window is on screen";

    ASSERT_TRUE(TestSupport::showAndWait(&window));
    EXPECT_EQ(scansStarted, 1);
    EXPECT_EQ(screenClass(root->content()), screenClassFor(AppSection::overview));
    // Leaves the overview, where the window starts, so that the later check can tell a kept
    // section from one reset to its starting value.
    model.setSection(AppSection::journal);
    ASSERT_TRUE(waitFor([&] { return screenClass(root->content()) == screenClassFor(AppSection::journal); }));

    // The setup assistant replaces everything, the sidebar too, while the scan runs on.
    model.setIsOnboardingPresented(true);
    ASSERT_TRUE(waitFor([&] { return root->showsOnboarding(); }));
    EXPECT_EQ(root->sidebar(), nullptr);
    model.finishOnboarding(true);
    ASSERT_TRUE(waitFor([&] { return !root->showsOnboarding(); }));
    EXPECT_EQ(screenClass(root->content()), screenClassFor(AppSection::journal)) << "the section is kept";
    // The scan is still held at this point, so the return to the main layout met a running scan
    // and did not start a second one.
    EXPECT_EQ(scansStarted, 1);

    // Must come before the wait below, which could not succeed while the scan is held.
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return model.appsScannedAt().has_value() && !model.isScanningInstalled(); }));

    // A finished scan is not started again by coming back to the main layout.
    model.setIsOnboardingPresented(true);
    ASSERT_TRUE(waitFor([&] { return root->showsOnboarding(); }));
    // The flag is cleared directly here instead of through finishOnboarding(), so this other way
    // back is covered as well.
    model.setIsOnboardingPresented(false);
    ASSERT_TRUE(waitFor([&] { return !root->showsOnboarding(); }));
    // Gives a scan queued by mistake the chance to start before the count is compared.
    settle();
    EXPECT_EQ(scansStarted, 1);
}

TEST_F(RootViewTest, EverySectionChangeBuildsANewScreenAndDropsTheOldOne)
{
    completeOnboarding();
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();
    waitUntilIdle(model);

    // The window starts on the overview and no section follows itself, so each step is a real
    // change. Two equal neighbours would keep the screen, and the wait for a new one would time
    // out. Applications and overview come twice, to show that a section visited before gets a new
    // screen too.
    const AppSection order[] = { AppSection::applications, AppSection::residue, AppSection::duplicates,
        AppSection::journal, AppSection::overview, AppSection::applications, AppSection::overview };
    for (AppSection section : order) {
        SCOPED_TRACE(toText(section).toStdString());
        // A QPointer turns null when its widget is destroyed, so the deletion can be observed
        // without touching freed memory.
        QPointer<QWidget> before = root->content();
        model.setSection(section);
        // Not deleted at once: the change may come from a button of that very screen.
        EXPECT_FALSE(before.isNull());
        // Holds in either order of events: while the old screen lives the addresses differ, and
        // once it is gone before.data() is null while the new content is not.
        ASSERT_TRUE(waitFor([&] { return root->content() != before.data(); }));
        EXPECT_EQ(screenClass(root->content()), screenClassFor(section));
        EXPECT_EQ(root->content()->parentWidget(), root);
        EXPECT_TRUE(root->content()->isVisible());
        ASSERT_TRUE(waitFor([&] { return before.isNull(); }));
    }

    // The current section chosen again keeps its screen and the screen's local state.
    QPointer<QWidget> current = root->content();
    // The loop ended on the overview, so this sets the value that is already in place.
    model.setSection(AppSection::overview);
    settle();
    EXPECT_EQ(root->content(), current.data());
}

TEST_F(RootViewTest, TheSidebarIsFixedAtItsWidthBesideAOnePointDividerAtEverySize)
{
    completeOnboarding();
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();
    waitUntilIdle(model);

    const QSize sizes[] = { MainWindow::kMinimumSize, MainWindow::kInitialSize, QSize(2400, 1500) };
    for (const QSize &size : sizes) {
        SCOPED_TRACE(QStringLiteral("%1×%2").arg(size.width()).arg(size.height()).toStdString());
        window.resize(size);
        settle();
        // Asserted, since the expected rectangles below are computed from this size and mean
        // nothing if the resize was not taken.
        ASSERT_EQ(window.size(), size);
        EXPECT_EQ(root->sidebar()->geometry(), QRect(0, 0, RootView::kSidebarWidth, size.height()));
        // The content begins right after the divider and takes all the remaining width, so a gap
        // or an overlap of even one point fails.
        EXPECT_EQ(root->content()->geometry(),
            QRect(RootView::kSidebarWidth + RootView::kDividerWidth, 0,
                size.width() - RootView::kSidebarWidth - RootView::kDividerWidth, size.height()));

        const QImage image = TestSupport::render(root);
        const QColor canvas = Theme::canvas().resolved(root);
        // The border colour is blended over the canvas first, because a translucent colour does
        // not appear in the image with its raw value.
        const QColor divider = TestSupport::over(Theme::border().resolved(root), canvas);
        const int y = size.height() / 2;
        // Columns count from 0, so x = kSidebarWidth is the first one to the right of the sidebar,
        // where the divider lies.
        EXPECT_TRUE(TestSupport::near(TestSupport::pixel(image, QPoint(RootView::kSidebarWidth, y)), divider))
            << TestSupport::describe(TestSupport::pixel(image, QPoint(RootView::kSidebarWidth, y)))
                   .toStdString();
    }
}

TEST_F(RootViewTest, TheWindowIsTitledWithTheProductNameAndKeepsItsMinimumSize)
{
    // Onboarding is not completed here, so the title and the size limits are checked with the
    // onboarding screen in the window.
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);

    EXPECT_EQ(window.windowTitle(), QStringLiteral("Тавио"));
    QAccessibleInterface *accessibleWindow = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(accessibleWindow, nullptr);
    EXPECT_EQ(accessibleWindow->text(QAccessible::Name), QStringLiteral("Тавио"));
    // The sizes are written out instead of taken from the window's constants, so a changed
    // constant is noticed here.
    EXPECT_EQ(window.size(), QSize(1200, 800));
    EXPECT_EQ(window.minimumSize(), QSize(1080, 720));
    // QWIDGETSIZE_MAX is Qt's value for no upper limit, so the window can grow freely.
    EXPECT_EQ(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    // Both sides are below the minimum, and Qt raises each to its bound: 600 becomes 1080 and 400
    // becomes 720.
    window.resize(600, 400);
    EXPECT_EQ(window.size(), QSize(1080, 720));
    // No menu, hence no way to open a second window.
    EXPECT_EQ(window.findChild<QMenuBar *>(), nullptr);
}

TEST_F(RootViewTest, OnAScreenSmallerThanTheMinimumTheWindowFitsAndTheContentScrolls)
{
    completeOnboarding();
    AppModel &model = makeModel();
    struct Case {
        const char *name;
        QSize available;
    };
    // With a starting size of 1200 × 800 and a minimum of 1080 × 720, the first case opens at 960
    // × 568 and scrolls both ways. The second opens at 1000 × 800 with a minimum of 1000 × 720 and
    // scrolls sideways alone. The third keeps both sizes and does not scroll.
    const Case cases[] = {
        // 1920 × 1200 at QT_SCALE_FACTOR=2, less a panel.
        { "double scale", QSize(960, 568) },
        { "narrow only", QSize(1000, 1400) },
        { "large screen", QSize(2560, 1400) },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MainWindow &window = makeWindow(model, false);
        // The available size is passed in, so these cases do not depend on the screen the test
        // runs on.
        window.fitTo(c.available);
        ASSERT_TRUE(TestSupport::showAndWait(&window));
        settle();
        // boundedTo() takes the smaller value for width and height separately, so a narrow screen
        // does not reduce the height.
        EXPECT_EQ(window.size(), MainWindow::kInitialSize.boundedTo(c.available));
        EXPECT_EQ(window.minimumSize(), MainWindow::kMinimumSize.boundedTo(c.available));
        // The content never shrinks below its own minimum: what does not fit scrolls.
        RootView *root = window.rootView();
        EXPECT_GE(root->width(), MainWindow::kMinimumSize.width());
        EXPECT_GE(root->height(), MainWindow::kMinimumSize.height());
        QScrollArea *scroll = window.scrollArea();
        const bool narrow = c.available.width() < MainWindow::kMinimumSize.width();
        const bool low = c.available.height() < MainWindow::kMinimumSize.height();
        // A scroll bar's maximum is above 0 when the content is larger than the viewport.
        // Comparing for equality also catches a bar that scrolls where everything fits.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum() > 0, narrow);
        EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, low);
        // Without this the scroll area could take the keyboard focus and become an extra stop
        // between the controls.
        EXPECT_EQ(scroll->focusPolicy(), Qt::NoFocus);
        // The window must also be able to fill the available space; in the first case it does so
        // already.
        window.resize(c.available);
        EXPECT_EQ(window.size(), c.available);
        window.close();
    }

    // The screen the window is on: the offscreen one is smaller than the minimum.
    MainWindow &window = makeWindow(model, false);
    // Called before showing and checked with upper bounds alone, because the size of the real
    // screen depends on the platform.
    window.fitToScreen();
    const QSize available = window.screen()->availableGeometry().size();
    EXPECT_LE(window.width(), available.width());
    EXPECT_LE(window.height(), available.height());
}

TEST_F(RootViewTest, TheAlertShowsItsTextsAsTheyAreAndUnderstoodClearsIt)
{
    completeOnboarding();
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();
    waitUntilIdle(model);

    // Both texts carry markup that a rich-text label would swallow, so they match just when the
    // tags are shown literally.
    const QString title = QStringLiteral("Готово <b>частично</b>");
    const QString message = QStringLiteral("Перемещено: 1\n~/Library/<i>Caches</i>: нет доступа");
    model.setAlert(AppAlert::make(title, message));
    QMessageBox *box = shownAlert(root);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTitle(), title);
    EXPECT_EQ(labelText(box, "qt_msgbox_label"), title);
    EXPECT_EQ(labelText(box, "qt_msgbox_informativelabel"), message);
    // A QLabel guesses the format from its content by default, so plain text has to be set
    // explicitly. Labels without text, such as one holding an icon, are skipped.
    for (const QLabel *label : box->findChildren<QLabel *>()) {
        if (!label->text().isEmpty()) {
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->objectName().toStdString();
        }
    }
    EXPECT_TRUE(box->isModal());
    ASSERT_EQ(box->buttons().size(), 1);
    QAbstractButton *button = box->buttons().first();
    EXPECT_EQ(button->text(), QStringLiteral("Понятно"));
    // As the default button it is the one that Enter presses.
    EXPECT_EQ(box->defaultButton(), button);

    QPointer<QMessageBox> gone = box;
    QTest::mouseClick(button, Qt::LeftButton);
    // Checked without a wait: the model's alert is cleared while the click is being handled, and
    // the box itself is deleted later.
    EXPECT_FALSE(model.alert().has_value());
    ASSERT_TRUE(waitFor([&] { return gone.isNull(); }));
    // Lets a box that was queued again for the cleared alert appear before its absence is checked.
    settle();
    EXPECT_EQ(root->alertBox(), nullptr);

    // Escape dismisses it the same way.
    model.setAlert(AppAlert::make(QStringLiteral("Ничего не выбрано"), QStringLiteral("Отметьте пункты.")));
    ASSERT_NE(shownAlert(root), nullptr);
    QTest::keyClick(root->alertBox(), Qt::Key_Escape);
    EXPECT_FALSE(model.alert().has_value());
}

TEST_F(RootViewTest, NamesFromDiskInAnAlertShowAsTheyAre)
{
    completeOnboarding();
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();
    waitUntilIdle(model);

    for (const auto &[what, name] : TestSupport::hostileNames()) {
        SCOPED_TRACE(what);
        // The alert is built by the report code and not by hand, so the check covers the whole way
        // from a path on disk to the shown text.
        const AppAlert alert = ReportAlerts::reportAlert(1, 4096,
            { CleanCore::TrashFailure(
                QStringLiteral("/home/u/Library/Caches/") + name, QStringLiteral("нет доступа")) },
            QStringLiteral("Готово"));
        // The last part of the path is in the message the model made ("</b>" holds a slash), and the
        // box shows that message unchanged.
        ASSERT_TRUE(alert.message.contains(QStringLiteral("• ") + name.section(QLatin1Char('/'), -1)));
        model.setAlert(alert);
        QMessageBox *box = shownAlert(root);
        ASSERT_NE(box, nullptr);
        TestSupport::expectPlainText(
            box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel")), alert.message);
        ASSERT_TRUE(dismissAlert(root));
    }
}

TEST_F(RootViewTest, AlertsAreWideEnoughForTheirTextInBothAppearances)
{
    completeOnboarding();
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();
    waitUntilIdle(model);

    struct Case {
        const char *name;
        QString title;
        QString message;
    };
    // The short text would fit in a narrow box and so tests the minimum width; the long one brings
    // blank lines and paths that have to wrap.
    const std::vector<Case> cases {
        { "short", QStringLiteral("Ничего не выбрано"),
            QStringLiteral("Отметьте приложения, которые хотите переместить в Корзину.") },
        { "long", QStringLiteral("Возврат выполнен частично"),
            QStringLiteral(
                "Восстановлено: 3.\n\n~/Library/Application Support/com.example.editor: на прежнем месте "
                "уже есть объект с таким именем\n~/Library/Caches/com.example.editor: нет доступа") },
    };
    for (const bool dark : { false, true }) {
        // Set before the alert, so the box is created and painted in the appearance under test.
        TestSupport::ScopedAppearance appearance(dark);
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + (dark ? " dark" : " light"));
            model.setAlert(AppAlert::make(c.title, c.message));
            QMessageBox *box = shownAlert(root);
            ASSERT_NE(box, nullptr);
            EXPECT_GE(box->width(), RootView::kAlertMinimumWidth);
            const auto *message = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_informativelabel"));
            ASSERT_NE(message, nullptr);
            // The message runs across the box rather than down a thin column beside the title.
            EXPECT_GE(message->width(), RootView::kAlertMinimumWidth - 60);
            // Two texts in two appearances give four images, for example alert-short-dark.png.
            EXPECT_TRUE(box->grab().save(TestSupport::outputPath(
                QStringLiteral("alert-%1-%2.png").arg(QLatin1String(c.name), dark ? "dark" : "light"))));
            ASSERT_TRUE(dismissAlert(root));
        }
    }
}

TEST_F(RootViewTest, ANewAlertReplacesTheShownOneAndAClearedAlertClosesItsBox)
{
    completeOnboarding();
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();
    waitUntilIdle(model);

    model.setAlert(AppAlert::make(QStringLiteral("Первое"), QStringLiteral("один")));
    ASSERT_TRUE(waitFor([&] { return root->alertBox() != nullptr; }));
    // Tracks the first box, so that its replacement and its deletion can be checked one after the
    // other.
    QPointer<QMessageBox> first = root->alertBox();

    const AppAlert second = AppAlert::make(QStringLiteral("Второе"), QStringLiteral("два"));
    model.setAlert(second);
    ASSERT_TRUE(waitFor([&] { return root->alertBox() && root->alertBox() != first.data(); }));
    EXPECT_EQ(root->alertBox()->windowTitle(), QStringLiteral("Второе"));
    // The old box goes away after the new one is there. Its closing must have happened before the
    // model's alert is compared, or the comparison would prove nothing.
    ASSERT_TRUE(waitFor([&] { return first.isNull(); }));
    EXPECT_EQ(model.alert(), second) << "closing the replaced box must not clear the newer alert";

    // The same texts again are a new alert with a box of its own.
    QPointer<QMessageBox> secondBox = root->alertBox();
    // Made anew with equal texts, so a box cannot be kept just because title and message match.
    model.setAlert(AppAlert::make(QStringLiteral("Второе"), QStringLiteral("два")));
    ASSERT_TRUE(waitFor([&] { return root->alertBox() && root->alertBox() != secondBox.data(); }));

    QPointer<QMessageBox> last = root->alertBox();
    // The alert is cleared from the model's side, with no key or click, and the box has to follow.
    model.setAlert(std::nullopt);
    ASSERT_TRUE(waitFor([&] { return last.isNull(); }));
    EXPECT_EQ(root->alertBox(), nullptr);
}

TEST_F(RootViewTest, AnAlertIsShownOverTheOnboardingScreenToo)
{
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    RootView *root = window.rootView();
    ASSERT_TRUE(root->showsOnboarding());

    model.openPrivacyPane(QStringLiteral("Privacy_AllFiles"));
    // No wait is needed: opening the pane does not succeed here, and the model has set its alert
    // by the time the call returns.
    ASSERT_TRUE(model.alert().has_value());
    ASSERT_NE(shownAlert(root), nullptr);
    EXPECT_EQ(root->alertBox()->windowTitle(), QStringLiteral("Не удалось открыть настройки"));
    QTest::mouseClick(root->alertBox()->buttons().first(), Qt::LeftButton);
    EXPECT_FALSE(model.alert().has_value());
    // Dismissing the alert must leave the onboarding state as it was.
    EXPECT_TRUE(root->showsOnboarding());
}

TEST_F(RootViewTest, AnAlertSetBeforeTheWindowShowsWaitsForIt)
{
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model, false);
    model.setAlert(AppAlert::make(QStringLiteral("Журнал недоступен"), QStringLiteral("Ошибка")));
    settle();
    EXPECT_EQ(window.rootView()->alertBox(), nullptr);
    ASSERT_TRUE(TestSupport::showAndWait(&window));
    // Nothing changes in the model after the window is shown, so showing it must itself bring up
    // the alert that was set earlier.
    ASSERT_TRUE(waitFor([&] { return window.rootView()->alertBox() != nullptr; }));
    EXPECT_EQ(window.rootView()->alertBox()->windowTitle(), QStringLiteral("Журнал недоступен"));
}

TEST_F(RootViewTest, TheWindowClosesAtOnceWhileNoMoveRuns)
{
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    // QWidget::close() returns true when the close event is accepted, which happens at once here
    // because no batch is running.
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.isClosePending());
}

TEST_F(RootViewTest, ACloseDuringAMoveWaitsForTheBatchAndItsJournalEntry)
{
    completeOnboarding();
    const QString app = makeApp(QStringLiteral("Редактор"), QStringLiteral("com.example.editor"));
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    // The list of apps is filled by the scan, so taking its first entry must wait until the scan
    // has finished.
    ASSERT_TRUE(waitFor([&] { return model.appsScannedAt().has_value() && !model.isScanningInstalled(); }));
    ASSERT_EQ(model.apps().size(), 1u);
    model.toggleApp(model.apps().front());

    // Holding the file manager on this path stops the move halfway, so the close below falls
    // inside the batch every time and not by luck of timing.
    m_fileManager->hold(app);
    model.trashSelectedApps();
    // Asked for before closing, as the move must have reached the held path and not merely been
    // requested.
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    ASSERT_TRUE(model.isTrashing());

    // The close is refused but remembered: the call returns false, the window stays, and
    // isClosePending() tells that it will close later.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.isClosePending());
    settle();
    EXPECT_TRUE(window.isVisible()) << "nothing but the end of the batch closes it";

    bool journalWrittenAtClose = false;
    m_fileManager->release();
    // The journal is read in the same poll that first finds the window hidden. Reading it after
    // the wait would also accept an entry written later than the close.
    ASSERT_TRUE(waitFor([&] {
        if (window.isVisible())
            return false;
        const QJsonDocument journal = QJsonDocument::fromJson(readBytes(model.journalFilePath()));
        // One batch makes one entry. If the file is absent or unreadable as JSON, the document is
        // not an array and the result stays false.
        journalWrittenAtClose = journal.isArray() && journal.array().size() == 1;
        return true;
    }));
    EXPECT_TRUE(journalWrittenAtClose);
    EXPECT_FALSE(model.isTrashing());
    EXPECT_FALSE(QFileInfo::exists(app));
    EXPECT_EQ(model.journalEntries().size(), 1u);
}

TEST_F(RootViewTest, AWaitingCloseWaitsAgainForAMoveThatStartsBeforeItHappens)
{
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    // The flag is set by hand and no files are moved, so this test covers just how the window
    // reacts to it.
    model.setIsTrashing(true);
    EXPECT_FALSE(window.close());

    // Cleared and set again within one turn: the close must not slip in between.
    model.setIsTrashing(false);
    // No event is handled between the two calls. A close queued by the first one finds the flag
    // set again when it runs, and has to keep waiting.
    model.setIsTrashing(true);
    settle();
    EXPECT_TRUE(window.isVisible());

    // close() is not called again: the request made at the start is still standing and is carried
    // out now.
    model.setIsTrashing(false);
    ASSERT_TRUE(waitFor([&] { return !window.isVisible(); }));
    EXPECT_FALSE(window.isClosePending());
}

// ---- Appearance ----

struct AppearanceCase {
    const char *name;
    bool desktopDark;
    // The raw value of the variable. Empty means that nothing is forced and the palette decides.
    QByteArray override;
    bool expectDark;
};

// GoogleTest finds this function through the namespace of its argument, so it must stay beside the
// struct. Without it a failing case would be printed as raw bytes.
void PrintTo(const AppearanceCase &c, std::ostream *os)
{
    CaseFields(os, c.name)
        .field("desktopDark", c.desktopDark)
        .field("override", c.override)
        .field("expectDark", c.expectDark);
}

class AppearanceTest : public ::testing::TestWithParam<AppearanceCase> { };

TEST_P(AppearanceTest, TheDesktopPaletteDecidesUnlessTheVariableSaysOtherwise)
{
    const AppearanceCase &c = GetParam();
    // Window and text colours are set as a matching pair, 30 with 235 for dark and 240 with 20 for
    // light, so the result is the same whether the background or its contrast with the text is
    // judged.
    QPalette desktop;
    desktop.setColor(QPalette::Window, c.desktopDark ? QColor(30, 30, 30) : QColor(240, 240, 240));
    desktop.setColor(QPalette::Text, c.desktopDark ? QColor(235, 235, 235) : QColor(20, 20, 20));
    EXPECT_EQ(PellistranderApp::prefersDark(desktop, c.override), c.expectDark);
}

// Each forced case contradicts its desktop, so the result must come from the variable. " DARK\n"
// shows that surrounding white space and letter case do not matter. "sepia" is not a known value,
// so the dark desktop decides and the result is true.
INSTANTIATE_TEST_SUITE_P(Desktop, AppearanceTest,
    ::testing::Values(AppearanceCase { "lightDesktop", false, {}, false },
        AppearanceCase { "darkDesktop", true, {}, true },
        AppearanceCase { "forcedDark", false, "dark", true },
        AppearanceCase { "forcedLight", true, "light", false },
        AppearanceCase { "forcedDarkInCapitals", false, " DARK\n", true },
        AppearanceCase { "unknownValueFollowsDesktop", true, "sepia", true }),
    CaseName());

TEST(AppearanceSetUp, TheThemePaletteIsAppliedAndDecidedAgainWhenTheDesktopThemeChanges)
{
    // Everything the set-up changes for the whole process is put back for the tests that follow.
    const QPalette savedPalette = QApplication::palette();
    const QFont savedFont = QApplication::font();
    const QString savedName = QApplication::applicationName();
    const QString savedDisplayName = QApplication::applicationDisplayName();
    // Set before the application object is made, because the appearance is already decided when
    // its construction ends.
    ModelTesting::ScopedEnv override(PellistranderApp::kAppearanceVariable, QStringLiteral("dark"));
    {
        // A process may have just one QApplication, so the set-up works on the one that is already
        // running.
        auto &application = *qobject_cast<QApplication *>(QCoreApplication::instance());
        PellistranderApp app(application);
        EXPECT_TRUE(app.isDark());
        // Compares the palette in use across the process, since the flag alone would not show that
        // the theme was applied.
        EXPECT_EQ(
            QApplication::palette().color(QPalette::Window), Theme::palette(true).color(QPalette::Window));
        EXPECT_TRUE(Theme::isDark(QApplication::palette()));

        // The offscreen desktop is light: a theme change with the variable gone brings the light variant.
        qunsetenv(PellistranderApp::kAppearanceVariable);
        QWidget window;
        QEvent themeChange(QEvent::ThemeChange);
        // The event goes to a plain widget that has no tie to the set-up object, which therefore
        // has to notice events sent to others. The new decision may come after sendEvent()
        // returns, hence the wait.
        QCoreApplication::sendEvent(&window, &themeChange);
        ASSERT_TRUE(waitFor([&] { return !app.isDark(); }));
        EXPECT_EQ(
            QApplication::palette().color(QPalette::Window), Theme::palette(false).color(QPalette::Window));
    }
    // Restored after the inner block has ended, so nothing done while the set-up object is
    // destroyed can overwrite the saved values.
    TestSupport::ScopedAppearance::apply(savedPalette);
    QApplication::setFont(savedFont);
    QApplication::setApplicationName(savedName);
    QApplication::setApplicationDisplayName(savedDisplayName);
}

TEST(ApplicationSetUp, QtsOwnTextsAreRussianWhileTheApplicationRuns)
{
    const QPalette savedPalette = QApplication::palette();
    const QFont savedFont = QApplication::font();
    const QString savedName = QApplication::applicationName();
    const QString savedDisplayName = QApplication::applicationDisplayName();
    // Without a translator the source text comes back unchanged. This is the baseline that gives
    // the later comparison its meaning.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    // An English machine: Qt's own widgets follow the program's Russian locale all the same.
    const QLocale savedLocale;
    // The default is made English on purpose, so the Russian found below can come only from the
    // set-up and not from the machine's own settings.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    {
        auto &application = *qobject_cast<QApplication *>(QCoreApplication::instance());
        PellistranderApp app(application);
        EXPECT_EQ(QLocale().language(), QLocale::Russian);
        EXPECT_EQ(QLocale().toString(1.5), QStringLiteral("1,5"));
        // Created after the set-up, as a widget takes the default locale when it is made. With the
        // usual two decimals the value reads "2,50", and the check looks for the comma alone.
        QDoubleSpinBox spin;
        spin.setValue(2.5);
        EXPECT_TRUE(spin.text().contains(QLatin1Char(','))) << spin.text().toStdString();
        EXPECT_EQ(QApplication::applicationDisplayName(), QStringLiteral("Тавио"));
        // The application as assistive tools list it.
        QAccessibleInterface *accessibleApp = QAccessible::queryAccessibleInterface(qApp);
        ASSERT_NE(accessibleApp, nullptr);
        EXPECT_EQ(accessibleApp->text(QAccessible::Name), QStringLiteral("Тавио"));
        // The standard buttons of message boxes and dialogs, and the file dialog's own labels.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("Тавио"), QStringLiteral("Текст"),
            QMessageBox::Ok | QMessageBox::Cancel);
        EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), QStringLiteral("Отмена"));
        const QString lookIn = QCoreApplication::translate("QFileDialog", "Look in:");
        // The exact wording belongs to Qt's translation, so it is enough that the text has changed
        // and holds a Cyrillic letter.
        EXPECT_NE(lookIn, QStringLiteral("Look in:"));
        EXPECT_TRUE(lookIn.contains(QRegularExpression(QStringLiteral("[а-яА-Я]")))) << lookIn.toStdString();
    }
    // The translation and the locale go with the set-up, so the tests that follow see Qt's own.
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    // English is what the block found on entry, so this shows that the earlier default was put
    // back, before the test restores the one saved at its own start.
    EXPECT_EQ(QLocale().language(), QLocale::English);
    QLocale::setDefault(savedLocale);
    TestSupport::ScopedAppearance::apply(savedPalette);
    QApplication::setFont(savedFont);
    QApplication::setApplicationName(savedName);
    QApplication::setApplicationDisplayName(savedDisplayName);
}

// ---- Screenshots ----

TEST_F(RootViewTest, MainLayoutScreenshotsInBothAppearances)
{
    completeOnboarding();
    makeApp(QStringLiteral("Редактор"), QStringLiteral("com.example.editor"));
    makeApp(QStringLiteral("Просмотр"), QStringLiteral("com.example.viewer"));
    makeFolder(QStringLiteral("Library/Caches/com.example.editor"));
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    // Waits for the time of the leftovers scan as well as for the end of the app scan, so that the
    // images do not catch a scan in progress.
    ASSERT_TRUE(
        waitFor([&] { return model.residuesScannedAt().has_value() && !model.isScanningInstalled(); }));
    model.setSection(AppSection::applications);
    settle();

    const QString dir = QStringLiteral(TAVIO_TEST_OUTPUT_DIR);
    // Saving an image does not create folders, so the directory has to exist first. mkpath() also
    // succeeds when it is already there.
    QDir().mkpath(dir);
    for (bool dark : { false, true }) {
        TestSupport::ScopedAppearance appearance(dark);
        // Lets the widgets take up the new appearance before they are drawn.
        settle();
        const QImage image = TestSupport::render(&window);
        const QString name = dir
            + (dark ? QStringLiteral("/main-layout-dark.png") : QStringLiteral("/main-layout-light.png"));
        EXPECT_TRUE(image.save(name)) << name.toStdString();
        // The sidebar and the canvas each in their own colour of this appearance.
        EXPECT_TRUE(
            TestSupport::near(TestSupport::pixel(image, QPoint(5, 400)), Theme::sidebar().resolved(dark)));
        // The point lies 10 points in from the bottom right corner of the 1200 × 800 window. A
        // different initial size, or content reaching into that corner, would call for another
        // point.
        EXPECT_TRUE(
            TestSupport::near(TestSupport::pixel(image, QPoint(1190, 790)), Theme::canvas().resolved(dark)));
    }
}

TEST_F(RootViewTest, HeaderTagsEndAtTheCardsRightEdgeWithAndWithoutAScrollBar)
{
    completeOnboarding();
    AppModel &model = makeModel();
    MainWindow &window = makeWindow(model);
    ASSERT_TRUE(
        waitFor([&] { return model.residuesScannedAt().has_value() && !model.isScanningInstalled(); }));

    // At 800 points high the overview scrolls and the other screens do not; at 2000 none scrolls.
    for (const int height : { 800, 2000 }) {
        window.resize(1200, height);
        for (const bool dark : { false, true }) {
            TestSupport::ScopedAppearance appearance(dark);
            for (const AppSection section :
                { AppSection::overview, AppSection::duplicates, AppSection::journal }) {
                model.setSection(section);
                settle();
                // Fetched again in each round, because a section change replaces the screen and an
                // earlier pointer would be left dangling.
                QWidget *content = window.rootView()->content();
                const std::string where = screenClass(content).toStdString() + " " + std::to_string(height)
                    + (dark ? " dark" : " light");
                SCOPED_TRACE(where);
                auto *header = content->findChild<PageHeader *>();
                ASSERT_NE(header, nullptr);
                // The cast gives null if the header's trailing widget is of another kind, and the
                // assertion below stops there.
                auto *tag = qobject_cast<TagView *>(header->trailing());
                ASSERT_NE(tag, nullptr);
                // The right edge of the cards (on the overview, of the last card in the row of three).
                int cardRight = -1;
                for (const Card *card : content->findChildren<Card *>()) {
                    // Hidden cards are left out, and the rightmost of the rest wins. Columns count
                    // from 0, so a card that starts at 900 and is 260 wide ends at 900 + 259 =
                    // 1159. The -1 is left when no card was found.
                    if (card->isVisibleTo(&window))
                        cardRight
                            = std::max(cardRight, card->mapTo(&window, QPoint(card->width() - 1, 0)).x());
                }
                ASSERT_GT(cardRight, 0);

                const QImage image = TestSupport::render(&window);
                // The namespace is cut off the class name, giving names like
                // header-tag-JournalView-800-dark.png. Three screens, two heights and two
                // appearances make twelve images.
                EXPECT_TRUE(image.save(
                    TestSupport::outputPath(QStringLiteral("header-tag-%1-%2-%3.png")
                                                .arg(screenClass(content).section(QStringLiteral("::"), -1))
                                                .arg(height)
                                                .arg(dark ? "dark" : "light"))));
                // Along the tag's middle, the last point that is not canvas is the card's last point.
                const QColor canvas = Theme::canvas().resolved(dark);
                // The ends of the capsule are rounded, so it reaches its full width at half its
                // height.
                const int y = tag->mapTo(&window, QPoint(0, tag->height() / 2)).y();
                int tagRight = -1;
                // Starts to the right of the card's edge, so a tag that sticks out is found too,
                // and walks left to the first point that is not canvas. With the edge at 1159 it
                // looks from 1167 down to 1120. If it finds nothing, -1 remains and the comparison
                // fails.
                for (int x = cardRight + 8; x > cardRight - 40 && tagRight < 0; --x) {
                    if (!TestSupport::near(TestSupport::pixel(image, QPoint(x, y)), canvas, 4))
                        tagRight = x;
                }
                EXPECT_EQ(tagRight, cardRight);
                // And that point is the capsule's own fill, not its antialiased fringe.
                const QColor fill
                    = TestSupport::over(TestSupport::withAlpha(tag->color().resolved(dark), 0.12), canvas);
                // The expected fill is the tag's colour at 12% over the canvas: a channel of 0
                // over a canvas of 250 gives 0.88 × 250 = 220. A fringe point would lie between
                // that and the canvas.
                EXPECT_TRUE(TestSupport::near(TestSupport::pixel(image, QPoint(cardRight, y)), fill, 6))
                    << TestSupport::describe(TestSupport::pixel(image, QPoint(cardRight, y))).toStdString();
            }
        }
    }
}

} // namespace
