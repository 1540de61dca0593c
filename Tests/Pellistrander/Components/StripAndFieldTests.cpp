// Progress strip, selection bar, search field and the small controls: divider, metric tile, tag.

#include "Components/DividerLine.h"
#include "Components/LinearProgressBar.h"
#include "Components/MiniMetric.h"
#include "Components/PlainButton.h"
#include "Components/ProgressStrip.h"
#include "Components/SearchField.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Theme/SymbolCatalog.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"
#include "WidgetTestSupport.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Pellistrander;
using TestSupport::near;
using TestSupport::over;
using TestSupport::pixel;
using TestSupport::withAlpha;

namespace {

// Shows one widget at the top of a canvas of the given width, with a stretch taking up the height
// left over. The layout makes the child a child of canvas, which deletes it along with the Column,
// so a test must create the widget with new and must not delete it or use it after the Column is
// gone.
struct Column {
    TestSupport::Canvas canvas;
    explicit Column(QWidget *child, int width)
    {
        auto *layout = new QVBoxLayout(&canvas);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
        layout->addStretch(1);
        // A box layout answers -1 when nothing in it trades height for width; the floor of 120
        // absorbs that, since -1 + 20 gives 19. A child that needs 150 gets a canvas 170 high.
        canvas.resize(width, std::max(120, canvas.layout()->totalHeightForWidth(width) + 20));
        TestSupport::showAndWait(&canvas);
    }
    QImage image() { return TestSupport::render(&canvas); }
};

} // namespace

// No fraction stays no fraction and makes the bar indeterminate, while a given number ends up
// between 0 and 1. NaN needs its own treatment: its comparisons are false, so std::clamp would
// hand it through, and it would not equal the expected 0.0 either.
TEST(ProgressStrip, ClampsTheFractionAndCountsNaNAsNoProgress)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        std::optional<double> given;
        std::optional<double> shown;
    };
    const Case cases[] = { { std::nullopt, std::nullopt }, { -0.2, 0.0 }, { 0.0, 0.0 }, { 0.5, 0.5 },
        { 1.7, 1.0 }, { nan, 0.0 }, { inf, 1.0 }, { -inf, 0.0 } };
    for (const Case &c : cases) {
        ProgressStrip strip(QStringLiteral("Сравниваю содержимое"), QStringLiteral("Файл 1 из 2"), c.given);
        // The -99 appears just in the failure message, as a mark for the case without a value.
        EXPECT_EQ(strip.fraction(), c.shown) << (c.given ? *c.given : -99);
        EXPECT_EQ(strip.bar()->isIndeterminate(), !c.shown.has_value());
    }
}

TEST(ProgressStrip, TheBarIsFilledToTheFractionOrSweepsWithoutOne)
{
    // Pins the appearance for the whole test, because the expected colours are taken from light().
    TestSupport::ScopedAppearance light(false);
    auto *strip
        = new ProgressStrip(QStringLiteral("Сравниваю содержимое"), QStringLiteral("Файл 1 из 2"), 0.5);
    Column column(strip, 500);
    LinearProgressBar *bar = strip->bar();
    // Renders the canvas anew on each call, so it sees the latest setFraction. The share picks a
    // column of the bar at half its height, which is then mapped to canvas coordinates.
    auto barPixel = [&](qreal share) {
        return pixel(
            column.image(), bar->mapTo(&column.canvas, QPoint(int(bar->width() * share), bar->height() / 2)));
    };
    const QColor accent = Theme::accent().light();
    // At 0.5 the column at a quarter lies in the filled part and the one at three quarters beyond
    // it.
    EXPECT_TRUE(near(barPixel(0.25), accent));
    EXPECT_FALSE(near(barPixel(0.75), accent, 30));
    // Clamped to 0 and 1, the bar must be bare at 0.05 and full at 0.97. The samples keep off the
    // ends: a share of 1.0 would land one pixel past the bar.
    strip->setFraction(-0.2);
    EXPECT_FALSE(near(barPixel(0.05), accent, 30));
    strip->setFraction(1.7);
    EXPECT_TRUE(near(barPixel(0.97), accent));
    EXPECT_FALSE(bar->isIndeterminate());

    strip->setFraction(std::nullopt);
    EXPECT_TRUE(bar->isIndeterminate());
    const QImage first = column.image();
    // qWaitFor runs the event loop between its tries, which lets the animation advance; a single
    // frame that differs within three seconds is enough.
    EXPECT_TRUE(QTest::qWaitFor([&] { return column.image() != first; }, 3000)) << "the bar does not move";
    strip->hide(); // a hidden strip stops animating
}

TEST(ProgressStrip, ShowsTheStopButtonOnlyWithBothTitleAndCallback)
{
    struct Case {
        std::optional<QString> title;
        bool withCallback;
        bool shown;
    };
    const Case cases[] = { { std::nullopt, false, false }, { QStringLiteral("Остановить"), false, false },
        { std::nullopt, true, false }, { QStringLiteral("Остановить"), true, true } };
    for (const Case &c : cases) {
        // Declared before the Column, so the counter outlives the button whose callback holds a
        // reference to it.
        int calls = 0;
        // Left empty when the case has no callback; an empty std::function is how its absence is
        // passed on.
        std::function<void()> callback;
        if (c.withCallback)
            callback = [&calls] { ++calls; };
        auto *strip = new ProgressStrip(QStringLiteral("Готовлю поиск"),
            QStringLiteral("Просматриваю выбранные папки"), std::nullopt, c.title, callback);
        Column column(strip, 500);
        ASSERT_EQ(strip->cancelButton() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(strip->cancelButton()->buttonStyle(), ButtonStyle::ghost);
            QTest::mouseClick(strip->cancelButton(), Qt::LeftButton);
            QTest::mouseClick(strip->cancelButton(), Qt::LeftButton);
            // Two clicks count as two calls: the strip neither removes nor disables the button
            // after the first one.
            EXPECT_EQ(calls, 2);
        }
    }
    // The button comes and goes with the screen's inputs.
    ProgressStrip strip(QStringLiteral("Готовлю поиск"), QString());
    strip.setCancel(QStringLiteral("Остановить"), [] {});
    EXPECT_NE(strip.cancelButton(), nullptr);
    // The title is still given here, yet the empty callback alone takes the button away again.
    strip.setCancel(QStringLiteral("Остановить"), {});
    EXPECT_EQ(strip.cancelButton(), nullptr);
}

// The detail comes to 382 characters (13 + 20 × 18 + 9) for a strip 360 wide, less than a pixel
// for each, so it cannot fit and has to be cut in the drawing while text() keeps it whole.
TEST(ProgressStrip, ALongDetailStaysOnOneLineAndNeverWidensTheStrip)
{
    QString detail = QStringLiteral("Файл 7 из 9: ");
    for (int i = 0; i < 20; ++i)
        detail += QStringLiteral("очень-длинное-имя-");
    detail += QStringLiteral("конец.dmg");
    auto *strip = new ProgressStrip(QStringLiteral("Сравниваю содержимое"), detail, 0.3);
    Column column(strip, 360);
    EXPECT_EQ(strip->width(), 360);
    ThemedLabel *label = strip->detailLabel();
    EXPECT_EQ(label->height(), QFontMetrics(label->font()).height());
    // QRect::right() is the last column inside the label. A margin of 14 would put it at 345, so
    // the limit of 346 leaves one column of slack.
    EXPECT_LE(label->geometry().right(), 360 - 14);
    EXPECT_EQ(label->text(), detail); // the accessible name keeps all of it
}

TEST(SelectionBar, ADisabledBarDimsAndBlocksOnlyItsButton)
{
    int calls = 0;
    auto *bar = new SelectionBar(QStringLiteral("Выбрано 2 приложения · 300 МБ"),
        QStringLiteral("Перемещаю…"), QStringLiteral("arrow.down.to.line"), true, [&calls] { ++calls; });
    Column column(bar, 700);
    // Mouse and keyboard reach a button by different paths, so both are tried while the bar is
    // disabled.
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    QTest::keyClick(bar->button(), Qt::Key_Space);
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(bar->button()->isEnabled());
    EXPECT_DOUBLE_EQ(bar->button()->opacity(), 0.45);
    // Disabling the whole bar with QWidget::setEnabled would disable its children too. The label
    // staying enabled shows that the state is applied to the button alone.
    EXPECT_TRUE(bar->summaryLabel()->isEnabled());

    bar->setDisabled(false);
    bar->setButtonTitle(QStringLiteral("Переместить в Корзину"));
    EXPECT_DOUBLE_EQ(bar->button()->opacity(), 1.0);
    QTest::mouseClick(bar->button(), Qt::LeftButton);
    // One call in total: the two earlier presses were dropped, not kept until the bar was enabled.
    EXPECT_EQ(calls, 1);
}

TEST(SelectionBar, ALongSummaryWrapsToTwoLinesAndKeepsItsDistance)
{
    QString summary;
    for (int i = 0; i < 12; ++i)
        summary += QStringLiteral("Выбрано много объектов разных видов · ");
    auto *bar = new SelectionBar(
        summary, QStringLiteral("Переместить в Корзину"), QStringLiteral("arrow.down.to.line"), false, [] {});
    Column column(bar, 640);
    ThemedLabel *label = bar->summaryLabel();
    const QFontMetrics fm(label->font());
    // lineSpacing() is height() plus leading(), and the leading counts between the lines but not
    // after the last. With a height of 16 and a leading of 2 that makes 2 × 18 - 2 = 34.
    EXPECT_EQ(label->height(), 2 * fm.lineSpacing() - fm.leading());
    // Counts the free columns between the two: a label whose last column is 400 and a button
    // starting at 413 are 12 apart.
    EXPECT_GE(bar->button()->x() - label->geometry().right() - 1, 12);
    // With 28 free columns on the right of a bar 640 wide, the last column of the button is 611.
    EXPECT_EQ(bar->button()->geometry().right(), 640 - 28 - 1);
}

TEST(SearchField, TheClearButtonIsThereOnlyWhileThereIsText)
{
    QStringList written;
    auto *field = new SearchField(
        QStringLiteral("Поиск"), QString(), [&written](const QString &text) { written.append(text); });
    Column column(field, 300);
    EXPECT_EQ(field->clearButton(), nullptr);

    QTest::keyClicks(field->lineEdit(), QStringLiteral(" "));
    EXPECT_EQ(written, QStringList { QStringLiteral(" ") }); // even a blank counts as text
    // Asserted rather than expected, since the lines below use the pointer. The button comes and
    // goes with the text, so it is fetched again each time instead of being kept in a variable.
    ASSERT_NE(field->clearButton(), nullptr);
    EXPECT_TRUE(field->clearButton()->isVisible());

    QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
    // One write per keystroke: the blank, then a and b. The click on the clear button adds the
    // fourth, with an empty string.
    EXPECT_EQ(written.size(), 3);
    EXPECT_EQ(written.last(), QStringLiteral(" ab"));

    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(written.size(), 4);
    EXPECT_EQ(written.last(), QString());
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_EQ(field->clearButton(), nullptr);
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("Поиск"));
}

// Counterpart of the typing test: the value given at construction and both setText calls update
// the field and its clear button but leave the callback alone. Otherwise a screen would get its
// own value back as if the user had entered it.
TEST(SearchField, TheScreensOwnValueComesInWithoutBeingWrittenBack)
{
    int writes = 0;
    auto *field = new SearchField(
        QStringLiteral("Поиск"), QStringLiteral("Safari"), [&writes](const QString &) { ++writes; });
    Column column(field, 300);
    EXPECT_NE(field->clearButton(), nullptr);
    field->setText(QStringLiteral("Xcode"));
    field->setText(QString());
    EXPECT_EQ(field->clearButton(), nullptr);
    EXPECT_EQ(writes, 0);
}

// These edits arrive without key events and still have to be reported, whereas setText on the
// field itself must stay silent. A change to how the field listens for edits has to keep the two
// apart.
TEST(SearchField, TextSetThroughTheAccessibilityInterfaceIsWrittenBackLikeTyping)
{
    // A screen reader, dictation or another assistive tool changes the text without a key event.
    QStringList written;
    auto *field = new SearchField(
        QStringLiteral("Поиск"), QString(), [&written](const QString &text) { written.append(text); });
    Column column(field, 300);
    QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(field->lineEdit());
    ASSERT_NE(edit, nullptr);
    QAccessibleEditableTextInterface *editable = edit->editableTextInterface();
    ASSERT_NE(editable, nullptr);

    editable->insertText(0, QStringLiteral("Sa"));
    EXPECT_EQ(written, QStringList { QStringLiteral("Sa") });
    // The end offset is exclusive, so 0 to 2 covers both letters of the text before it.
    editable->replaceText(0, 2, QStringLiteral("Xcode"));
    EXPECT_EQ(written.last(), QStringLiteral("Xcode"));
    edit->setText(QAccessible::Value, QStringLiteral("Заметки"));
    EXPECT_EQ(written.last(), QStringLiteral("Заметки"));
    EXPECT_NE(field->clearButton(), nullptr);
    editable->deleteText(0, 7);
    EXPECT_EQ(written.last(), QString());
    // Insert, replace, set and delete give one write each. A replacement reported as a deletion
    // and an insertion would make five.
    EXPECT_EQ(written.size(), 4);
    EXPECT_EQ(field->clearButton(), nullptr);
}

TEST(DividerLine, IsOnePointHighAcrossTheWholeWidth)
{
    TestSupport::ScopedAppearance light(false);
    auto *line = new DividerLine;
    Column column(line, 537);
    EXPECT_EQ(line->size(), QSize(537, 1));
    const QImage image = column.image();
    // The border colour is blended over the canvas before comparing, as it is when painted.
    // Columns 0 and 536 are the first and last of 537, and row 1 is the first one below the line.
    EXPECT_TRUE(near(pixel(image, QPoint(0, 0)), over(Theme::border().light(), Theme::canvas().light())));
    EXPECT_TRUE(near(pixel(image, QPoint(536, 0)), over(Theme::border().light(), Theme::canvas().light())));
    EXPECT_TRUE(near(pixel(image, QPoint(200, 1)), Theme::canvas().light()));
}

TEST(MiniMetric, TheTileIs34PointsAndTintedAtTwelvePercent)
{
    TestSupport::ScopedAppearance light(false);
    for (const QString &icon :
        { QStringLiteral("internaldrive"), QStringLiteral("doc.on.doc"), QStringLiteral("x") }) {
        auto *metric = new MiniMetric(
            QStringLiteral("1,2 ГБ"), QStringLiteral("перемещено в Корзину"), icon, Theme::amber());
        Column column(metric, 300);
        EXPECT_EQ(metric->tile()->size(), QSize(34, 34));
        // Column 3 at half the height of 34 lies inside the left edge, away from the rounded
        // corners and from the symbol in the middle, so the pixel shows the bare tint.
        const QColor fill = pixel(column.image(), metric->tile()->mapTo(&column.canvas, QPoint(3, 17)));
        EXPECT_TRUE(near(fill, over(withAlpha(Theme::amber().light(), 0.12), Theme::canvas().light())))
            << TestSupport::describe(fill).toStdString();
    }
}

TEST(TagView, IsAsWideAsItsTextAndOptionalSymbol)
{
    TestSupport::ScopedAppearance light(false);
    const QString text = QStringLiteral("Старое");
    // Has to match the font the tag uses itself, or the expected sizes below no longer apply.
    const QFontMetricsF fm(Typography::font(10.5, QFont::DemiBold));
    TagView plain(text, Theme::amber());
    TagView withIcon(text, Theme::amber(), QStringLiteral("clock"));
    // Padding is added before rounding up, so a text 41.3 wide gives 55.3 and then 56. Rounding up
    // keeps fractions of a letter from being cut off.
    EXPECT_EQ(plain.sizeHint(),
        QSize(int(std::ceil(fm.horizontalAdvance(text) + 14)), int(std::ceil(fm.height() + 7))));
    // The symbol adds its box and a gap of 4, and the sum is rounded once at the end; rounding the
    // parts separately could come out one wider.
    EXPECT_EQ(withIcon.sizeHint().width(),
        int(std::ceil(fm.horizontalAdvance(text) + 14 + SymbolCatalog::boxSize(9) + 4)));
    auto *tag = new TagView(text, Theme::amber());
    Column column(tag, 300);
    // Row 1 lies in the padding above the letters, so the sample meets the fill and no text.
    const QColor fill = pixel(column.image(), QPoint(tag->width() / 2, 1));
    EXPECT_TRUE(near(fill, over(withAlpha(Theme::amber().light(), 0.12), Theme::canvas().light())))
        << TestSupport::describe(fill).toStdString();
}
