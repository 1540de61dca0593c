/*
 * Opens the confirmation sheet with lists of various lengths and checks its size, focus order,
 * keys, accessibility and callbacks. The Sheet helper owns one sheet and counts its cancel and
 * confirm calls. A test calls showActive() before relying on focus or final sizes. The sheet only
 * reports what was chosen, and closing it is left to the callbacks, so several tests check that it
 * is still visible afterwards.
 */
#include "Components/CleanupConfirmSheet.h"
#include "Components/ConfirmationLineDelegate.h"
#include "Components/FocusRing.h"
#include "Components/NoticeBanner.h"
#include "Components/StyledButton.h"
#include "Components/ThemedLabel.h"
#include "WidgetTestSupport.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QListView>
#include <QScrollBar>
#include <QSpontaneKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

using namespace Pellistrander;

namespace {

// Without a title the rows are numbered from 0, so a test can tell which row it is on. With one,
// all rows share it.
QList<ConfirmationLine> makeLines(int count, const QString &title = QString())
{
    QList<ConfirmationLine> lines;
    for (int i = 0; i < count; ++i)
        lines.append(ConfirmationLine(QStringLiteral("app.fill"),
            title.isEmpty() ? QStringLiteral("Приложение %1").arg(i) : title,
            QStringLiteral("Версия 1.%1 · com.example.app").arg(i), QStringLiteral("12 МБ")));
    return lines;
}

struct Sheet {
    int cancels = 0;
    int confirms = 0;
    // Tests may replace these two after construction, because the sheet calls them through the
    // members each time. A replacement has to do its own counting. They capture this, so a Sheet
    // must not be copied or moved.
    std::function<void()> onCancel = [this] { ++cancels; };
    std::function<void()> onConfirm = [this] { ++confirms; };
    // Declared last and so destroyed first, while the callbacks and counters it can reach still
    // exist.
    std::unique_ptr<CleanupConfirmSheet> sheet;

    explicit Sheet(const QList<ConfirmationLine> &lines,
        const QString &title = QStringLiteral("Переместить в Корзину?"),
        const QString &message = QStringLiteral("Каждый объект будет проверен ещё раз."))
    {
        // Wraps the members in lambdas instead of passing them on: a copy taken here would miss a
        // callback assigned later.
        sheet = std::make_unique<CleanupConfirmSheet>(
            title, message, lines, QStringLiteral("Всего: 12 МБ"), QStringLiteral("Переместить в Корзину"),
            [this] { onCancel(); }, [this] { onConfirm(); });
    }
    void showActive()
    {
        sheet->show();
        sheet->activateWindow();
        // Focus follows the active window, so key tests are meaningless before this. A failure
        // returns from this helper only, and the test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
    }
};

} // namespace

TEST(CleanupConfirmSheet, ShowsAListBoxOnlyWhenThereAreLines)
{
    // This sheet is never shown: with no lines the list must not exist at all, which is more than
    // being hidden.
    Sheet none(makeLines(0));
    EXPECT_EQ(none.sheet->listView(), nullptr);
    EXPECT_EQ(none.sheet->findChild<QWidget *>(QStringLiteral("sheetListBox")), nullptr);
    EXPECT_NE(none.sheet->totalLabel(), nullptr);
    EXPECT_EQ(none.sheet->notice()->text(), CleanupConfirmSheet::noticeText());
    EXPECT_EQ(none.sheet->notice()->tone(), NoticeTone::info);
    EXPECT_EQ(none.sheet->notice()->actionButton(), nullptr);
    EXPECT_EQ(CleanupConfirmSheet::noticeText(),
        QStringLiteral(
            "Объекты будут перемещены в Корзину, а не удалены навсегда. Пока вы не очистили Корзину, "
            "их можно вернуть в разделе «Журнал»."));

    // Read from the delegate, so the expected heights follow a change of row height. Only the 250
    // limit is fixed.
    const int row = ConfirmationLineDelegate::rowHeight();
    struct Case {
        int lines;
        int listHeight;
    };
    // n rows and n − 1 one-point dividers, up to 250 points; longer lists scroll.
    for (const Case &c : { Case { 1, row }, Case { 3, 3 * row + 2 }, Case { 40, 250 } }) {
        Sheet sheet(makeLines(c.lines));
        sheet.showActive();
        ASSERT_NE(sheet.sheet->listView(), nullptr);
        EXPECT_EQ(sheet.sheet->listView()->model()->rowCount(), c.lines);
        EXPECT_EQ(sheet.sheet->listView()->height(), c.listHeight) << c.lines;
        // Compares two truth values, so it fails both when the long list cannot scroll and when a
        // short one can.
        EXPECT_EQ(sheet.sheet->listView()->verticalScrollBar()->maximum() > 0, c.lines == 40);
    }
}

TEST(CleanupConfirmSheet, StaysTheSameSizeHoweverLongTheList)
{
    Sheet twenty(makeLines(20));
    // Both lists are expected to be past the height limit, so 4980 further rows must not change
    // the sheet at all.
    Sheet thousands(makeLines(5000));
    twenty.showActive();
    thousands.showActive();
    EXPECT_EQ(twenty.sheet->size(), thousands.sheet->size());
    EXPECT_EQ(thousands.sheet->width(), CleanupConfirmSheet::kWidth);
}

TEST(CleanupConfirmSheet, Is560WideWhateverItsTexts)
{
    // Thirty long hyphenated words serve as title, row title and, doubled, as message, all of
    // which push the sheet to grow wider.
    QString longText;
    for (int i = 0; i < 30; ++i)
        longText += QStringLiteral("очень-длинное-слово-без-пробелов ");
    Sheet sheet(makeLines(3, longText + QStringLiteral("конец")), longText, longText + longText);
    sheet.showActive();
    EXPECT_EQ(sheet.sheet->width(), CleanupConfirmSheet::kWidth);
    // The message wraps in full: never cut, so it is many lines tall.
    ThemedLabel *message = sheet.sheet->messageLabel();
    EXPECT_GT(message->height(), 8 * QFontMetrics(message->font()).height());
    EXPECT_LE(message->geometry().right(), CleanupConfirmSheet::kWidth - 26);
    // The rows keep the whole text for assistive tools; only their painting elides it.
    const QModelIndex first = sheet.sheet->listView()->model()->index(0, 0);
    // The row title goes on with one more word after longText, so this compares the beginning
    // only.
    EXPECT_TRUE(first.data(Qt::AccessibleTextRole).toString().startsWith(longText));
}

TEST(CleanupConfirmSheet, ReturnPressesTheFocusedButtonAndOtherwiseConfirmsWhileEscapeAlwaysCancels)
{
    // Where the focus is when the key is pressed. With opening it is left wherever the sheet put
    // it.
    enum class Place { opening, list, cancel, confirm };
    struct Case {
        const char *name;
        Place place;
        Qt::Key key;
        int cancels;
        int confirms;
    };
    // Return and Enter belong to a focused button first, so on Cancel they must cancel. Anywhere
    // else they confirm. Escape cancels even on the confirm button. The last two columns are the
    // calls expected after that one key.
    const Case cases[] = {
        { "ReturnWhereTheSheetOpens", Place::opening, Qt::Key_Return, 0, 1 },
        { "EnterWhereTheSheetOpens", Place::opening, Qt::Key_Enter, 0, 1 },
        { "ReturnOnTheList", Place::list, Qt::Key_Return, 0, 1 },
        { "ReturnOnCancel", Place::cancel, Qt::Key_Return, 1, 0 },
        { "EnterOnCancel", Place::cancel, Qt::Key_Enter, 1, 0 },
        { "SpaceOnCancel", Place::cancel, Qt::Key_Space, 1, 0 },
        { "ReturnOnConfirm", Place::confirm, Qt::Key_Return, 0, 1 },
        { "EscapeOnConfirm", Place::confirm, Qt::Key_Escape, 1, 0 },
        { "EscapeOnTheList", Place::list, Qt::Key_Escape, 1, 0 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A new sheet for each row, so the counters start at zero and the focus at its opening
        // place.
        Sheet sheet(makeLines(3));
        sheet.showActive();
        // Reached as a keyboard user does: Tab from where the sheet opens.
        if (c.place == Place::list)
            sheet.sheet->listView()->setFocus(Qt::TabFocusReason);
        else if (c.place != Place::opening) {
            QWidget *wanted = c.place == Place::cancel ? static_cast<QWidget *>(sheet.sheet->cancelButton())
                                                       : sheet.sheet->confirmButton();
            // The limit of 4 ends the loop if the button is never reached. With the list first,
            // then Cancel and Confirm, two Tabs are enough.
            for (int i = 0; i < 4 && sheet.sheet->focusWidget() != wanted; ++i)
                QTest::keyClick(sheet.sheet->focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(sheet.sheet->focusWidget(), wanted);
        }
        // Sent to the focused widget, as a real key would be. The sheet gets its turn only if that
        // widget leaves the key unhandled, which is the order under test.
        QTest::keyClick(sheet.sheet->focusWidget(), c.key);
        EXPECT_EQ(sheet.cancels, c.cancels);
        EXPECT_EQ(sheet.confirms, c.confirms);
        // The sheet never closes itself.
        EXPECT_TRUE(sheet.sheet->isVisible());
    }
}

TEST(CleanupConfirmSheet, OpensOnItsListAndEveryStopShowsTheRing)
{
    Sheet sheet(makeLines(74));
    sheet.showActive();
    QListView *list = sheet.sheet->listView();
    EXPECT_EQ(sheet.sheet->focusWidget(), list);
    // The list stands at both ends, so the walk also proves that Tab on the last button wraps
    // round to the start.
    const std::vector<QWidget *> stops
        = { list, sheet.sheet->cancelButton(), sheet.sheet->confirmButton(), list };
    for (std::size_t i = 0; i < stops.size(); ++i) {
        QWidget *stop = stops[i];
        ASSERT_EQ(sheet.sheet->focusWidget(), stop) << i;
        // A ring is looked for among the siblings of its control, because it shares the parent.
        // Other controls there may have rings too, hence the check of control() below.
        const auto rings = stop->parentWidget()->findChildren<FocusRing *>(Qt::FindDirectChildrenOnly);
        const auto shown = std::count_if(rings.begin(), rings.end(),
            [&](FocusRing *ring) { return ring->control() == stop && ring->isVisible(); });
        EXPECT_EQ(shown, 1) << "a ring around stop " << i;
        // Moves on to the stop that the next round expects.
        QTest::keyClick(stop, Qt::Key_Tab);
    }
    // A click on a button focuses it without a ring.
    QTest::mouseClick(sheet.sheet->confirmButton(), Qt::LeftButton);
    EXPECT_FALSE(sheet.sheet->confirmButton()->showsFocusRing());
}

TEST(CleanupConfirmSheet, TheListIsReadLineByLineFromTheKeyboard)
{
    Sheet sheet(makeLines(74));
    sheet.showActive();
    QListView *list = sheet.sheet->listView();
    ASSERT_EQ(sheet.sheet->focusWidget(), list);
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(list);
    ASSERT_NE(view, nullptr);
    // Every row counts, including those scrolled out of view.
    EXPECT_EQ(view->childCount(), 74);
    EXPECT_FALSE(view->state().invisible);
    EXPECT_TRUE(view->state().focusable);
    EXPECT_TRUE(view->state().focused);
    // Kept to prove later that the view has moved.
    const int before = list->verticalScrollBar()->value();
    for (int i = 0; i < 10; ++i) {
        QTest::keyClick(list, Qt::Key_Down);
        QAccessibleInterface *line = view->focusChild();
        ASSERT_NE(line, nullptr) << i;
        // The first Down must land on row 1, so row 0 has to be current as soon as the list has
        // focus. After press i the current row is i + 1.
        EXPECT_TRUE(line->text(QAccessible::Name).startsWith(QStringLiteral("Приложение %1").arg(i + 1)))
            << line->text(QAccessible::Name).toStdString();
    }
    EXPECT_GT(list->verticalScrollBar()->value(), before) << "the list scrolls after the keyboard";
}

TEST(CleanupConfirmSheet, TheButtonsCallTheirCallbacksOnce)
{
    Sheet sheet(makeLines(1));
    sheet.showActive();
    EXPECT_EQ(sheet.sheet->cancelButton()->title(), QStringLiteral("Отмена"));
    EXPECT_EQ(sheet.sheet->cancelButton()->buttonStyle(), ButtonStyle::secondary);
    EXPECT_EQ(sheet.sheet->confirmButton()->title(), QStringLiteral("Переместить в Корзину"));
    EXPECT_EQ(sheet.sheet->confirmButton()->buttonStyle(), ButtonStyle::primary);
    QTest::mouseClick(sheet.sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.cancels, 1);
    // The same sheet is still open after Cancel, so the second button can be tried on it.
    QTest::mouseClick(sheet.sheet->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(sheet.confirms, 1);
    EXPECT_TRUE(sheet.sheet->isVisible());
}

TEST(CleanupConfirmSheet, TheCallerClosesItInsideTheCallbacks)
{
    Sheet sheet(makeLines(1));
    // Closing happens while the sheet is still handling the key, so the sheet has to cope with
    // being hidden by its own callback.
    sheet.onCancel = [&sheet] {
        ++sheet.cancels;
        sheet.sheet->close();
    };
    sheet.showActive();
    // Sent to the sheet itself, not to the widget that has the focus.
    QTest::keyClick(sheet.sheet.get(), Qt::Key_Escape);
    EXPECT_EQ(sheet.cancels, 1);
    EXPECT_FALSE(sheet.sheet->isVisible());

    Sheet deleted(makeLines(1));
    deleted.onConfirm = [&deleted] {
        ++deleted.confirms;
        deleted.sheet->hide();
        // Deferred, because the sheet is still in the middle of the key event that led here.
        deleted.sheet->deleteLater();
        // Gives up ownership, so that the unique_ptr does not delete the sheet a second time.
        deleted.sheet.release();
    };
    deleted.showActive();
    // Taken before the key press, as the unique_ptr is empty afterwards.
    QPointer<CleanupConfirmSheet> guard(deleted.sheet.get());
    QTest::keyClick(deleted.sheet.get(), Qt::Key_Return);
    EXPECT_EQ(deleted.confirms, 1);
    // The deferred deletion needs the event loop, which runs while this waits.
    EXPECT_TRUE(QTest::qWaitFor([&] { return guard.isNull(); }, 2000));
}

TEST(CleanupConfirmSheet, TheWindowsCloseButtonOnlyCancels)
{
    Sheet sheet(makeLines(1));
    sheet.showActive();
    QCloseEvent event;
    // A spontaneous event is one that came from the window system. That separates the window's own
    // close button, which must only cancel, from a close() made in a callback, which must go
    // through.
    QSpontaneKeyEvent::setSpontaneous(&event);
    qApp->notify(sheet.sheet.get(), &event); // sendEvent would clear the spontaneous flag
    // A refused close leaves the event ignored. Together with one cancel and a visible window,
    // this shows the decision was handed to the caller.
    EXPECT_FALSE(event.isAccepted());
    EXPECT_EQ(sheet.cancels, 1);
    EXPECT_TRUE(sheet.sheet->isVisible());
}
