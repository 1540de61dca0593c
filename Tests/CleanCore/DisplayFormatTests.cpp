/*
 * Checks that DisplayFormat gives the same fixed Russian text for sizes, counts, dates, relative
 * times and home paths. The size, date and relative-time tables are each read twice: once by the
 * formatter's own test and once by the last test, which repeats them under three other locale
 * settings. Expected texts are UTF-8 bytes decoded with fromUtf8 just before the comparison. The
 * last test changes settings of the whole process and puts them back when its loops are done.
 */
#include "DisplayFormat.h"

#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <clocale>
#include <limits>
#include <string>

using namespace CleanCore;

namespace {

std::string s(const QString &text)
{
    return text.toStdString();
}

// Wall-clock time on this machine, handed over in UTC as the engine's dates are; the formats must show
// the same wall-clock time again whatever the machine's time zone.
QDateTime local(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::LocalTime).toUTC();
}

// Units are powers of 1024, so 1536 bytes read as 1,5 and not 1,54.
constexpr qint64 KiB = 1024;
constexpr qint64 MiB = KiB * 1024;
constexpr qint64 GiB = MiB * 1024;
constexpr qint64 TiB = GiB * 1024;

struct BytesCase {
    qint64 size;
    const char *expected;
};
// Rows sit on both sides of each step. Below 10 up to two fraction digits are kept, below 100 one,
// from 100 on none, and trailing zeros are dropped: 5 GiB + 400 MiB is 5.390625 and reads 5,39.
// Negative sizes count as zero, including the minimum, which has no positive counterpart in
// qint64. The maximum is a hair under 8388608 TiB and rounds up to it, as there is no larger unit.
const BytesCase kBytesCases[] = {
    { -1, "0 Б" },
    { std::numeric_limits<qint64>::min(), "0 Б" },
    { 0, "0 Б" },
    { 1, "1 Б" },
    { 1023, "1023 Б" },
    { 1024, "1 КБ" },
    { 1536, "1,5 КБ" },
    { 1152, "1,12 КБ" }, // 1,125: half to even
    { 1408, "1,38 КБ" }, // 1,375: half to even
    { 10239, "10 КБ" }, // 9,999… rounds up to 10
    { 10240, "10 КБ" },
    { 10752, "10,5 КБ" },
    { 12544, "12,2 КБ" }, // 12,25: one fraction digit from 10 on, half to even
    { 13056, "12,8 КБ" }, // 12,75
    { 102349, "100 КБ" }, // 99,95… rounds to 100 with its one fraction digit
    { 102400, "100 КБ" },
    { 1048064, "1024 КБ" }, // 1023,5: no fraction from 100 on, half to even
    { 1048575, "1024 КБ" }, // the unit is chosen before rounding
    { MiB, "1 МБ" },
    { MiB + MiB / 2, "1,5 МБ" },
    { 734003200, "700 МБ" },
    { GiB, "1 ГБ" },
    { 5 * GiB + 400 * MiB, "5,39 ГБ" },
    { TiB, "1 ТБ" },
    { 1024 * TiB, "1024 ТБ" },
    { 10000 * TiB, "10000 ТБ" }, // no grouping separator
    { std::numeric_limits<qint64>::max(), "8388608 ТБ" },
};

struct DateCase {
    QDateTime date;
    const char *expectedDate;
    const char *expectedDateTime;
};
// The day has no leading zero, hours and minutes have two digits, and "мая" is a whole word and
// takes no full stop. The midnight row catches a missing conversion from UTC: three hours east of
// UTC that moment is still 21:00 on 8 January.
const DateCase kDateCases[] = {
    { local(2026, 12, 31, 14, 5), "31 дек. 2026", "31 дек. 2026, 14:05" },
    { local(2005, 5, 1, 9, 7), "1 мая 2005", "1 мая 2005, 09:07" },
    { local(2024, 1, 9, 0, 0), "9 янв. 2024", "9 янв. 2024, 00:00" },
    { local(2023, 9, 30, 23, 59), "30 сент. 2023", "30 сент. 2023, 23:59" },
    { local(2010, 2, 28, 12, 30), "28 февр. 2010", "28 февр. 2010, 12:30" },
};

// Noon leaves room for the rows a few hours earlier to stay on the same calendar day. It must stay
// above kRelativeCases, which is built from it: objects of one source file are initialised in the
// order they are written.
const QDateTime kReference = local(2026, 3, 15, 12, 0, 0);

struct RelativeCase {
    QDateTime date;
    const char *expected;
};
// Only the largest unit is shown and the rest is cut off: 3 hours and 59 seconds read as 3 hours.
// One day and two days have words of their own in both directions, while a single week, month or
// year in the past reads as the last one.
const RelativeCase kRelativeCases[] = {
    { kReference, "сейчас" },
    { kReference.addMSecs(-400), "сейчас" },
    { kReference.addSecs(-5), "5 секунд назад" },
    { kReference.addSecs(-21 * 60), "21 минуту назад" },
    { kReference.addSecs(-3600), "1 час назад" },
    { kReference.addSecs(-3 * 3600 - 59), "3 часа назад" },
    { local(2026, 3, 14, 12), "вчера" },
    { local(2026, 3, 14, 6), "вчера" }, // one day and six hours: the day counts
    { local(2026, 3, 13, 12), "позавчера" },
    { local(2026, 3, 12, 12), "3 дня назад" },
    { local(2026, 3, 8, 12), "на прошлой неделе" },
    { local(2026, 3, 1, 12), "2 недели назад" },
    { local(2026, 2, 15, 12), "в прошлом месяце" },
    { local(2025, 12, 15, 12), "3 месяца назад" },
    { local(2025, 3, 15, 12), "в прошлом году" },
    { local(2025, 1, 10, 12), "в прошлом году" }, // one year and two months: the year counts
    { local(2021, 3, 15, 12), "5 лет назад" },
    { kReference.addSecs(30), "через 30 секунд" },
    { local(2026, 3, 16, 12), "завтра" },
    { local(2026, 3, 17, 12), "послезавтра" },
    { local(2026, 5, 15, 12), "через 2 месяца" },
    { local(2029, 3, 15, 12), "через 3 года" },
};

} // namespace

TEST(DisplayFormat, Bytes)
{
    for (const BytesCase &c : kBytesCases)
        EXPECT_EQ(DisplayFormat::bytes(c.size), QString::fromUtf8(c.expected)) << c.size;
}

// The last two digits decide first: 11 to 14 take the third form, so 111 differs from 101.
// Otherwise a last digit of 1 takes the first form, 2 to 4 the second, and the rest the third.
// Negative counts take the third form whatever their digits, so -21 differs from 21.
TEST(DisplayFormat, Plural)
{
    const DisplayFormat::PluralForms forms
        = { QStringLiteral("файл"), QStringLiteral("файла"), QStringLiteral("файлов") };
    struct Case {
        qint64 count;
        QString expected;
    };
    const Case cases[] = {
        { 1, forms.one },
        { 21, forms.one },
        { 101, forms.one },
        { 1001, forms.one },
        { 2, forms.few },
        { 3, forms.few },
        { 4, forms.few },
        { 22, forms.few },
        { 104, forms.few },
        { 0, forms.many },
        { 5, forms.many },
        { 11, forms.many },
        { 12, forms.many },
        { 14, forms.many },
        { 25, forms.many },
        { 111, forms.many },
        { 112, forms.many },
        { 1000000, forms.many },
        { -1, forms.many },
        { -2, forms.many },
        { -21, forms.many },
        { std::numeric_limits<qint64>::min(), forms.many },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayFormat::plural(c.count, forms), c.expected) << c.count;
}

TEST(DisplayFormat, DateAndDateTime)
{
    for (const DateCase &c : kDateCases) {
        EXPECT_EQ(DisplayFormat::date(c.date), QString::fromUtf8(c.expectedDate)) << c.expectedDate;
        EXPECT_EQ(DisplayFormat::dateTime(c.date), QString::fromUtf8(c.expectedDateTime))
            << c.expectedDateTime;
        // The same moment given in local time reads the same.
        EXPECT_EQ(DisplayFormat::dateTime(c.date.toLocalTime()), QString::fromUtf8(c.expectedDateTime));
    }
    // A default-constructed QDateTime is invalid and gives empty text. Qt treats null and empty
    // strings as equal, so either would pass.
    EXPECT_EQ(DisplayFormat::date(QDateTime()), QString());
    EXPECT_EQ(DisplayFormat::dateTime(QDateTime()), QString());
}

TEST(DisplayFormat, RelativeUsesTheLargestCalendarUnit)
{
    for (const RelativeCase &c : kRelativeCases)
        EXPECT_EQ(DisplayFormat::relative(c.date, kReference), QString::fromUtf8(c.expected)) << c.expected;
    // One invalid date on either side is enough for an empty result.
    EXPECT_EQ(DisplayFormat::relative(QDateTime(), kReference), QString());
    EXPECT_EQ(DisplayFormat::relative(kReference, QDateTime()), QString());
}

TEST(DisplayFormat, AbbreviatedPath)
{
    QTemporaryDir dir;
    const QString home = dir.path() + QStringLiteral("/Caf\u00E9 home");
    // The same visible name with the accent as a separate combining character. The strings differ,
    // yet both must be recognised as home. Neither folder is created on disk, so only the text of
    // the path can tell.
    const QString decomposedHome = dir.path() + QStringLiteral("/Cafe\u0301 home");
    ScopedEnvironmentVariable homeVariable("HOME", QFile::encodeName(home));
    struct Case {
        QString path;
        QString expected;
    };
    const Case cases[] = {
        { home, QStringLiteral("~") },
        { home + QStringLiteral("/Documents/report.pdf"), QStringLiteral("~/Documents/report.pdf") },
        { home + QStringLiteral("/Library"), QStringLiteral("~/Library") },
        { decomposedHome + QStringLiteral("/Library"), QStringLiteral("~/Library") },
        { QStringLiteral("/Applications"), QStringLiteral("/Applications") },
        { QStringLiteral("/"), QStringLiteral("/") },
        // Only the whole folder name is replaced.
        { home + QStringLiteral("Other/x"), home + QStringLiteral("Other/x") },
        { dir.path(), dir.path() },
        // A byte that is not UTF-8 (kept as an escape) is shown as U+FFFD.
        { home + QStringLiteral("/app") + QChar(0xDCFF), QStringLiteral("~/app\uFFFD") },
        { QStringLiteral("/x") + QChar(0xDCC3) + QStringLiteral("y"), QStringLiteral("/x\uFFFDy") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(DisplayFormat::abbreviatedPath(c.path), c.expected) << s(c.path);
}

TEST(DisplayFormat, IgnoresTheMachineLocale)
{
    // A default-constructed QLocale takes the current default, which makes this a saved copy to
    // restore at the end.
    const QLocale previousQtLocale;
    const icu::Locale previousIcuLocale = icu::Locale::getDefault();
    // Copied into a string at once, because later setlocale calls may overwrite the buffer the
    // returned pointer refers to.
    const std::string previousCLocale = std::setlocale(LC_ALL, nullptr);

    struct Setting {
        QLocale qtLocale;
        const char *icuLocale;
        const char *cLocale;
    };
    // These locales write numbers differently from each other and from the expected text: a
    // formatter that followed the English default would print 1.5 where 1,5 is expected.
    const Setting settings[] = {
        { QLocale(QLocale::English, QLocale::UnitedStates), "en_US", "en_US.UTF-8" },
        { QLocale(QLocale::German, QLocale::Germany), "de_DE", "de_DE.UTF-8" },
        { QLocale(QLocale::French, QLocale::France), "fr_FR", "C.UTF-8" },
    };
    for (const Setting &setting : settings) {
        QLocale::setDefault(setting.qtLocale);
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale(setting.icuLocale), status);
        // The C locale may not be installed on this machine; the Qt and ICU defaults change regardless.
        std::setlocale(LC_ALL, setting.cLocale);
        const std::string context = setting.icuLocale;

        for (const BytesCase &c : kBytesCases)
            EXPECT_EQ(DisplayFormat::bytes(c.size), QString::fromUtf8(c.expected))
                << context << " " << c.size;
        for (const DateCase &c : kDateCases) {
            EXPECT_EQ(DisplayFormat::date(c.date), QString::fromUtf8(c.expectedDate)) << context;
            EXPECT_EQ(DisplayFormat::dateTime(c.date), QString::fromUtf8(c.expectedDateTime)) << context;
        }
        for (const RelativeCase &c : kRelativeCases)
            EXPECT_EQ(DisplayFormat::relative(c.date, kReference), QString::fromUtf8(c.expected)) << context;
    }

    // The three defaults belong to the whole process, so tests that run later would inherit the
    // last setting. The checks above are EXPECT and not ASSERT, so a mismatch does not leave the
    // function before this point.
    QLocale::setDefault(previousQtLocale);
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(previousIcuLocale, status);
    std::setlocale(LC_ALL, previousCLocale.c_str());
}
