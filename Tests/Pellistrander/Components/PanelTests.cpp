// Card, page header, notice banner and empty state: their layout rules and optional actions.

#include "Components/Card.h"
#include "Components/CardShadow.h"
#include "Components/EmptyState.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/PlainButton.h"
#include "Components/StyledButton.h"
#include "Components/SymbolTile.h"
#include "Components/TagView.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "WidgetTestSupport.h"

#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

using namespace Pellistrander;
using TestSupport::near;
using TestSupport::over;
using TestSupport::pixel;

namespace {

// A column of a given width, holding one widget, shown and laid out.
struct Column {
    TestSupport::Canvas canvas;
    // The layout reparents the child to the canvas, which deletes it when the Column goes out of
    // scope. The child must therefore come from new, and a test must not use it after its Column
    // is gone.
    explicit Column(QWidget *child, int width)
    {
        auto *layout = new QVBoxLayout(&canvas);
        // Without margins the child gets exactly the column's width, so tests can compare its
        // width with the number they passed in.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(child);
        // The stretch takes the spare height, so the child keeps the height it asks for and can be
        // measured.
        layout->addStretch(1);
        // The height follows from the width because wrapped text grows as the column narrows. A
        // child needing 300 gives 340; one needing 70 gives the minimum of 200, as does a layout
        // that has no height-for-width and answers -1.
        canvas.resize(width, std::max(200, canvas.layout()->totalHeightForWidth(width) + 40));
        TestSupport::showAndWait(&canvas);
    }
};

// One combination of optional title and callback, with the expected presence of the button in
// shown. The banner and the empty state run through the same rows.
struct ActionCase {
    std::optional<QString> title;
    bool withCallback;
    bool shown;
};

// All four combinations. Either half alone must produce no button, since a title without a
// callback would do nothing and a callback without a title would have no label.
const ActionCase kActionCases[] = {
    { std::nullopt, false, false },
    { QStringLiteral("Показать"), false, false },
    { std::nullopt, true, false },
    { QStringLiteral("Показать"), true, true },
};

} // namespace

TEST(Card, PadsItsContentAndTakesTheFullWidth)
{
    auto *text = new QLabel(QStringLiteral("Текст"));
    // A fixed size makes the expected card height plain arithmetic: 30 for the text plus 20 above
    // and 20 below gives 70.
    text->setFixedSize(100, 30);
    auto *card = new Card(20, text);
    Column column(card, 600);
    EXPECT_EQ(card->width(), 600);
    EXPECT_EQ(text->x(), 20);
    EXPECT_EQ(text->y(), 20);
    EXPECT_EQ(card->height(), 30 + 40);
    // Changing the padding of a card already on screen must move its content too. The test polls
    // for up to two seconds, so the new layout may arrive through the event loop.
    card->setPadding(8);
    EXPECT_TRUE(QTest::qWaitFor([&] { return text->pos() == QPoint(8, 8); }, 2000));
}

TEST(Card, ItsShadowFollowsItAndReachesBelowIt)
{
    TestSupport::ScopedAppearance dark(true); // the dark shadow is the visible one
    TestSupport::Canvas canvas;
    canvas.resize(400, 300);
    auto *card = new Card(10, nullptr, &canvas);
    // The card covers rows 50 to 149, so row 152 lies just under it, while row 250 is a hundred
    // rows further down.
    card->setGeometry(50, 50, 200, 100);
    TestSupport::showAndWait(&canvas);
    QImage image = TestSupport::render(&canvas);
    const QColor canvasColor = Theme::canvas().dark();
    // Just below the bottom edge the shadow darkens the canvas; far away it does not.
    const QColor below = pixel(image, QPoint(150, 152));
    EXPECT_LT(below.lightness(), canvasColor.lightness());
    EXPECT_TRUE(near(pixel(image, QPoint(150, 250)), canvasColor));
    EXPECT_TRUE(near(pixel(image, QPoint(150, 100)), Theme::surface().dark()));

    // The card now covers columns 150 to 349 and rows 150 to 249. Column 100 at row 152 was under
    // the old bottom edge and is now clear of the card, so a shadow left behind would show there;
    // row 252 is just below the new edge.
    card->move(150, 150);
    image = TestSupport::render(&canvas);
    EXPECT_TRUE(near(pixel(image, QPoint(100, 152)), canvasColor));
    EXPECT_LT(pixel(image, QPoint(250, 252)).lightness(), canvasColor.lightness());

    // The same point that was darkened a moment ago must return to the plain canvas, so the shadow
    // has to disappear with its card.
    card->hide();
    image = TestSupport::render(&canvas);
    EXPECT_TRUE(near(pixel(image, QPoint(250, 252)), canvasColor));
}

TEST(Card, ACardHiddenBeforeItsWindowIsShownCastsNoShadow)
{
    // As screens build them: laid out in a column, hidden until there is something to show.
    TestSupport::ScopedAppearance dark(true);
    TestSupport::Canvas canvas;
    canvas.resize(400, 300);
    auto *layout = new QVBoxLayout(&canvas);
    layout->setContentsMargins(50, 50, 50, 50);
    auto *card = new Card(10, nullptr, &canvas);
    card->setFixedHeight(100);
    layout->addWidget(card);
    layout->addStretch(1);
    // An explicit hide before the window appears stays in force when the parent is shown, so the
    // card must still be hidden after showAndWait.
    card->hide();
    TestSupport::showAndWait(&canvas);
    // The shadow is looked up by type among the canvas's descendants, as it is a widget separate
    // from the card. The assertion stops the test before a null pointer is used.
    auto *shadow = canvas.findChild<CardShadow *>();
    ASSERT_TRUE(shadow);
    EXPECT_FALSE(shadow->isVisible());

    // The shadow's visibility must change within the call to show, with no wait in between. Only
    // its position may depend on a later layout pass.
    card->show();
    EXPECT_TRUE(shadow->isVisible());
    // Wait until the layout has put the card at its top margin of 50. With a height of 100 it ends
    // at row 149, which makes row 152 the place to look for the shadow.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card->y() == 50; }, 2000));
    EXPECT_LT(pixel(TestSupport::render(&canvas), QPoint(150, 152)).lightness(),
        Theme::canvas().dark().lightness());
    card->hide();
    EXPECT_FALSE(shadow->isVisible());
}

// Upper-casing can change the length: the six letters of "straße" become the seven of "STRASSE".
// The label holds the converted text while eyebrow() still returns the string as it was set.
TEST(PageHeader, UpperCasesTheEyebrowByTheUnicodeRules)
{
    PageHeader header(
        QStringLiteral("журнал операций"), QStringLiteral("Журнал"), QStringLiteral("Что перемещено."));
    EXPECT_EQ(header.eyebrowLabel()->text(), QStringLiteral("ЖУРНАЛ ОПЕРАЦИЙ"));
    header.setEyebrow(QStringLiteral("straße"));
    EXPECT_EQ(header.eyebrowLabel()->text(), QStringLiteral("STRASSE"));
    EXPECT_EQ(header.eyebrow(), QStringLiteral("straße"));
}

TEST(PageHeader, ALongTitleWrapsAndTheTrailingViewStaysBottomRight)
{
    auto *tag = new TagView(QStringLiteral("Первый запуск"), Theme::accent(), QStringLiteral("sparkles"));
    const QString title = QStringLiteral("Очень длинный заголовок раздела, которому не хватает одной строки");
    auto *header = new PageHeader(QStringLiteral("Обзор"), title, QStringLiteral("Подзаголовок."), tag);
    Column column(header, 520);
    ThemedLabel *titleLabel = header->titleLabel();
    EXPECT_EQ(titleLabel->text(), title); // never shortened
    // One line would be about one font height tall, so a label above nearly two heights must have
    // wrapped. The 2 taken off allows for small rounding in the line metrics.
    EXPECT_GT(titleLabel->height(), 2 * QFontMetrics(titleLabel->font()).height() - 2);
    const QRect subtitle = header->subtitleLabel()->geometry();
    // geometry() is relative to the parent widget, so the comparisons below need the tag and the
    // subtitle to be direct children of the header.
    const QRect trailing = tag->geometry();
    // QRect::right() is the last column inside the rectangle, hence width minus one for a tag that
    // touches the edge.
    EXPECT_EQ(trailing.right(), header->width() - 1);
    EXPECT_EQ(trailing.bottom(), subtitle.bottom());
    // Subtracting one more counts only the free columns: a subtitle ending at 399 and a tag
    // starting at 416 leave 16.
    EXPECT_GE(trailing.left() - subtitle.right() - 1, 16);
}

TEST(NoticeBanner, ShowsItsActionOnlyWithBothTitleAndCallback)
{
    for (const ActionCase &c : kActionCases) {
        // Declared before the Column, so the counter outlives the banner whose callback refers to
        // it.
        int calls = 0;
        std::function<void()> callback;
        if (c.withCallback)
            callback = [&calls] { ++calls; };
        auto *banner = new NoticeBanner(
            QStringLiteral("Некоторые папки не удалось прочитать."), NoticeTone::warning, c.title, callback);
        Column column(banner, 500);
        // This must be an assertion rather than an expectation, because the lines below
        // dereference the button.
        ASSERT_EQ(banner->actionButton() != nullptr, c.shown);
        if (c.shown) {
            EXPECT_TRUE(banner->actionButton()->isVisible());
            EXPECT_EQ(banner->actionButton()->title(), *c.title);
            QTest::mouseClick(banner->actionButton(), Qt::LeftButton);
            EXPECT_EQ(calls, 1);
        }
    }
}

TEST(NoticeBanner, EachToneHasItsOwnBackground)
{
    struct Case {
        NoticeTone tone;
        QString symbol;
        // A function rather than a fixed colour, since the expected background has to be resolved
        // anew for each appearance.
        std::function<QColor(bool)> background;
    };
    const Case cases[] = {
        // The information background is the blue at 10 %, not a soft colour of its own.
        { NoticeTone::info, QStringLiteral("info.circle.fill"),
            [](bool d) { return TestSupport::withAlpha(Theme::blue().resolved(d), 0.1); } },
        { NoticeTone::warning, QStringLiteral("exclamationmark.triangle.fill"),
            [](bool d) { return Theme::amberSoft().resolved(d); } },
        { NoticeTone::danger, QStringLiteral("xmark.octagon.fill"),
            [](bool d) { return Theme::dangerSoft().resolved(d); } },
        { NoticeTone::success, QStringLiteral("checkmark.seal.fill"),
            [](bool d) { return Theme::accentSoft().resolved(d); } },
    };
    for (bool dark : { false, true }) {
        TestSupport::ScopedAppearance appearance(dark);
        for (const Case &c : cases) {
            auto *banner = new NoticeBanner(QStringLiteral("Текст"), c.tone);
            Column column(banner, 400);
            EXPECT_EQ(NoticeToneLook::of(c.tone).symbol, c.symbol);
            // Some backgrounds are translucent, so the expected colour is blended over the canvas
            // before it is compared with the opaque result on screen.
            const QColor expected = over(c.background(dark), Theme::canvas().resolved(dark));
            // Row 3 lies inside the banner but above its text, which starts at row 11, so no glyph
            // can disturb the sample.
            const QColor actual = pixel(TestSupport::render(&column.canvas), QPoint(200, 3));
            EXPECT_TRUE(near(actual, expected))
                << int(c.tone) << " dark=" << dark << " " << TestSupport::describe(actual).toStdString();
        }
    }
}

TEST(NoticeBanner, ALongTextGrowsTheBannerAndKeepsSymbolAndActionAtTheTop)
{
    QString text;
    for (int i = 0; i < 6; ++i)
        text += QStringLiteral("Папка «Загрузки» недоступна: нет разрешения. ");
    // The blank line also checks that a paragraph break survives into the height calculation.
    text += QStringLiteral("\n\nСовет: откройте настройки.");
    auto *banner = new NoticeBanner(text, NoticeTone::danger, QStringLiteral("Открыть настройки"), [] {});
    Column column(banner, 420);
    ThemedLabel *label = banner->textLabel();
    EXPECT_GT(banner->height(), 5 * QFontMetrics(label->font()).height());
    EXPECT_EQ(label->y(), 11);
    EXPECT_EQ(banner->actionButton()->y(), 11);
    // The action keeps 14 free columns at its right: in a banner 420 wide its last column is 405.
    EXPECT_EQ(banner->actionButton()->geometry().right(), banner->width() - 14 - 1);
}

TEST(NoticeBanner, AOneLineTextStartsAtTheTopLikeItsAction)
{
    // The symbol (with its point above) makes the row taller than one line of text; the text must
    // still sit at the top, level with the action, not centred in the taller row.
    TestSupport::ScopedAppearance light(false);
    auto *banner = new NoticeBanner(QStringLiteral("Некоторые папки не удалось прочитать."),
        NoticeTone::warning, QStringLiteral("Показать"), [] {});
    Column column(banner, 500);
    // The window gives its only control the focus, and that ring is not the text's ink.
    banner->actionButton()->clearFocus();
    const QImage image = TestSupport::render(banner);
    const QColor background = Theme::amberSoft().light();
    // Finds the first row, from the top, holding a pixel clearly different from the background, or
    // -1 if there is none. Drawn pixels are compared instead of widget geometry, because a label
    // may start at the top and still centre its text lower down.
    auto inkTop = [&](const QRect &area) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (!near(pixel(image, QPoint(x, y)), background, 40))
                    return y;
        return -1;
    };
    const int text = inkTop(banner->textLabel()->geometry());
    const int action = inkTop(banner->actionButton()->geometry());
    // Without these two checks, a text and an action that were both not drawn would each give -1
    // and compare as equal.
    ASSERT_GE(text, 0);
    ASSERT_GE(action, 0);
    EXPECT_EQ(text, action);
}

TEST(EmptyState, ShowsItsButtonOnlyWithBothTitleAndCallback)
{
    for (const ActionCase &c : kActionCases) {
        int calls = 0;
        std::function<void()> callback;
        if (c.withCallback)
            callback = [&calls] { ++calls; };
        auto *empty = new EmptyState(QStringLiteral("sparkles"), QStringLiteral("Пусто"),
            QStringLiteral("Ничего нет."), c.title, callback);
        Column column(empty, 600);
        ASSERT_EQ(empty->actionButton() != nullptr, c.shown);
        // 42 points below the last element, whichever it is.
        const QWidget *last = c.shown ? static_cast<QWidget *>(empty->actionButton()) : empty->messageLabel();
        // The point at the widget's full height is the first row below it. If that is row 258 in
        // an empty state 300 tall, 42 rows remain.
        EXPECT_EQ(empty->height() - last->mapTo(empty, QPoint(0, last->height())).y(), 42);
        if (c.shown) {
            // The button's top is mapped into the empty state's coordinates. The label's bottom()
            // is its last own row, so one more is subtracted to count only the rows between them.
            const int gap = empty->actionButton()->mapTo(empty, QPoint(0, 0)).y()
                - empty->messageLabel()->geometry().bottom() - 1;
            EXPECT_EQ(gap, 16);
            QTest::mouseClick(empty->actionButton(), Qt::LeftButton);
            EXPECT_EQ(calls, 1);
        }
    }
}

TEST(EmptyState, StaysCentredAndWrapsItsMessageAtMost460Wide)
{
    QString message;
    for (int i = 0; i < 5; ++i)
        message += QStringLiteral("Я найду приложения в «Программах» и посмотрю их размер. ");
    auto *empty = new EmptyState(
        QStringLiteral("square.stack.3d.up"), QStringLiteral("Проверим, что установлено"), message);
    // A card without padding hands its whole width on, so the empty state gets all 1100 columns
    // and has to limit its message itself.
    auto *card = new Card(0, empty);
    Column column(card, 1100);
    EXPECT_EQ(empty->width(), 1100);
    EXPECT_EQ(empty->disc()->y(), 42);
    EXPECT_EQ(empty->disc()->size(), QSize(66, 66));
    // With an even width there is no middle column, and QRect::center() rounds down. A 66 wide
    // disc in 1100 covers 517 to 582, whose centre is 549, one less than half the width.
    EXPECT_EQ(empty->disc()->geometry().center().x(), empty->width() / 2 - (empty->width() % 2 ? 0 : 1));
    ThemedLabel *label = empty->messageLabel();
    EXPECT_LE(label->width(), 460);
    EXPECT_NEAR(label->geometry().center().x(), empty->width() / 2.0, 1.0);
    // At 460 wide the five sentences need at least three lines. Together with the text check
    // below, this shows that the message wraps and is not shortened.
    EXPECT_GE(label->height(), 3 * QFontMetrics(label->font()).height());
    EXPECT_EQ(label->text(), message);
}
