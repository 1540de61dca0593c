/*
 * Pins the exact texts of the alerts shown after files are moved, after a move is undone and after
 * a scan gives warnings. Most tests call the ReportAlerts functions directly with counts, sizes
 * and generated failures, and compare title and message whole. The warnings test goes through the
 * model, because there the alert is stored as model state. The expected strings are user-facing
 * Russian, so plural forms, blank lines and cut-off counts are part of what is checked.
 */
#include <AppModelFixture.h>

#include "Model/ReportAlerts.h"
#include "TableCases.h"
#include <DisplayFormat.h>

using namespace ModelTesting;
using namespace Pellistrander;
using CleanCore::TrashFailure;
using CleanCore::UndoReport;

namespace {

// Numbering starts at 1, so the expected lines read "item1: причина 1". A count of 0 gives an
// empty list, which stands for an operation without failures.
std::vector<TrashFailure> failures(int count)
{
    std::vector<TrashFailure> result;
    for (int i = 1; i <= count; ++i)
        result.emplace_back(
            QStringLiteral("/home/u/Library/Caches/item%1").arg(i), QStringLiteral("причина %1").arg(i));
    return result;
}

// Expected at the end of each message where something was moved, and absent when nothing was.
const QString kJournalHint = QStringLiteral("Вернуть перемещённое можно в разделе «Журнал».");

struct MovedCase {
    int count;
    const char *noun;
};

void PrintTo(const MovedCase &c, std::ostream *os)
{
    CaseFields(os, "MovedCase").field("count", c.count).field("noun", QString::fromUtf8(c.noun));
}

class MovedNoun : public ::testing::TestWithParam<MovedCase> { };

} // namespace

// The noun depends on the last digits of the count: 1 and 21 take the singular, 22 takes the form
// for two to four, and 11 takes the plural although it ends in 1. 2048 bytes must print as 2 КБ.
TEST_P(MovedNoun, CountIsFollowedByItsNoun)
{
    const AppAlert alert = ReportAlerts::reportAlert(
        GetParam().count, 2048, {}, QStringLiteral("Остатки перемещены в Корзину"));
    EXPECT_EQ(alert.title, QStringLiteral("Остатки перемещены в Корзину"));
    EXPECT_EQ(alert.message,
        QStringLiteral("В Корзину перемещено: %1 %2 на 2 КБ.\n\n")
                .arg(GetParam().count)
                .arg(QString::fromUtf8(GetParam().noun))
            + kJournalHint);
}

INSTANTIATE_TEST_SUITE_P(Reports, MovedNoun,
    ::testing::Values(MovedCase { 1, "объект" }, MovedCase { 11, "объектов" }, MovedCase { 21, "объект" },
        MovedCase { 22, "объекта" }),
    [](const auto &test) { return std::to_string(test.param.count); });

TEST(ReportAlertsTest, OneApplicationOf512Bytes)
{
    const AppAlert alert
        = ReportAlerts::reportAlert(1, 512, {}, QStringLiteral("Приложения перемещены в Корзину"));
    EXPECT_EQ(alert.title, QStringLiteral("Приложения перемещены в Корзину"));
    // Splitting at line breaks turns the blank line between the two paragraphs into an empty
    // string.
    EXPECT_EQ(alert.message.split('\n'),
        (QStringList { QStringLiteral("В Корзину перемещено: 1 объект на ")
                + CleanCore::DisplayFormat::bytes(512) + QStringLiteral("."),
            QString(), kJournalHint }));
    // The message above is built with the formatter itself, so this check fixes what the formatter
    // really prints.
    EXPECT_EQ(CleanCore::DisplayFormat::bytes(512), QStringLiteral("512 Б"));
}

TEST(ReportAlertsTest, TwoMovedAndSixFailures)
{
    const AppAlert alert = ReportAlerts::reportAlert(
        2, 1536, failures(6), QStringLiteral("Лишние копии перемещены в Корзину"));
    // Any failure beside a success replaces the title passed in with the one for a partial result.
    EXPECT_EQ(alert.title, QStringLiteral("Готово частично"));
    // Four of the six failures are listed and the other two are only counted: 6 − 4 = 2. The 1536
    // bytes print as 1,5 with a decimal comma.
    EXPECT_EQ(alert.message.split('\n'),
        (QStringList { QStringLiteral("В Корзину перемещено: 2 объекта на 1,5 КБ."), QString(),
            QStringLiteral("Не удалось обработать: 6. Эти объекты остались на месте."),
            QStringLiteral("• item1: причина 1"), QStringLiteral("• item2: причина 2"),
            QStringLiteral("• item3: причина 3"), QStringLiteral("• item4: причина 4"),
            QStringLiteral("…и ещё 2."), QString(), kJournalHint }));
}

TEST(ReportAlertsTest, NothingMoved)
{
    // With nothing moved the passed title is not used, which the word "unused" makes visible if it
    // ever leaks through.
    const AppAlert withFailures = ReportAlerts::reportAlert(0, 0, failures(2), QStringLiteral("unused"));
    EXPECT_EQ(withFailures.title, QStringLiteral("Ничего не перемещено"));
    EXPECT_EQ(withFailures.message,
        QStringLiteral("Файлы остались на месте.\n\n• item1: причина 1\n• item2: причина 2"));

    // No failure is available to list here, so a general sentence takes the place of the bullet
    // lines.
    const AppAlert withoutFailures = ReportAlerts::reportAlert(0, 0, {}, QStringLiteral("unused"));
    EXPECT_EQ(withoutFailures.title, QStringLiteral("Ничего не перемещено"));
    EXPECT_EQ(withoutFailures.message,
        QStringLiteral("Файлы остались на месте.\n\nНе удалось выполнить операцию."));
    // Each alert gets its own id, even when two alerts share a title.
    EXPECT_NE(withFailures.id, withoutFailures.id);
}

TEST(ReportAlertsTest, FailureLines)
{
    EXPECT_EQ(ReportAlerts::failureLines({}), QString());
    // Four failures fit without a closing line; the fifth is the first to be replaced by a count.
    EXPECT_EQ(ReportAlerts::failureLines(failures(4)).split('\n').size(), 4);
    EXPECT_EQ(ReportAlerts::failureLines(failures(5)).split('\n').last(), QStringLiteral("…и ещё 1."));
    // A failure of the journal as a whole names the root folder.
    EXPECT_EQ(
        ReportAlerts::failureLines({ TrashFailure(QStringLiteral("/"), QStringLiteral("Журнал сломан")) }),
        QStringLiteral("• /: Журнал сломан"));
}

namespace {

struct UndoCase {
    const char *name;
    int restored;
    int failed;
    QString title;
    QString message;
};

// Lets a failed case print its fields by name; GoogleTest looks it up through the namespace of the
// struct.
void PrintTo(const UndoCase &undoCase, std::ostream *os)
{
    CaseFields(os, undoCase.name)
        .field("restored", undoCase.restored)
        .field("failed", undoCase.failed)
        .field("title", undoCase.title)
        .field("message", undoCase.message);
}

class UndoOutcome : public ::testing::TestWithParam<UndoCase> { };

} // namespace

// Only the number of restored paths reaches the expected texts, while the failures also supply the
// bullet lines.
TEST_P(UndoOutcome, TitleAndMessage)
{
    QStringList restored;
    for (int i = 0; i < GetParam().restored; ++i)
        restored.append(QStringLiteral("/home/u/file%1").arg(i));
    const AppAlert alert = ReportAlerts::undoAlert(UndoReport(restored, failures(GetParam().failed)));
    EXPECT_EQ(alert.title, GetParam().title);
    EXPECT_EQ(alert.message, GetParam().message);
}

// The cases cover each combination of restored and failed: only restored, both, only failed, and
// neither. Neither means there was nothing left to bring back, so it is reported as already done
// and not as a failure.
INSTANTIATE_TEST_SUITE_P(Reports, UndoOutcome,
    ::testing::Values(
        UndoCase { "ThreeRestored", 3, 0, QStringLiteral("Возвращено: 3 объекта"),
            QStringLiteral("Объекты восстановлены из Корзины. Запустите сканирование заново, чтобы обновить "
                           "списки.") },
        UndoCase { "OneRestored", 1, 0, QStringLiteral("Возвращено: 1 объект"),
            QStringLiteral("Объекты восстановлены из Корзины. Запустите сканирование заново, чтобы обновить "
                           "списки.") },
        UndoCase { "Partly", 2, 1, QStringLiteral("Возврат выполнен частично"),
            QStringLiteral("Восстановлено: 2.\n\n• item1: причина 1") },
        UndoCase { "Failed", 0, 2, QStringLiteral("Возврат не удался"),
            QStringLiteral("Не удалось вернуть объекты.\n\n• item1: причина 1\n• item2: причина 2") },
        UndoCase { "AllBackAlready", 0, 0, QStringLiteral("Всё уже возвращено"),
            QStringLiteral("Эти объекты уже находятся на прежних местах.") }),
    CaseName());

namespace {

// Starts with two line breaks, so it can be appended straight to the list and still form its own
// paragraph.
const QString kHint = QStringLiteral(
    "\n\nСовет: «Полный доступ к диску» в «Помощнике настройки» может помочь открыть защищённые папки.");

QStringList warnings(int count)
{
    QStringList result;
    for (int i = 1; i <= count; ++i)
        result.append(QStringLiteral("Предупреждение %1").arg(i));
    return result;
}

using AppModelWarnings = AppModelTest;

} // namespace

TEST_F(AppModelWarnings, NoneTwelveAndThirteen)
{
    AppModel &model = makeModel();
    // An empty list must not open an alert at all.
    model.showWarnings({}, QStringLiteral("Предупреждения"));
    EXPECT_FALSE(model.alert());

    model.showWarnings(warnings(12), QStringLiteral("Предупреждения сканирования"));
    // ASSERT stops the test here, since the next lines dereference the optional.
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Предупреждения сканирования"));
    EXPECT_EQ(model.alert()->message, warnings(12).join('\n') + kHint);

    model.showWarnings(warnings(13), QStringLiteral("Предупреждения"));
    // Twelve warnings are the most that are listed in full. With 13, the first 12 stay and the
    // last becomes "…и ещё 1.", placed before the hint. The new alert replaces the one still set
    // from the call above.
    EXPECT_EQ(model.alert()->message, warnings(12).join('\n') + QStringLiteral("\n…и ещё 1.") + kHint);
}
