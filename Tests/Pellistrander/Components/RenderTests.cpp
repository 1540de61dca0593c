// Renders every control in the light and the dark appearance, saves the pictures for review and
// checks a few pixels of known colours in both.

#include "Components/ActivityIndicator.h"
#include "Components/Card.h"
#include "Components/CheckButton.h"
#include "Components/CleanupConfirmSheet.h"
#include "Components/DividerLine.h"
#include "Components/EmptyState.h"
#include "Components/MiniMetric.h"
#include "Components/NoticeBanner.h"
#include "Components/PageHeader.h"
#include "Components/ProgressStrip.h"
#include "Components/SearchField.h"
#include "Components/SelectionBar.h"
#include "Components/StyledButton.h"
#include "Components/TagView.h"
#include "Components/ThemedCheckBox.h"
#include "Components/ThemedLabel.h"
#include "Theme/Theme.h"
#include "Theme/Typography.h"
#include "WidgetTestSupport.h"

#include <algorithm>

#include <QDir>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Pellistrander;
using TestSupport::near;
using TestSupport::over;
using TestSupport::pixel;

namespace {

// One window with the controls laid out as on a screen. The pointers are kept only for the widgets
// whose pixels are sampled later; the canvas owns them through its layouts, so they are valid as
// long as the Gallery is.
struct Gallery {
    TestSupport::Canvas canvas;
    StyledButton *primary = nullptr;
    StyledButton *ghost = nullptr;
    Card *card = nullptr;
    CheckButton *ticked = nullptr;
    CheckButton *empty = nullptr;
    SelectionBar *bar = nullptr;

    Gallery()
    {
        // An empty callback is still needed: banners and empty states show their button only when
        // they have both a title and a callback.
        auto noop = [] {};
        auto *page = new QVBoxLayout(&canvas);
        // The margins also leave bare canvas at the top left corner, where the background colour
        // is sampled.
        page->setContentsMargins(28, 24, 28, 24);
        page->setSpacing(16);
        page->addWidget(
            new PageHeader(QStringLiteral("Приложения"), QStringLiteral("Установленные программы"),
                QStringLiteral("Размер, версия и дата последнего запуска каждой программы."),
                new TagView(QStringLiteral("3 старых приложения"), Theme::amber(), QStringLiteral("clock"))));

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(10);
        primary = new StyledButton(ButtonStyle::primary, QStringLiteral("arrow.down.to.line"),
            QStringLiteral("Переместить в Корзину"), noop);
        buttons->addWidget(primary);
        buttons->addWidget(new StyledButton(ButtonStyle::secondary, QStringLiteral("Отмена"), noop));
        buttons->addWidget(new StyledButton(
            ButtonStyle::soft, QStringLiteral("plus"), QStringLiteral("Добавить папку"), noop));
        ghost = new StyledButton(ButtonStyle::ghost, QStringLiteral("Остановить"), noop);
        buttons->addWidget(ghost);
        // The stretch takes the rest of the row, so the buttons keep their natural widths instead
        // of being pulled apart.
        buttons->addStretch(1);
        page->addLayout(buttons);

        // A card takes a single content widget, so the rows are gathered in a plain one first. Its
        // own margins are zero because the card adds the padding.
        auto *rows = new QWidget;
        auto *rowsLayout = new QVBoxLayout(rows);
        rowsLayout->setContentsMargins(0, 0, 0, 0);
        rowsLayout->setSpacing(10);
        auto *marks = new QHBoxLayout;
        marks->setSpacing(12);
        empty = new CheckButton(SelectionState::off, false, noop);
        ticked = new CheckButton(SelectionState::on, false, noop);
        marks->addWidget(empty);
        marks->addWidget(ticked);
        // The mixed mark and the one after it appear in the saved pictures only; no pixel of
        // theirs is checked.
        marks->addWidget(new CheckButton(SelectionState::mixed, false, noop));
        marks->addWidget(new CheckButton(SelectionState::on, true, noop));
        marks->addWidget(new TagView(QStringLiteral("Старое"), Theme::amber()));
        marks->addWidget(
            new TagView(QStringLiteral("Запущено"), Theme::accent(), QStringLiteral("play.fill")));
        marks->addStretch(1);
        marks->addWidget(new MiniMetric(QStringLiteral("1,2 ГБ"), QStringLiteral("перемещено в Корзину"),
            QStringLiteral("internaldrive"), Theme::amber()));
        rowsLayout->addLayout(marks);
        rowsLayout->addWidget(new DividerLine);
        rowsLayout->addWidget(new SearchField(QStringLiteral("Поиск по имени или идентификатору"),
            QStringLiteral("Safari"), [](const QString &) {}));
        // The padding of 20 matters to the pixel check, which samples the card 8 columns from its
        // left edge and must meet surface there, not content.
        card = new Card(20, rows);
        page->addWidget(card);

        page->addWidget(new NoticeBanner(QStringLiteral("Некоторые папки не удалось прочитать."),
            NoticeTone::warning, QStringLiteral("Показать"), noop));
        page->addWidget(
            new NoticeBanner(QStringLiteral("Объекты будут перемещены в Корзину."), NoticeTone::info));
        page->addWidget(
            new NoticeBanner(QStringLiteral("Нет доступа к папке «Загрузки»."), NoticeTone::danger));
        page->addWidget(new NoticeBanner(QStringLiteral("Все объекты возвращены."), NoticeTone::success));
        // The fraction is passed separately from the text, so the two must be kept in step by
        // hand: file 12 of 24 is 0.5. The long name tests how the strip copes with text wider than
        // its row.
        page->addWidget(new ProgressStrip(QStringLiteral("Сравниваю содержимое"),
            QStringLiteral("Файл 12 из 24: очень-длинное-имя-файла-которое-не-помещается-"
                           "в-одну-строку-и-сокращается-посередине.dmg"),
            0.5, QStringLiteral("Остановить"), noop));
        page->addWidget(new Card(0,
            new EmptyState(QStringLiteral("sparkles"), QStringLiteral("Проверим, что установлено"),
                QStringLiteral("Я найду приложения в «Программах», посмотрю их размер "
                               "и дату последнего запуска."),
                QStringLiteral("Начать проверку"), noop)));
        bar = new SelectionBar(QStringLiteral("Выбрано 3 приложения · 1,2 ГБ"),
            QStringLiteral("Переместить в Корзину"), QStringLiteral("arrow.down.to.line"), false, noop);
        page->addWidget(bar);
        // Fixed at the height the layout needs for a width of 760, so no row is squeezed and the
        // light and dark pictures have the same size.
        canvas.setFixedSize(760, canvas.layout()->totalHeightForWidth(760));
    }
};

using TestSupport::outputPath;

// Turns a point inside a widget into a point of the rendered picture, whose origin is the root's
// top left corner. Qt requires root to be an ancestor of the widget.
QPoint in(QWidget *widget, QWidget *root, QPoint local)
{
    return widget->mapTo(root, local);
}

// The image must be a render of this gallery's canvas, and dark must name the appearance it was
// painted in, since both positions and expected colours are derived from them. The checks are
// expectations, so one wrong colour does not hide the others.
void checkKnownPixels(Gallery &g, const QImage &image, bool dark)
{
    const QColor canvas = Theme::canvas().resolved(dark);
    EXPECT_TRUE(near(pixel(image, QPoint(3, 3)), canvas))
        << TestSupport::describe(pixel(image, QPoint(3, 3))).toStdString();

    // Just inside the primary button's edge: its fill, under the faint white outline's inside.
    const QColor fill = pixel(image, in(g.primary, &g.canvas, QPoint(4, g.primary->height() / 2)));
    // Four columns in from the left, at half height, the sample is past the outline and away from
    // the rounded corners, but still before the symbol and the label.
    EXPECT_TRUE(near(fill, Theme::accentStrong().resolved(dark)))
        << TestSupport::describe(fill).toStdString();

    // The card's surface inside its padding.
    const QColor surface = pixel(image, in(g.card, &g.canvas, QPoint(8, g.card->height() / 2)));
    EXPECT_TRUE(near(surface, Theme::surface().resolved(dark)))
        << TestSupport::describe(surface).toStdString();

    // A ticked box is accent inside; an empty one shows the card through it.
    const QColor tick = pixel(image, in(g.ticked, &g.canvas, QPoint(3, 9)));
    // The ticked box is sampled close to its left side, where the fill is not covered by the mark.
    // The empty one can be read further in, as nothing is drawn there.
    EXPECT_TRUE(near(tick, Theme::accent().resolved(dark))) << TestSupport::describe(tick).toStdString();
    const QColor hole = pixel(image, in(g.empty, &g.canvas, QPoint(9, 9)));
    EXPECT_TRUE(near(hole, Theme::surface().resolved(dark))) << TestSupport::describe(hole).toStdString();

    // The ghost button shows nothing behind its label until pressed.
    const QColor ghost = pixel(image, in(g.ghost, &g.canvas, QPoint(3, g.ghost->height() / 2)));
    // The comparison is with the canvas and not the surface, because the row of buttons stands
    // directly on the page and not on a card.
    EXPECT_TRUE(near(ghost, canvas)) << TestSupport::describe(ghost).toStdString();

    // The selection bar: a border line along its top over the surface.
    const QColor top = pixel(image, in(g.bar, &g.canvas, QPoint(g.bar->width() / 2, 0)));
    // The border may be translucent, so its colour is blended over the surface first. Row 0 of the
    // bar is the line itself.
    EXPECT_TRUE(near(top, over(Theme::border().resolved(dark), Theme::surface().resolved(dark))))
        << TestSupport::describe(top).toStdString();
}

} // namespace

// Paints one set of widgets twice and checks the same points both times. A control that kept a
// colour from its construction or its first paint would pass in the light and fail in the dark.
TEST(Rendering, EveryControlInTheLightAndTheDarkAppearance)
{
    TestSupport::ScopedAppearance light(false);
    Gallery gallery;
    ASSERT_TRUE(TestSupport::showAndWait(&gallery.canvas));

    const QImage lightImage = TestSupport::render(&gallery.canvas);
    // save() returns false when the file cannot be written, so a missing or read-only output
    // folder fails the test instead of passing unnoticed.
    EXPECT_TRUE(lightImage.save(outputPath(QStringLiteral("controls-light.png"))));
    checkKnownPixels(gallery, lightImage, false);

    // The same widgets, repainted under the other palette: nothing is rebuilt.
    TestSupport::ScopedAppearance dark(true);
    // The window is not shown or laid out again before this render, so the positions taken from
    // the widgets still match the picture.
    const QImage darkImage = TestSupport::render(&gallery.canvas);
    EXPECT_TRUE(darkImage.save(outputPath(QStringLiteral("controls-dark.png"))));
    checkKnownPixels(gallery, darkImage, true);
}

TEST(Rendering, TheConfirmationSheetInBothAppearances)
{
    QList<ConfirmationLine> lines;
    // QString::arg replaces every occurrence of the lowest marker, so one call fills both places
    // in the version line. The first row reads "Приложение номер 1", "Версия 2.0 ·
    // com.example.app0" and "10,4 МБ": names count from one, versions from zero.
    for (int i = 0; i < 6; ++i)
        lines.append(
            ConfirmationLine(QStringLiteral("app.fill"), QStringLiteral("Приложение номер %1").arg(i + 1),
                QStringLiteral("Версия 2.%1 · com.example.app%1").arg(i),
                QStringLiteral("%1,4 МБ").arg(10 * (i + 1))));
    // A new sheet is built for each appearance, so this test covers construction under both
    // palettes, whereas the gallery covers repainting under a changed one.
    for (bool dark : { false, true }) {
        TestSupport::ScopedAppearance appearance(dark);
        CleanupConfirmSheet sheet(
            QStringLiteral("Переместить 6 приложений в Корзину?"),
            QStringLiteral("Перед перемещением каждое приложение будет проверено ещё раз."), lines,
            QStringLiteral("Всего: 6 приложений · 210 МБ"), QStringLiteral("Переместить в Корзину"), [] {},
            [] {});
        ASSERT_TRUE(TestSupport::showAndWait(&sheet));
        const QImage image = TestSupport::render(&sheet);
        EXPECT_TRUE(image.save(
            outputPath(dark ? QStringLiteral("sheet-dark.png") : QStringLiteral("sheet-light.png"))));
        // Holds only while the render gives one image pixel per layout unit and the sheet keeps
        // its fixed width whatever its text.
        EXPECT_EQ(image.width(), CleanupConfirmSheet::kWidth);
        const QColor background = pixel(image, QPoint(6, 6));
        EXPECT_TRUE(near(background, Theme::surface().resolved(dark)))
            << TestSupport::describe(background).toStdString();
        StyledButton *confirm = sheet.confirmButton();
        // The same offset as for the gallery's primary button: inside the outline and before the
        // label. The confirming button must carry the same strong accent fill.
        const QColor fill = pixel(image, confirm->mapTo(&sheet, QPoint(4, confirm->height() / 2)));
        EXPECT_TRUE(near(fill, Theme::accentStrong().resolved(dark)))
            << TestSupport::describe(fill).toStdString();
    }
}

TEST(Rendering, TheKeyboardFocusRingStandsOutsideTheControlInTheAccentColour)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        TestSupport::ScopedAppearance appearance(dark);
        TestSupport::Canvas canvas;
        auto *row = new QHBoxLayout(&canvas);
        // The ring is drawn outside the control, so the margin must leave room for it and for the
        // sample five columns away from the edge.
        row->setContentsMargins(20, 20, 20, 20);
        row->setSpacing(20);
        auto *button = new StyledButton(ButtonStyle::primary, QStringLiteral("Найти дубликаты"), [] {});
        auto *check = new CheckButton(SelectionState::off, [] {});
        row->addWidget(button);
        row->addWidget(check);
        canvas.resize(360, 80);
        ASSERT_TRUE(TestSupport::showAndWait(&canvas));
        // A widget reports focus only while its window is the active one, so without this wait the
        // hasFocus() check below could fail on a window that is visible but not yet active.
        canvas.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&canvas));

        const QColor accent = Theme::accent().resolved(dark);
        const QColor canvasColour = Theme::canvas().resolved(dark);
        // The list type is spelled out because the two pointers have different types, from which
        // no common element type could be deduced.
        for (QWidget *control : std::initializer_list<QWidget *> { button, check }) {
            // Whatever took focus when the window came up, focus now arrives by Tab.
            if (QWidget *focused = canvas.focusWidget())
                focused->clearFocus();
            // The reason decides whether a ring appears, so it is given explicitly. setFocus()
            // does nothing on a widget that already has the focus, which is why the focus is
            // cleared first; otherwise an earlier reason would remain in force.
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(control->hasFocus());
            const QImage image = TestSupport::render(&canvas);
            // Both passes would write to the same file name, so only the button's picture is saved
            // and the check mark's cannot replace it.
            if (control == button) {
                EXPECT_TRUE(image.save(outputPath(
                    dark ? QStringLiteral("focus-ring-dark.png") : QStringLiteral("focus-ring-light.png"))));
            }
            // The leftmost column of the control at half height; the samples step outwards from
            // it. For a control starting at column 40, the gap is 39, the ring 38 and 37, and the
            // canvas shows again at 35.
            const QPoint left = control->mapTo(&canvas, QPoint(0, control->height() / 2));
            // Two points wide, one point away from the edge: the gap shows the canvas.
            const QColor gap = pixel(image, left + QPoint(-1, 0));
            const QColor ring = pixel(image, left + QPoint(-2, 0));
            const QColor ringOuter = pixel(image, left + QPoint(-3, 0));
            const QColor beyond = pixel(image, left + QPoint(-5, 0));
            // The gap is a single column between two coloured shapes and may pick up a little of
            // both, so it gets a wide tolerance. The ring itself must match closely.
            EXPECT_TRUE(near(gap, canvasColour, 40)) << TestSupport::describe(gap).toStdString();
            EXPECT_TRUE(near(ring, accent, 8)) << TestSupport::describe(ring).toStdString();
            EXPECT_TRUE(near(ringOuter, accent, 8)) << TestSupport::describe(ringOuter).toStdString();
            EXPECT_TRUE(near(beyond, canvasColour)) << TestSupport::describe(beyond).toStdString();
        }

        // A click leaves no ring behind.
        check->clearFocus();
        // The loop ends with the focus on the check mark, so it is cleared before the click. The
        // explicit mouse reason covers the case where the click alone does not move the focus. The
        // sample is two columns outside the edge, exactly where the ring stood before.
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus(Qt::MouseFocusReason);
        const QImage clicked = TestSupport::render(&canvas);
        const QColor outside = pixel(clicked, button->mapTo(&canvas, QPoint(-2, button->height() / 2)));
        EXPECT_TRUE(near(outside, canvasColour)) << TestSupport::describe(outside).toStdString();
    }
}

// Wrapping may break the message only at spaces. A path such as ~/Library offers a tempting break
// after its slash, and this test makes sure that it stays on one line.
TEST(Rendering, TheApplicationsSheetKeepsItsPathWholeAndShowsApplicationTiles)
{
    const QString message = QStringLiteral(
        "Будут перемещены только пакеты .app. Связанные данные в ~/Library остаются на месте — их "
        "можно отдельно выбрать в разделе «Остатки».");
    QList<ConfirmationLine> lines;
    for (int i = 0; i < 3; ++i)
        lines.append(ConfirmationLine(QStringLiteral("app.fill"), QStringLiteral("Редактор %1").arg(i + 1),
            QStringLiteral("Версия 1.%1 · com.example.editor%1").arg(i), QStringLiteral("12 МБ")));
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        TestSupport::ScopedAppearance appearance(dark);
        CleanupConfirmSheet sheet(
            QStringLiteral("Переместить приложения в Корзину?"), message, lines,
            QStringLiteral("Выбрано: 3 приложения · 36 МБ. Запущенные приложения не выбираются."),
            QStringLiteral("Переместить в Корзину"), [] {}, [] {});
        ASSERT_TRUE(TestSupport::showAndWait(&sheet));
        const QImage image = TestSupport::render(&sheet);
        EXPECT_TRUE(image.save(outputPath(dark ? QStringLiteral("applications-sheet-dark.png")
                                               : QStringLiteral("applications-sheet-light.png"))));
        const QStringList shown = sheet.messageLabel()->shownLines();
        // If the message fitted on one line, the checks below would hold without any wrapping
        // having taken place.
        EXPECT_GT(shown.size(), 1);
        // A break after the slash would leave "~/" on one line and "Library" on the next, and then
        // no line would contain the whole path.
        EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString &line) {
            return line.contains(QStringLiteral("~/Library"));
        })) << shown.join(QLatin1Char('|')).toStdString();
        // Joining the lines with single spaces must give the message back. This fails if a line
        // was shortened, if text was lost, or if a word was split, since the join would put a
        // space inside it.
        EXPECT_EQ(shown.join(QLatin1Char(' ')), message);
    }
}

TEST(Rendering, LabelledCheckBoxesReadOnTheCardInBothAppearances)
{
    for (const bool dark : { false, true }) {
        SCOPED_TRACE(dark ? "dark" : "light");
        TestSupport::ScopedAppearance appearance(dark);
        TestSupport::Canvas canvas;
        auto *content = new QWidget;
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(16);
        auto *empty = new ThemedCheckBox(QStringLiteral("Скрытые файлы"), Typography::font(12));
        auto *ticked = new ThemedCheckBox(QStringLiteral("Только старые"), Typography::font(12));
        // Ticked before the window is shown, so the first render already has one box in each
        // state.
        ticked->setChecked(true);
        row->addWidget(empty);
        row->addWidget(ticked);
        // Keeps both check boxes at their natural width at the left of the card.
        row->addStretch(1);
        auto *card = new Card(18, content);
        auto *page = new QVBoxLayout(&canvas);
        page->setContentsMargins(20, 20, 20, 20);
        page->addWidget(card);
        canvas.resize(360, 100);
        ASSERT_TRUE(TestSupport::showAndWait(&canvas));
        const QImage image = TestSupport::render(&canvas);
        EXPECT_TRUE(image.save(outputPath(
            dark ? QStringLiteral("check-boxes-dark.png") : QStringLiteral("check-boxes-light.png"))));

        const QColor surface = Theme::surface().resolved(dark);
        // boxRect() is in the check box's own coordinates, so it is shifted by the position of
        // that widget's origin on the canvas. A box starting at column 1 of a widget placed at
        // column 38 is found at 39 in the picture.
        const QRect emptyBox = empty->boxRect().translated(empty->mapTo(&canvas, QPoint()));
        const QRect tickedBox = ticked->boxRect().translated(ticked->mapTo(&canvas, QPoint()));
        // An empty box shows the card through it, inside an outline that stands out from the card.
        const QColor hole = pixel(image, emptyBox.center());
        EXPECT_TRUE(near(hole, surface)) << TestSupport::describe(hole).toStdString();
        // The outline is read on the left side at half height, where it runs straight and is clear
        // of the corners.
        const QColor edge = pixel(image, QPoint(emptyBox.left(), emptyBox.center().y()));
        EXPECT_TRUE(near(edge, over(Theme::borderStrong().resolved(dark), surface), 40))
            << TestSupport::describe(edge).toStdString();
        // The wide tolerance above could accept the bare surface if the border colour is close to
        // it. This second check requires a visible difference, so a missing outline still fails.
        EXPECT_FALSE(near(edge, surface, 12)) << TestSupport::describe(edge).toStdString();
        // A ticked box is filled with the accent, beside its check mark.
        const QColor fill = pixel(image, QPoint(tickedBox.left() + 3, tickedBox.center().y()));
        EXPECT_TRUE(near(fill, Theme::accent().resolved(dark))) << TestSupport::describe(fill).toStdString();
    }
}
