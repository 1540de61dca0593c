// The setup screen: its starting step, navigation, leaving, Full Disk Access refreshes, the folder
// access step and the ready step, driven with clicks against a model on a fake home.

#include "AppModelFixture.h"
#include "WidgetTestSupport.h"

#include "Components/NoticeBanner.h"
#include "Components/PlainButton.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Screens/Onboarding/OnboardingAccessStep.h"
#include "Screens/Onboarding/OnboardingBrandPanel.h"
#include "Screens/Onboarding/OnboardingFolderLine.h"
#include "Screens/Onboarding/OnboardingReadyStep.h"
#include "Screens/Onboarding/OnboardingStepIndicator.h"
#include "Screens/Onboarding/OnboardingView.h"
#include "Screens/Onboarding/OnboardingWelcomeStep.h"
#include "Theme/Theme.h"

#include <QAccessible>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

using namespace Pellistrander;
using ModelTesting::waitFor;

namespace {

using TestSupport::outputPath;

// Lets the view's one coalesced refresh of this event-loop turn run.
void settle()
{
    // Only work already queued is run here. Nothing waits for another thread, so tests that depend
    // on a scan or a folder check poll with waitFor or waitUntilIdle as well.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// Returns void because ASSERT_NE needs a function it can leave early. A null widget therefore ends
// this helper with a recorded failure, while the calling test goes on.
void click(QWidget *widget)
{
    ASSERT_NE(widget, nullptr);
    // A real mouse event is sent instead of calling a handler, so a disabled button gets the
    // chance to ignore it. The folder check test relies on this.
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    settle();
}

// Emits the application's own signal by hand. QGuiApplication::applicationState() does not change,
// so a listener can learn the new state only from the signal's argument.
void announceActivation(Qt::ApplicationState state)
{
    emit qGuiApp->applicationStateChanged(state);
    settle();
}

// Builds the rows in a fixed order: downloads, documents, desktop. The ids matter beyond this
// function, because the tests find each line widget as "folderLine_" plus the row's id.
std::vector<FolderAccessRow> rowsWith(
    FolderAccessState downloads, FolderAccessState documents, FolderAccessState desktop)
{
    return { { QStringLiteral("downloads"), QStringLiteral("Загрузки"), QStringLiteral("/h/Downloads"),
                 downloads },
        { QStringLiteral("documents"), QStringLiteral("Документы"), QStringLiteral("/h/Documents"),
            documents },
        { QStringLiteral("desktop"), QStringLiteral("Рабочий стол"), QStringLiteral("/h/Desktop"),
            desktop } };
}

// Adds a controllable Full Disk Access to the model fixture: the permission counts as granted
// while a probe file exists below the test's root folder. Helpers that show the view, find its
// parts by object name and save pictures are kept here too.
class OnboardingViewTest : public ModelTesting::AppModelTest {
protected:
    QString probePath() const { return m_root.path() + QStringLiteral("/privacy.db"); }
    // Changes the disk only. The model keeps its old answer until something makes it probe again,
    // and the tests use that gap to tell whether a probe took place.
    void setFullDiskAccess(bool granted)
    {
        if (granted) {
            // Opening for writing is enough to create the file; it stays empty and closes when the
            // object goes out of scope.
            QFile file(probePath());
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        } else {
            // The result is ignored, so taking access away when the file is already absent is no
            // failure.
            QFile::remove(probePath());
        }
    }

    // With completed set, the view opens on step 1, the access step; otherwise on step 0, the
    // welcome step. The caller gets a reference and does not own the model.
    AppModel &makeOnboardingModel(bool completed = false)
    {
        // Stored before the model is built, so the value is already there when the model comes
        // into being.
        if (completed)
            writeSetting(QStringLiteral("hasCompletedOnboarding"), true);
        AppModelEnvironment env = environment();
        // Must be set before makeModel, since the environment is moved into it.
        env.fullDiskAccessProbePath = probePath();
        return makeModel(std::move(env));
    }

    // The view at the window's ideal size, shown (so it has made its first appearance).
    std::unique_ptr<OnboardingView> showView(AppModel &model, QSize size = QSize(1200, 800))
    {
        // The view works on the caller's model by reference, so the returned pointer should be
        // released while that model still exists.
        auto view = std::make_unique<OnboardingView>(model);
        // Sized before it is shown, so the first layout already has the requested width and
        // height.
        view->resize(size);
        // EXPECT instead of ASSERT, because a function that returns a value cannot use the fatal
        // form.
        EXPECT_TRUE(TestSupport::showAndWait(view.get()));
        settle();
        return view;
    }

    // Searches the whole tree below root, not just direct children. A wrong name or type records a
    // failure that prints the name and returns null; click() checks for null again.
    template <typename T> static T *child(QWidget *root, const char *name)
    {
        T *found = root->findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    static StyledButton *button(QWidget *root, const char *name) { return child<StyledButton>(root, name); }
    static QString labelText(QWidget *root, const char *name)
    {
        return child<ThemedLabel>(root, name)->text();
    }

    // Lets a pending refresh run first, so the picture shows the current state. Only the saving is
    // checked; the picture is not compared with anything.
    static void savePicture(QWidget *view, const QString &name)
    {
        settle();
        EXPECT_TRUE(view->grab().save(outputPath(name)));
    }
};

// Holds the parts of the frame that differ between steps and situations. What follows from the
// step number alone, such as the visible page and the capsule widths, is worked out in
// expectFrame.
struct HeaderExpectation {
    QString stepLabel;
    QString primaryTitle;
    QString primarySymbol;
    bool backShown;
    bool noteShown;
};

// Checks everything around and including the current page in one go. The view must already be on
// screen, because isVisible() is false for any widget whose window is hidden.
void expectFrame(OnboardingView *view, int step, const HeaderExpectation &expected)
{
    SCOPED_TRACE(step);
    EXPECT_EQ(view->step(), step);
    EXPECT_EQ(
        view->findChild<ThemedLabel *>(QStringLiteral("onboardingStepLabel"))->text(), expected.stepLabel);
    auto *primary = view->findChild<StyledButton *>(QStringLiteral("onboardingPrimaryButton"));
    EXPECT_EQ(primary->title(), expected.primaryTitle);
    EXPECT_EQ(primary->symbol(), expected.primarySymbol);
    EXPECT_EQ(view->findChild<StyledButton *>(QStringLiteral("onboardingBackButton"))->isVisible(),
        expected.backShown);
    EXPECT_EQ(view->findChild<ThemedLabel *>(QStringLiteral("onboardingStepNote"))->isVisible(),
        expected.noteShown);
    // The three comparisons together demand that exactly one page is visible, so a page left
    // showing after a step change fails here.
    EXPECT_EQ(view->findChild<OnboardingWelcomeStep *>()->isVisible(), step == 0);
    EXPECT_EQ(view->findChild<OnboardingAccessStep *>()->isVisible(), step == 1);
    EXPECT_EQ(view->findChild<OnboardingReadyStep *>()->isVisible(), step == 2);

    auto *indicator = view->findChild<OnboardingStepIndicator *>();
    EXPECT_EQ(indicator->step(), step);
    // The current capsule is 24 wide and the others 8. On step 1 the widths are 8, 24, 8.
    for (int i = 0; i < OnboardingStepIndicator::kStepCount; ++i)
        EXPECT_EQ(indicator->capsuleRect(i).width(), i == step ? 24 : 8) << "capsule " << i;
}

} // namespace

TEST_F(OnboardingViewTest, FirstStartOpensOnTheWelcomeStep)
{
    AppModel &model = makeOnboardingModel();
    // Built directly instead of through showView, because the state before the first appearance is
    // part of the test.
    OnboardingView view(model);
    // Nothing is chosen before the view comes on screen.
    EXPECT_EQ(view.step(), 0);
    EXPECT_FALSE(view.didSetInitialStep());
    view.resize(1200, 800);
    ASSERT_TRUE(TestSupport::showAndWait(&view));
    settle();

    EXPECT_TRUE(view.didSetInitialStep());
    expectFrame(&view, 0,
        { QStringLiteral("Шаг 1 из 3"), QStringLiteral("Начать настройку"), QStringLiteral("arrow.right"),
            false, true });
    EXPECT_EQ(button(&view, "onboardingLeaveButton")->title(), QStringLiteral("Пропустить настройку"));
    EXPECT_EQ(child<TagView>(&view, "welcomeTag")->text(), QStringLiteral("Первый запуск"));
    EXPECT_EQ(child<TagView>(&view, "welcomeTag")->icon(), QStringLiteral("sparkles"));

    // The current capsule is accent-coloured, the steps ahead neutral.
    auto *indicator = view.findChild<OnboardingStepIndicator *>();
    const QImage image = TestSupport::render(&view);
    // capsuleRect is in the indicator's own coordinates, while the image covers the whole view.
    // The centre has to be mapped to the view before its pixel is read.
    const auto at = [&](int i) {
        return TestSupport::pixel(
            image, indicator->mapTo(&view, indicator->capsuleRect(i).center().toPoint()));
    };
    // The expected colour is the theme colour laid over the canvas, so a translucent theme colour
    // is compared as it looks on screen.
    EXPECT_TRUE(
        TestSupport::near(at(0), TestSupport::over(Theme::accent().light(), Theme::canvas().light())));
    EXPECT_TRUE(
        TestSupport::near(at(1), TestSupport::over(Theme::borderStrong().light(), Theme::canvas().light())))
        << TestSupport::describe(at(1)).toStdString();
    savePicture(&view, QStringLiteral("onboarding-welcome.png"));
}

TEST_F(OnboardingViewTest, SetupAssistantStartsAtTheAccessStepAndGoesBackToWelcome)
{
    // Completed onboarding alone is enough to start on the access step, as other tests here show.
    // The presented flag is set so that the end of the test can prove that going back does not
    // close the assistant.
    AppModel &model = makeOnboardingModel(true);
    model.setIsOnboardingPresented(true);
    auto view = showView(model);

    expectFrame(view.get(), 1,
        { QStringLiteral("Шаг 2 из 3"), QStringLiteral("Продолжить"), QStringLiteral("arrow.right"), true,
            false });
    EXPECT_EQ(button(view.get(), "onboardingLeaveButton")->title(), QStringLiteral("Закрыть"));
    savePicture(view.get(), QStringLiteral("onboarding-assistant-access.png"));

    // Back from the starting step is allowed: the assistant begins on step 1, but step 0 stays
    // reachable and gets its own tag text for a repeated setup.
    click(button(view.get(), "onboardingBackButton"));
    expectFrame(view.get(), 0,
        { QStringLiteral("Шаг 1 из 3"), QStringLiteral("Начать настройку"), QStringLiteral("arrow.right"),
            false, true });
    EXPECT_EQ(child<TagView>(view.get(), "welcomeTag")->text(), QStringLiteral("Настройка доступа"));
    EXPECT_TRUE(model.isOnboardingPresented());
}

TEST_F(OnboardingViewTest, PrimaryAndBackButtonsMoveOneStepAndStoreNothing)
{
    AppModel &model = makeOnboardingModel();
    auto view = showView(model);
    // One button serves all steps and only its title and symbol change, so the pointer stays good
    // across the clicks.
    StyledButton *primary = button(view.get(), "onboardingPrimaryButton");

    click(primary);
    expectFrame(view.get(), 1,
        { QStringLiteral("Шаг 2 из 3"), QStringLiteral("Продолжить"), QStringLiteral("arrow.right"), true,
            false });
    click(primary);
    expectFrame(view.get(), 2,
        { QStringLiteral("Шаг 3 из 3"), QStringLiteral("Проверить Mac"), QStringLiteral("sparkles"), true,
            false });
    // Three accent capsules on the ready step.
    auto *indicator = view->findChild<OnboardingStepIndicator *>();
    const QImage image = TestSupport::render(view.get());
    // Capsules up to and including the current one are accent-coloured. On step 2 that is all
    // three, whereas on step 0 capsule 1 still has the neutral border colour.
    for (int i = 0; i < 3; ++i) {
        const QColor c = TestSupport::pixel(
            image, indicator->mapTo(view.get(), indicator->capsuleRect(i).center().toPoint()));
        EXPECT_TRUE(TestSupport::near(c, TestSupport::over(Theme::accent().light(), Theme::canvas().light())))
            << i << TestSupport::describe(c).toStdString();
    }
    click(button(view.get(), "onboardingBackButton"));
    expectFrame(view.get(), 1,
        { QStringLiteral("Шаг 2 из 3"), QStringLiteral("Продолжить"), QStringLiteral("arrow.right"), true,
            false });

    // Moving between steps is local: onboarding is neither completed nor stored, and no scan starts.
    EXPECT_FALSE(model.hasCompletedOnboarding());
    // Looks at the stored settings as well as the model, since a value could be written without
    // the model's own flag changing, or the other way round.
    EXPECT_FALSE(hasSetting(QStringLiteral("hasCompletedOnboarding")));
    EXPECT_FALSE(model.isScanningInstalled());
    EXPECT_FALSE(model.isCheckingAccess());
}

TEST_F(OnboardingViewTest, LeavingFromAnyStepCompletesOnboardingAndStartsTheFirstScan)
{
    // Puts exactly one application on the fake home, which is what the finished scan must find at
    // the end of each case.
    makeApp(QStringLiteral("Редактор"), QStringLiteral("com.example.editor"));
    // clicksForward is also the step the view must have reached before leaving, as a first start
    // begins on step 0.
    struct Case {
        int clicksForward;
        const char *button;
    };
    // The leave button is tried on each of the three steps. The primary button leaves only from
    // the last one; before that it moves forward.
    const Case cases[] = {
        { 0, "onboardingLeaveButton" },
        { 1, "onboardingLeaveButton" },
        { 2, "onboardingLeaveButton" },
        { 2, "onboardingPrimaryButton" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.clicksForward << " " << c.button);
        // Each pass must look like a first start. With the previous pass's stored completion still
        // there, the view would open on step 1, and the case with 0 clicks would fail its step
        // check.
        QFile::remove(m_settingsPath);
        AppModel &model = makeOnboardingModel();
        model.setIsOnboardingPresented(true);
        // Lives inside the loop body, so the view is gone before the next pass asks for a new
        // model.
        auto view = showView(model);
        for (int i = 0; i < c.clicksForward; ++i)
            click(button(view.get(), "onboardingPrimaryButton"));
        ASSERT_EQ(view->step(), c.clicksForward);

        click(button(view.get(), c.button));
        EXPECT_TRUE(model.hasCompletedOnboarding());
        // Read back from the settings, so completion is shown to be stored and not merely held in
        // memory.
        EXPECT_EQ(readSetting(QStringLiteral("hasCompletedOnboarding")).toBool(), true);
        EXPECT_FALSE(model.isOnboardingPresented());
        // Started: still running, or already finished while the click's events were processed.
        EXPECT_TRUE(model.isScanningInstalled() || model.appsScannedAt().has_value());
        // The scan runs on after the click returns. The application list is compared only when the
        // model is idle, otherwise it could still be empty.
        waitUntilIdle(model);
        EXPECT_EQ(model.apps().size(), 1u);
    }
}

TEST_F(OnboardingViewTest, FinishingWhileTheFirstScanRunsStartsNoSecondOne)
{
    AppModel &model = makeOnboardingModel();
    // Only the flag is set and no scan is really running, so the scan stage stays empty unless
    // finishing starts one. The check near the end depends on that.
    model.setIsScanningInstalled(true); // the first scan, still running
    auto view = showView(model);
    click(button(view.get(), "onboardingPrimaryButton"));
    click(button(view.get(), "onboardingPrimaryButton"));
    // A running scan does not count as a finished one: without a scan time the ready step keeps
    // the wording for the first check.
    EXPECT_EQ(button(view.get(), "onboardingPrimaryButton")->title(), QStringLiteral("Проверить Mac"));
    EXPECT_EQ(labelText(view.get(), "readyTitle"), QStringLiteral("Всё готово к первой проверке"));

    click(button(view.get(), "onboardingPrimaryButton"));
    EXPECT_TRUE(model.hasCompletedOnboarding());
    EXPECT_TRUE(model.installedScanStage().isEmpty()) << "a second scan was started";
    // Puts the hand-set flag back, as no real scan will ever clear it.
    model.setIsScanningInstalled(false);
}

TEST_F(OnboardingViewTest, ReadyStepAfterAScanReturnsToTheApplication)
{
    AppModel &model = makeOnboardingModel(true);
    // The scan time selects the ready step's title and primary button text. With a value they
    // speak of returning to the application, without one of a first check.
    model.setAppsScannedAt(m_now);
    auto view = showView(model);
    // One click is enough, since completed onboarding starts on step 1.
    click(button(view.get(), "onboardingPrimaryButton"));
    expectFrame(view.get(), 2,
        { QStringLiteral("Шаг 3 из 3"), QStringLiteral("Вернуться к приложению"), QStringLiteral("sparkles"),
            true, false });
    EXPECT_EQ(labelText(view.get(), "readyTitle"), QStringLiteral("Настройка завершена"));
    EXPECT_EQ(child<ThemedLabel>(view.get(), "readyDescription")->text(),
        QStringLiteral(
            "Сейчас «Тавио» посмотрит, какие приложения установлены и какие данные в ~/Library с ними "
            "связаны. Это только чтение — ничего не изменится до вашего подтверждения."));

    // The title follows the model while the step is shown.
    model.setAppsScannedAt(std::nullopt);
    settle();
    EXPECT_EQ(labelText(view.get(), "readyTitle"), QStringLiteral("Всё готово к первой проверке"));
    EXPECT_EQ(button(view.get(), "onboardingPrimaryButton")->title(), QStringLiteral("Проверить Mac"));
}

TEST_F(OnboardingViewTest, FullDiskAccessIsProbedOnEveryAppearanceAndActivation)
{
    AppModel &model = makeOnboardingModel();
    ASSERT_FALSE(model.fullDiskAccessGranted());

    // Granted after the model was built and found no access, so only a probe made by the appearing
    // view can turn the answer to true.
    setFullDiskAccess(true);
    auto view = showView(model);
    EXPECT_TRUE(model.fullDiskAccessGranted()) << "first appearance";
    click(button(view.get(), "onboardingPrimaryButton"));
    click(button(view.get(), "onboardingPrimaryButton"));
    EXPECT_EQ(labelText(view.get(), "readyFullDiskAccess"), QStringLiteral("включён"));

    // A later appearance probes again and keeps the step.
    setFullDiskAccess(false);
    // Hiding and showing the same object gives a second appearance. The starting step is chosen on
    // the first one only; choosing again would throw this unfinished setup back from step 2 to 0.
    view->hide();
    view->show();
    settle();
    EXPECT_FALSE(model.fullDiskAccessGranted()) << "later appearance";
    EXPECT_EQ(view->step(), 2);
    EXPECT_EQ(labelText(view.get(), "readyFullDiskAccess"), QStringLiteral("не включён · необязательно"));
    EXPECT_EQ(child<ThemedLabel>(view.get(), "readyFullDiskAccess")->color(), Theme::secondaryLabel());

    // Coming back from System Settings.
    setFullDiskAccess(true);
    // The file exists by now, so a probe at this moment would report true. The answer staying
    // false proves that going inactive does not probe.
    announceActivation(Qt::ApplicationInactive);
    EXPECT_FALSE(model.fullDiskAccessGranted()) << "only activation probes";
    announceActivation(Qt::ApplicationActive);
    EXPECT_TRUE(model.fullDiskAccessGranted()) << "activation";
    EXPECT_EQ(labelText(view.get(), "readyFullDiskAccess"), QStringLiteral("включён"));
    EXPECT_EQ(child<ThemedLabel>(view.get(), "readyFullDiskAccess")->color(), Theme::accent());

    // Off screen, activations are not the view's business.
    setFullDiskAccess(false);
    // The file is gone while the model still says granted. Any probe would turn the answer to
    // false, so a value that remains true means the hidden view did nothing.
    view->hide();
    announceActivation(Qt::ApplicationActive);
    EXPECT_TRUE(model.fullDiskAccessGranted());
    // Repeats the check with the view destroyed: a later activation must neither reach the old
    // object nor alter the model.
    view.reset();
    announceActivation(Qt::ApplicationActive);
    EXPECT_TRUE(model.fullDiskAccessGranted());
}

TEST_F(OnboardingViewTest, FolderLinesAndBadgeFollowTheRowStates)
{
    using S = FolderAccessState;
    // checked decides whether the model has a check time, independently of the rows. The last two
    // fields belong to the ready step, the others to the access step.
    struct Case {
        const char *name;
        std::vector<FolderAccessRow> rows;
        bool checked;
        QString badge;
        AdaptiveColor badgeColor;
        std::optional<QString> badgeIcon;
        bool notice;
        QString buttonTitle;
        QString readyCount;
        bool readyAllGranted;
    };
    const QString checkFirst = QStringLiteral("Разрешить доступ к папкам");
    const QString checkAgain = QStringLiteral("Проверить снова");
    // The badge is decided in this order: at least one row and all granted, then any refusal, then
    // never checked, and last a count. Two granted and one missing after a check match none of the
    // first three, giving "2 из 3" in amber. An empty list is not a full grant for the badge, but
    // the ready step does treat "0 из 0" as complete. The button title depends on the check time
    // alone.
    const std::vector<Case> cases = {
        { "nothing checked", rowsWith(S::unknown, S::unknown, S::unknown), false,
            QStringLiteral("Не проверяли"), Theme::blue(), QStringLiteral("questionmark"), false, checkFirst,
            QStringLiteral("0 из 3"), false },
        { "all granted", rowsWith(S::granted, S::granted, S::granted), true, QStringLiteral("Доступ есть"),
            Theme::accent(), QStringLiteral("checkmark"), false, checkAgain, QStringLiteral("3 из 3"), true },
        { "desktop refused", rowsWith(S::granted, S::granted, S::denied), true, QStringLiteral("Есть отказ"),
            Theme::danger(), QStringLiteral("xmark"), true, checkAgain, QStringLiteral("2 из 3"), false },
        { "desktop missing", rowsWith(S::granted, S::granted, S::missing), true, QStringLiteral("2 из 3"),
            Theme::amber(), std::nullopt, false, checkAgain, QStringLiteral("2 из 3"), false },
        // A refusal outranks "never checked"; a complete grant outranks everything.
        { "refusal before any check", rowsWith(S::unknown, S::denied, S::unknown), false,
            QStringLiteral("Есть отказ"), Theme::danger(), QStringLiteral("xmark"), true, checkFirst,
            QStringLiteral("0 из 3"), false },
        { "granted before any check", rowsWith(S::granted, S::granted, S::granted), false,
            QStringLiteral("Доступ есть"), Theme::accent(), QStringLiteral("checkmark"), false, checkFirst,
            QStringLiteral("3 из 3"), true },
        { "no rows, never checked", {}, false, QStringLiteral("Не проверяли"), Theme::blue(),
            QStringLiteral("questionmark"), false, checkFirst, QStringLiteral("0 из 0"), true },
        { "no rows, checked", {}, true, QStringLiteral("0 из 0"), Theme::amber(), std::nullopt, false,
            checkAgain, QStringLiteral("0 из 0"), true },
    };

    AppModel &model = makeOnboardingModel(true);
    // All cases share this one view, so each also tests the change from the case before it. Going
    // from three rows to none needs the old lines to be really removed.
    auto view = showView(model);
    ASSERT_EQ(view->step(), 1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setFolderAccessRows(c.rows);
        // m_now serves as the check time; only its presence matters to the expectations here.
        model.setFolderAccessCheckedAt(c.checked ? std::optional<QDateTime>(m_now) : std::nullopt);
        settle();

        auto *badge = child<TagView>(view.get(), "folderAccessBadge");
        EXPECT_EQ(badge->text(), c.badge);
        EXPECT_EQ(badge->color(), c.badgeColor);
        EXPECT_EQ(badge->icon(), c.badgeIcon);
        EXPECT_EQ(child<NoticeBanner>(view.get(), "folderAccessDeniedNotice")->isVisible(), c.notice);
        EXPECT_EQ(button(view.get(), "folderAccessButton")->title(), c.buttonTitle);

        // One line per row, in the model's order, with that row's state only.
        const auto lines = view->findChildren<OnboardingFolderLine *>();
        // Counts every line below the view, hidden ones included, so a leftover from an earlier
        // case is noticed. The fatal form stops before single lines are compared.
        ASSERT_EQ(lines.size(), qsizetype(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i) {
            auto *line
                = view->findChild<OnboardingFolderLine *>(QStringLiteral("folderLine_") + c.rows[i].id);
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->title(), c.rows[i].title);
            EXPECT_EQ(line->state(), c.rows[i].state);
            EXPECT_EQ(line->y() > 0, true);
            // A lower line has the larger y. Comparing neighbours proves the order on screen,
            // which finding lines by id would not show.
            if (i > 0) {
                auto *previous = view->findChild<OnboardingFolderLine *>(
                    QStringLiteral("folderLine_") + c.rows[i - 1].id);
                EXPECT_GT(line->y(), previous->y());
            }
        }
        if (QLatin1String(c.name) == QLatin1String("desktop refused"))
            savePicture(view.get(), QStringLiteral("onboarding-access-refused.png"));
        if (QLatin1String(c.name) == QLatin1String("nothing checked"))
            savePicture(view.get(), QStringLiteral("onboarding-access-unchecked.png"));
    }

    // The ready step reads the same rows.
    click(button(view.get(), "onboardingPrimaryButton"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The check time is left as the last case of the first loop set it. The ready step's
        // expectations come from the rows alone, so "granted before any check" and "all granted"
        // must look the same here.
        model.setFolderAccessRows(c.rows);
        settle();
        auto *count = child<ThemedLabel>(view.get(), "readyFolderCount");
        EXPECT_EQ(count->text(), c.readyCount);
        // There are only two colours: a refusal, a missing folder and an unchecked one all give
        // amber, unlike the badge with its separate colour for refusals.
        EXPECT_EQ(count->color(), c.readyAllGranted ? Theme::accent() : Theme::amber());
        auto *notice = child<NoticeBanner>(view.get(), "readyNotice");
        EXPECT_EQ(notice->tone(), c.readyAllGranted ? NoticeTone::success : NoticeTone::info);
        // Compares only the opening words, which are enough to tell the two texts apart.
        EXPECT_TRUE(
            notice->text().startsWith(c.readyAllGranted ? QStringLiteral("Доступы выданы.")
                                                        : QStringLiteral("Можно продолжить и без доступов")));
        if (QLatin1String(c.name) == QLatin1String("nothing checked"))
            savePicture(view.get(), QStringLiteral("onboarding-ready-unchecked.png"));
        if (QLatin1String(c.name) == QLatin1String("all granted"))
            savePicture(view.get(), QStringLiteral("onboarding-ready-granted.png"));
    }
}

TEST_F(OnboardingViewTest, FolderLineShowsEachStateInItsColour)
{
    // The unknown and missing states share a colour, so the symbol and the text are what tells
    // them apart.
    struct Case {
        FolderAccessState state;
        QString symbol;
        QString text;
        AdaptiveColor color;
    };
    const Case cases[] = {
        { FolderAccessState::unknown, QStringLiteral("circle"), QStringLiteral("ещё не проверяли"),
            Theme::secondaryLabel() },
        { FolderAccessState::granted, QStringLiteral("checkmark.circle.fill"), QStringLiteral("доступ есть"),
            Theme::accent() },
        { FolderAccessState::denied, QStringLiteral("xmark.octagon.fill"), QStringLiteral("нет доступа"),
            Theme::danger() },
        { FolderAccessState::missing, QStringLiteral("minus.circle"), QStringLiteral("папка не найдена"),
            Theme::secondaryLabel() },
    };
    // Built in each state, and changed into it from another state.
    for (const Case &c : cases) {
        for (const bool changed : { false, true }) {
            SCOPED_TRACE(c.text.toStdString() + (changed ? " (changed)" : ""));
            // Picks a starting state that differs from the wanted one: denied when the target is
            // granted, and granted for the other three.
            const FolderAccessState other = c.state == FolderAccessState::granted
                ? FolderAccessState::denied
                : FolderAccessState::granted;
            OnboardingFolderLine line(QStringLiteral("Загрузки"), changed ? other : c.state);
            // When changed is false this repeats the state given to the constructor, so the case
            // also shows that setting the same state again leaves the line correct.
            line.setState(c.state);
            EXPECT_EQ(line.stateSymbol(), c.symbol);
            EXPECT_EQ(line.stateText(), c.text);
            EXPECT_EQ(line.findChild<ThemedLabel *>(QStringLiteral("folderStateText"))->color(), c.color);
        }
    }
}

TEST_F(OnboardingViewTest, FolderCheckDisablesItsButtonsUntilItEnds)
{
    // The three folders are prepared for three different outcomes in one check: Downloads can be
    // listed, Documents is refused and Desktop does not exist.
    makeFolder(QStringLiteral("Downloads"));
    makeFolder(QStringLiteral("Documents"));
    // No Desktop folder: missing.
    m_fileManager->denyListing(homePath(QStringLiteral("Documents")));
    // Keeps the check stopped at Downloads until release() is called. Without the hold it could
    // end before the waiting state is examined.
    m_fileManager->hold(homePath(QStringLiteral("Downloads")));

    AppModel &model = makeOnboardingModel(true);
    auto view = showView(model);
    ASSERT_EQ(view->step(), 1);
    StyledButton *folderButton = button(view.get(), "folderAccessButton");
    StyledButton *primary = button(view.get(), "onboardingPrimaryButton");
    EXPECT_FALSE(child<QWidget>(view.get(), "folderAccessWaiting")->isVisible());
    EXPECT_FALSE(child<QWidget>(view.get(), "folderAccessSpinner")->isVisible());

    click(folderButton);
    ASSERT_TRUE(model.isCheckingAccess());
    // The model reports a running check straight after the click, but the listing is reached
    // later, so the hold has to be polled for.
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));
    settle();

    EXPECT_EQ(folderButton->title(), QStringLiteral("Проверяю…"));
    EXPECT_FALSE(folderButton->isEnabled());
    // The two disabled buttons fade differently: the folder button to 0.55 and the primary button
    // to 0.45.
    EXPECT_DOUBLE_EQ(folderButton->opacity(), 0.55);
    EXPECT_TRUE(child<QWidget>(view.get(), "folderAccessWaiting")->isVisible());
    EXPECT_TRUE(child<QWidget>(view.get(), "folderAccessSpinner")->isVisible());
    EXPECT_EQ(labelText(view.get(), "folderAccessWaiting"), QStringLiteral("Ответьте на запросы macOS…"));
    EXPECT_FALSE(primary->isEnabled());
    EXPECT_DOUBLE_EQ(primary->opacity(), 0.45);
    // Only the folder button and the primary button wait for the check. The user can still go
    // back, leave, or deal with Full Disk Access meanwhile.
    for (const char *name : { "onboardingBackButton", "onboardingLeaveButton", "openFullDiskAccessButton",
             "refreshFullDiskAccessButton" }) {
        EXPECT_TRUE(button(view.get(), name)->isEnabled()) << name;
        EXPECT_DOUBLE_EQ(button(view.get(), name)->opacity(), 1.0) << name;
    }
    savePicture(view.get(), QStringLiteral("onboarding-access-checking.png"));

    // Neither disabled button reacts.
    click(primary);
    EXPECT_EQ(view->step(), 1);
    click(folderButton);
    EXPECT_TRUE(model.isCheckingAccess());

    // "Назад" leaves the step without stopping the check; the primary button only waits on the access step.
    click(button(view.get(), "onboardingBackButton"));
    EXPECT_EQ(view->step(), 0);
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_DOUBLE_EQ(primary->opacity(), 1.0);
    // Returns to the access step while the listing is still held, so the primary button has to be
    // disabled on arrival and not just when a check begins.
    click(primary);
    EXPECT_FALSE(primary->isEnabled());

    // Everything about the waiting state has to be checked before this call, because the check can
    // run to its end from here.
    m_fileManager->release();
    ASSERT_TRUE(waitFor([&] { return !model.isCheckingAccess(); }));
    // The model's flag can change before the view has refreshed, so the widgets are read only
    // after another turn of the event loop.
    settle();
    EXPECT_TRUE(primary->isEnabled());
    EXPECT_DOUBLE_EQ(primary->opacity(), 1.0);
    EXPECT_TRUE(folderButton->isEnabled());
    EXPECT_DOUBLE_EQ(folderButton->opacity(), 1.0);
    EXPECT_EQ(folderButton->title(), QStringLiteral("Проверить снова"));
    EXPECT_FALSE(child<QWidget>(view.get(), "folderAccessWaiting")->isVisible());

    const auto line = [&](const char *id) {
        return view->findChild<OnboardingFolderLine *>(QStringLiteral("folderLine_") + QLatin1String(id));
    };
    EXPECT_EQ(line("downloads")->stateText(), QStringLiteral("доступ есть"));
    EXPECT_EQ(line("documents")->stateText(), QStringLiteral("нет доступа"));
    EXPECT_EQ(line("desktop")->stateText(), QStringLiteral("папка не найдена"));
    EXPECT_EQ(child<TagView>(view.get(), "folderAccessBadge")->text(), QStringLiteral("Есть отказ"));

    // The refusal notice leads to the files-and-folders pane; nothing opens here, so the model says so.
    auto *notice = child<NoticeBanner>(view.get(), "folderAccessDeniedNotice");
    ASSERT_TRUE(notice->isVisible());
    ASSERT_NE(notice->actionButton(), nullptr);
    EXPECT_EQ(notice->actionButton()->title(), QStringLiteral("Открыть настройки"));
    click(notice->actionButton());
    // The model may try more than one address, so the list is checked for being non-empty and each
    // entry for naming the right pane, without fixing their number.
    ASSERT_FALSE(m_opener->opened.isEmpty());
    for (const QString &url : m_opener->opened)
        EXPECT_TRUE(url.endsWith(QStringLiteral("?Privacy_FilesAndFolders"))) << url.toStdString();
    ASSERT_TRUE(model.alert().has_value());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Не удалось открыть настройки"));
}

TEST_F(OnboardingViewTest, FullDiskAccessCardOpensItsPaneAndProbesAgain)
{
    AppModel &model = makeOnboardingModel(true);
    // The rows are set with no check time. Finding both unchanged at the end shows that neither
    // button on the Full Disk Access card started a folder check.
    model.setFolderAccessRows(
        rowsWith(FolderAccessState::granted, FolderAccessState::denied, FolderAccessState::missing));
    auto view = showView(model);
    auto *badge = child<TagView>(view.get(), "fullDiskAccessBadge");
    EXPECT_EQ(badge->text(), QStringLiteral("Не включён"));
    EXPECT_EQ(badge->color(), Theme::amber());
    EXPECT_EQ(badge->icon(), std::nullopt);

    // Makes the first attempt to open an address succeed. That is why exactly one address is
    // expected below and no alert, in contrast to the refusal notice in the folder check test.
    m_opener->results = { true };
    click(button(view.get(), "openFullDiskAccessButton"));
    EXPECT_EQ(m_opener->opened,
        QStringList { QStringLiteral("x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?"
                                     "Privacy_AllFiles") });
    EXPECT_FALSE(model.alert().has_value());

    // Creating the file alone changes nothing in the model; the click on the refresh button that
    // follows is what brings in the new answer.
    setFullDiskAccess(true);
    click(button(view.get(), "refreshFullDiskAccessButton"));
    EXPECT_TRUE(model.fullDiskAccessGranted());
    // The badge found at the start is updated in place, so the same pointer now shows the new
    // text, colour and symbol.
    EXPECT_EQ(badge->text(), QStringLiteral("Включён"));
    EXPECT_EQ(badge->color(), Theme::accent());
    EXPECT_EQ(badge->icon(), QStringLiteral("checkmark"));
    // The folder lines are checked only on request.
    EXPECT_EQ(model.folderAccessRows(),
        rowsWith(FolderAccessState::granted, FolderAccessState::denied, FolderAccessState::missing));
    EXPECT_FALSE(model.folderAccessCheckedAt().has_value());
    EXPECT_FALSE(model.isCheckingAccess());
}

TEST_F(OnboardingViewTest, PanelsKeepTheirWidthsAndTheStepColumnIsCentred)
{
    AppModel &model = makeOnboardingModel(true); // the access step: tall enough to scroll
    struct Case {
        int windowWidth;
        int rightWidth;
        int columnWidth;
    };
    // The brand panel takes 360 and the right panel the rest. The column is the right panel less
    // 64 for its margins, but at most 760. So 1080 gives 720 and 656, 1184 gives 824 and just
    // reaches 760, and 1500 gives 1140 with the column still at 760.
    const Case cases[] = { { 1080, 720, 656 }, { 1184, 824, 760 }, { 1500, 1140, 760 } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.windowWidth);
        // A new view for each width, so every case tests a first layout and not a resize.
        auto view = showView(model, QSize(c.windowWidth, 720));
        auto *brand = view->findChild<OnboardingBrandPanel *>();
        auto *right = child<QWidget>(view.get(), "onboardingRightPanel");
        auto *column = child<QWidget>(view.get(), "onboardingStepColumn");
        EXPECT_EQ(brand->geometry(), QRect(0, 0, 360, 720));
        EXPECT_EQ(right->geometry(), QRect(360, 0, c.rightWidth, 720));
        EXPECT_EQ(column->width(), c.columnWidth);
        const int left = column->mapTo(right, QPoint(0, 0)).x();
        // Space beyond the two margins of 32 is split evenly. At 1500 that is 32 + (1140 - 64 -
        // 760) / 2 = 190; at the two smaller widths nothing is left over and the column starts at
        // 32.
        EXPECT_EQ(left, 32 + (c.rightWidth - 64 - c.columnWidth) / 2);
        // Every wrapping text gets the height its lines need.
        for (ThemedLabel *label : column->findChildren<ThemedLabel *>()) {
            // Hidden labels are skipped, since the layout need not have given them a proper size.
            // Labels whose height does not depend on their width have no wrapped lines to cut off.
            if (label->isVisible() && label->hasHeightForWidth()) {
                EXPECT_GE(label->height(), label->heightForWidth(label->width()))
                    << label->text().toStdString();
            }
        }
        auto *scroll = child<QScrollArea>(view.get(), "onboardingScroll");
        EXPECT_GT(scroll->verticalScrollBar()->maximum(), 0) << "the access step scrolls at 720 points";
        if (c.windowWidth == 1080)
            savePicture(view.get(), QStringLiteral("onboarding-access-minimum-width.png"));
    }
}

TEST_F(OnboardingViewTest, DarkAppearance)
{
    // Declared first and so destroyed last, which keeps the dark appearance in force for the whole
    // life of the view.
    TestSupport::ScopedAppearance dark(true);
    AppModel &model = makeOnboardingModel();
    // Two grants and one refusal, with a check time, bring the refusal notice and its badge into
    // the dark picture of the access step.
    model.setFolderAccessRows(
        rowsWith(FolderAccessState::granted, FolderAccessState::granted, FolderAccessState::denied));
    model.setFolderAccessCheckedAt(m_now);
    auto view = showView(model);
    savePicture(view.get(), QStringLiteral("onboarding-welcome-dark.png"));
    click(button(view.get(), "onboardingPrimaryButton"));
    savePicture(view.get(), QStringLiteral("onboarding-access-dark.png"));
    const QImage image = TestSupport::render(view.get());
    // The point lies 3 pixels inside the bottom right corner, (1197, 797) at the default size,
    // where the bare canvas shows. A light background left behind would fail here.
    EXPECT_TRUE(TestSupport::near(
        TestSupport::pixel(image, QPoint(view->width() - 3, view->height() - 3)), Theme::canvas().dark()));
}

// Needs no model or fixture: the step is built alone, fed by setValues, and its buttons are not
// clicked, so empty actions are sufficient.
TEST(OnboardingAccessStepNames, TheTwoCheckAgainButtonsSayWhatEachChecks)
{
    OnboardingAccessStep step(OnboardingAccessStep::Actions {});
    OnboardingAccessStep::Values values;
    // Only the presence of a check time matters; it changes the folder button's title to the one
    // the other button already has.
    values.folderAccessCheckedAt = QDateTime::currentDateTimeUtc();
    step.setValues(values);
    auto *folders = step.findChild<StyledButton *>(QStringLiteral("folderAccessButton"));
    auto *fullDisk = step.findChild<StyledButton *>(QStringLiteral("refreshFullDiskAccessButton"));
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(fullDisk, nullptr);
    // The visible titles are the same; a screen reader hears two different names.
    EXPECT_EQ(folders->title(), QStringLiteral("Проверить снова"));
    EXPECT_EQ(fullDisk->title(), QStringLiteral("Проверить снова"));
    // Asks the accessibility interface, as a screen reader would. This yields the name in effect,
    // whether it was set explicitly or comes from the title.
    auto nameOf = [](QWidget *widget) {
        return QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name);
    };
    EXPECT_EQ(nameOf(folders), QStringLiteral("Проверить снова доступ к папкам"));
    EXPECT_EQ(nameOf(fullDisk), QStringLiteral("Проверить снова полный доступ к диску"));

    // Before the first check the folder button's title is a name of its own.
    step.setValues(OnboardingAccessStep::Values());
    EXPECT_EQ(nameOf(folders), QStringLiteral("Разрешить доступ к папкам"));
}
