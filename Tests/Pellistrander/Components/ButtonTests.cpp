/*
 * Drives the button controls with synthetic mouse and key events, counts the calls of their
 * actions and compares rendered pixels with theme colours. OnCanvas shows a single control on a
 * canvas, and its at() renders that canvas and reads one pixel. Expected colours are worked out by
 * laying a translucent theme colour over the canvas colour, so the tests that compare colours fix
 * the light or dark appearance first. Counters captured by reference are declared before the
 * control, so that they outlive it.
 */
#include "Components/ButtonStyle.h"
#include "Components/CheckButton.h"
#include "Components/PlainButton.h"
#include "Components/StyledButton.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"
#include "WidgetTestSupport.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

#include <cmath>

using namespace Pellistrander;
using TestSupport::near;
using TestSupport::over;
using TestSupport::pixel;
using TestSupport::withAlpha;

namespace {

// A button (or any control) alone on the canvas, shown, so it can be clicked and rendered.
template <typename Control> struct OnCanvas {
    TestSupport::Canvas canvas;
    // Not owned here: adding it to the layout makes it a child of the canvas, which deletes it.
    Control *control;

    explicit OnCanvas(Control *c)
        : control(c)
    {
        auto *layout = new QHBoxLayout(&canvas);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->addWidget(c);
        // The stretch takes up the spare width, so the control keeps the width it asks for and
        // does not grow towards 400.
        layout->addStretch(1);
        // The 20 is the top and bottom margin of 10 each, which leaves the control exactly its own
        // height.
        canvas.resize(400, c->sizeHint().height() + 20);
        TestSupport::showAndWait(&canvas);
    }
    // Renders the whole canvas afresh on each call, so a translucent control is seen against its
    // real background and a change shows up at once. The point is given in the control's own
    // coordinates.
    QColor at(QPoint local) { return pixel(TestSupport::render(&canvas), control->mapTo(&canvas, local)); }
};

// Four separate activations, so an enabled control that calls its action once for each ends at 4,
// and a disabled one stays where it was.
void pressSpaceReturnEnter(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton);
    QTest::keyClick(w, Qt::Key_Space);
    QTest::keyClick(w, Qt::Key_Return);
    QTest::keyClick(w, Qt::Key_Enter);
}

} // namespace

TEST(StyledButton, ClickSpaceReturnAndEnterEachCallTheActionOnce)
{
    for (ButtonStyle style :
        { ButtonStyle::primary, ButtonStyle::secondary, ButtonStyle::soft, ButtonStyle::ghost }) {
        int calls = 0;
        OnCanvas<StyledButton> on(new StyledButton(style, QStringLiteral("Готово"), [&calls] { ++calls; }));
        pressSpaceReturnEnter(on.control);
        EXPECT_EQ(calls, 4) << int(style);
        EXPECT_TRUE(on.control->focusPolicy() & Qt::TabFocus);
    }
}

TEST(StyledButton, ADisabledButtonIgnoresClicksAndKeysButKeepsItsLook)
{
    int calls = 0;
    OnCanvas<StyledButton> on(
        new StyledButton(ButtonStyle::primary, QStringLiteral("Готово"), [&calls] { ++calls; }));
    // The reference picture has to be taken while the button is still enabled.
    const QImage enabled = TestSupport::render(on.control);
    on.control->setEnabled(false);
    pressSpaceReturnEnter(on.control);
    // Calling click() sends no mouse or key event, so it is tried separately: a disabled button
    // must refuse this way in as well.
    on.control->click();
    EXPECT_EQ(calls, 0);
    // The style itself never dims; the screen does (setOpacity).
    EXPECT_EQ(TestSupport::render(on.control), enabled);
    on.control->setOpacity(0.45);
    EXPECT_NE(TestSupport::render(on.control), enabled);
}

TEST(StyledButton, IsAsLargeAsItsPaddedLabel)
{
    struct Case {
        ButtonStyle style;
        qreal points;
        QFont::Weight weight;
        // Padding on one side, which is why the expected sizes add it twice.
        qreal padH, padV;
    };
    const Case cases[] = {
        { ButtonStyle::primary, 13, QFont::DemiBold, 16, 9 },
        { ButtonStyle::secondary, 13, QFont::DemiBold, 15, 9 },
        { ButtonStyle::soft, 13, QFont::DemiBold, 13, 8 },
        { ButtonStyle::ghost, 12.5, QFont::Medium, 10, 7 },
    };
    const QString title = QStringLiteral("Переместить в Корзину");
    for (const Case &c : cases) {
        const QFontMetricsF fm(Typography::font(c.points, c.weight));
        StyledButton plain(c.style, title);
        // Rounded up so that a fraction of a point never cuts the label: an advance of 150.2 in
        // the primary style gives 150.2 + 32 = 182.2, so 183.
        EXPECT_EQ(plain.sizeHint().width(), int(std::ceil(fm.horizontalAdvance(title) + 2 * c.padH)))
            << int(c.style);
        EXPECT_EQ(plain.sizeHint().height(), int(std::ceil(fm.height() + 2 * c.padV))) << int(c.style);
        // A symbol adds its box and a small gap before the title.
        StyledButton withSymbol(c.style, QStringLiteral("arrow.down.to.line"), title, {});
        // Strictly greater than the title plus the symbol box, so a gap has to exist while its
        // exact size stays open.
        EXPECT_GT(withSymbol.sizeHint().width(), plain.sizeHint().width() + SymbolCatalog::boxSize(c.points));
    }
}

TEST(StyledButton, PressingGlidesToThePressedLookAndBack)
{
    TestSupport::ScopedAppearance light(false);
    auto *wide = new StyledButton(ButtonStyle::primary, QStringLiteral("Готово"), [] {});
    wide->setFixedWidth(300); // wide enough for 98.5 % to free a few columns at each side
    OnCanvas<StyledButton> on(wide);
    StyledButton *button = on.control;
    const QColor canvas = Theme::canvas().light();
    // Column 6 lies in the fill both at rest and pressed. At 98.5 % a width of 300 becomes 295.5,
    // which frees 2.25 at each side, so column 1 is uncovered and column 6 is not.
    const QPoint fillPoint(6, button->height() / 2);
    EXPECT_TRUE(near(on.at(fillPoint), Theme::accentStrong().light()));

    // Only a press, with no release, so the pressed look holds while it is measured.
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    // The look changes over time. A pixel read before the amount reaches exactly 1.0 would show a
    // blend from the middle of the glide.
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->pressAmount() == 1.0; }, 2000));
    const QColor pressed = on.at(fillPoint);
    EXPECT_TRUE(near(pressed, over(withAlpha(Theme::accentStrong().light(), 0.82), canvas)))
        << TestSupport::describe(pressed).toStdString();
    // Shrunk to 98.5 % about the centre: the outermost column now shows the canvas.
    EXPECT_TRUE(near(on.at(QPoint(1, button->height() / 2)), canvas));

    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->pressAmount() == 0.0; }, 2000));
    EXPECT_TRUE(near(on.at(fillPoint), Theme::accentStrong().light()));
}

TEST(StyledButton, AGhostButtonShowsTheBorderColourOnlyWhilePressed)
{
    TestSupport::ScopedAppearance dark(true);
    OnCanvas<StyledButton> on(new StyledButton(ButtonStyle::ghost, QStringLiteral("Остановить"), [] {}));
    StyledButton *button = on.control;
    const QColor canvas = Theme::canvas().dark();
    // The ghost style pads its label by 10 on each side, so column 3 holds no part of a letter.
    const QPoint inside(3, button->height() / 2);
    EXPECT_TRUE(near(on.at(inside), canvas));
    QTest::mousePress(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_TRUE(QTest::qWaitFor([&] { return button->pressAmount() == 1.0; }, 2000));
    // The dark border colour is blended over the canvas before comparing, as it may be
    // translucent.
    EXPECT_TRUE(near(on.at(inside), over(Theme::border().dark(), canvas)));
    QTest::mouseRelease(button, Qt::LeftButton, {}, button->rect().center());
}

TEST(StyledButton, TheActionMayDeleteItsButton)
{
    // Built without an action, since the action needs the pointer to the button. It also has no
    // canvas or other parent, because its own action is to delete it.
    auto *button = new StyledButton(ButtonStyle::secondary, QStringLiteral("Отмена"), {});
    QPointer<StyledButton> guard(button);
    int calls = 0;
    // The delete runs while the button is still handling the mouse click, so nothing the button
    // does after calling its action may touch its own members.
    button->setAction([&calls, button] {
        ++calls;
        delete button;
    });
    button->show();
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
    // QPointer turns null when its object is destroyed, so this can be asked without touching the
    // dead button.
    EXPECT_TRUE(guard.isNull());
}

TEST(PlainButton, CallsItsActionOnceAndNotWhileDisabled)
{
    int calls = 0;
    OnCanvas<PlainButton> on(new PlainButton(
        QString(), QStringLiteral("Показать"), 12, QFont::DemiBold, Theme::amber(), [&calls] { ++calls; }));
    pressSpaceReturnEnter(on.control);
    EXPECT_EQ(calls, 4);
    on.control->setEnabled(false);
    // The same four activations again: the counter must stay at 4, not reach 8.
    pressSpaceReturnEnter(on.control);
    EXPECT_EQ(calls, 4);
}

TEST(CheckButton, IsANineteenPointSquareClickableEverywhere)
{
    int calls = 0;
    OnCanvas<CheckButton> on(new CheckButton(SelectionState::off, false, [&calls] { ++calls; }));
    CheckButton *box = on.control;
    EXPECT_EQ(box->size(), QSize(19, 19));
    // The transparent inside of an empty box takes clicks as well as its corners.
    for (QPoint at : { QPoint(0, 0), QPoint(18, 18), QPoint(9, 9), QPoint(18, 0) }) {
        // Compared with the count just before each click, so a dead spot is reported with its own
        // coordinates. Index 18 is the last row or column of 19.
        const int before = calls;
        QTest::mouseClick(box, Qt::LeftButton, {}, at);
        EXPECT_EQ(calls, before + 1) << at.x() << "," << at.y();
    }
    // It does not tick itself: only its caller changes the state.
    EXPECT_EQ(box->state(), SelectionState::off);
    // Four clicks and these two keys make the 6 expected below.
    QTest::keyClick(box, Qt::Key_Space);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(calls, 6);
}

TEST(CheckButton, WithoutADisabledFlagItIsEnabled)
{
    int calls = 0;
    OnCanvas<CheckButton> on(new CheckButton(SelectionState::mixed, [&calls] { ++calls; }));
    EXPECT_FALSE(on.control->isDisabled());
    EXPECT_EQ(on.control->state(), SelectionState::mixed);
    QTest::mouseClick(on.control, Qt::LeftButton);
    EXPECT_EQ(calls, 1);
}

TEST(CheckButton, ADisabledBoxIsInertAndDimmed)
{
    TestSupport::ScopedAppearance light(false);
    int calls = 0;
    OnCanvas<CheckButton> on(new CheckButton(SelectionState::on, true, [&calls] { ++calls; }));
    QTest::mouseClick(on.control, Qt::LeftButton);
    QTest::keyClick(on.control, Qt::Key_Space);
    QTest::keyClick(on.control, Qt::Key_Return);
    on.control->click();
    EXPECT_EQ(calls, 0);
    // This point is expected to show plain fill, clear of the tick, so the opacity can be read
    // straight from its colour.
    const QColor dimmed = on.at(QPoint(3, 9));
    EXPECT_TRUE(near(dimmed, over(withAlpha(Theme::accent().light(), 0.38), Theme::canvas().light())))
        << TestSupport::describe(dimmed).toStdString();
    // No waiting here: the very next rendering must already show the full colour, so the dimming
    // may not be animated.
    on.control->setDisabled(false);
    EXPECT_TRUE(near(on.at(QPoint(3, 9)), Theme::accent().light()));
}

TEST(CheckButton, ShowsNothingACheckMarkOrAMinus)
{
    TestSupport::ScopedAppearance light(false);
    // Counts pixels close to white. The tolerance decides how far a softened edge may be from pure
    // white and still count as part of the mark.
    auto whitePixels = [](const QImage &image, int tolerance) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                count += near(QColor::fromRgba(image.pixel(x, y)), Qt::white, tolerance) ? 1 : 0;
        return count;
    };
    OnCanvas<CheckButton> on(new CheckButton(SelectionState::off, false, {}));
    const QImage off = TestSupport::render(on.control);
    EXPECT_EQ(whitePixels(off, 6), 0); // the canvas is a warm off-white, not white
    EXPECT_TRUE(near(pixel(off, QPoint(9, 9)), Theme::canvas().light()));
    EXPECT_TRUE(
        near(pixel(off, QPoint(0, 9)), over(Theme::borderStrong().light(), Theme::canvas().light()), 12));

    on.control->setState(SelectionState::on);
    const QImage ticked = TestSupport::render(on.control);
    on.control->setState(SelectionState::mixed);
    const QImage mixed = TestSupport::render(on.control);
    // A lower bound only, enough to prove that a mark is drawn. Which mark it is follows from the
    // comparison and the two pixel checks after it.
    EXPECT_GT(whitePixels(ticked, 40), 8);
    EXPECT_GT(whitePixels(mixed, 40), 8);
    EXPECT_NE(ticked, mixed);
    // A minus is a level bar across the middle: nothing white above or below it.
    EXPECT_TRUE(near(pixel(mixed, QPoint(9, 9)), Qt::white, 40));
    EXPECT_TRUE(near(pixel(mixed, QPoint(9, 5)), Theme::accent().light()));
}
