#include "DisplayFormat.h"

#include "PathSafety.h"
#include "Platform/PathBytes.h"
#include "TextRules.h"

#include <QLocale>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>

#include <array>
#include <memory>

namespace CleanCore::DisplayFormat {

namespace {

const icu::Locale &russianIcuLocale()
{
    static const icu::Locale locale("ru", "RU");
    return locale;
}

QLocale russianLocale()
{
    return QLocale(QLocale::Russian, QLocale::Russia);
}

QString fromIcu(const icu::UnicodeString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ICU rather than QLocale: ICU rounds the shortest decimal form half to even (1.125 → "1,12",
// 12.35 → "12,4"), and grouping can be switched off.
QString russianNumber(double value, int maxFractionDigits)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text
        = icu::number::NumberFormatter::withLocale(russianIcuLocale())
              .precision(icu::number::Precision::minMaxFraction(0, maxFractionDigits))
              .grouping(UNUM_GROUPING_OFF)
              .roundingMode(UNUM_ROUND_HALFEVEN)
              .formatDouble(value, status)
              .toString(status);
    if (U_FAILURE(status))
        return QString();
    return fromIcu(text);
}

} // namespace

QString bytes(qint64 sizeBytes)
{
    static const std::array<const char16_t *, 5> units = { u"Б", u"КБ", u"МБ", u"ГБ", u"ТБ" };
    if (sizeBytes < 0)
        return QStringLiteral("0 Б");
    if (sizeBytes < 1024)
        return QString::number(sizeBytes) + QStringLiteral(" Б");

    double value = static_cast<double>(sizeBytes) / 1024.0;
    std::size_t unit = 1;
    while (value >= 1024.0 && unit + 1 < units.size()) {
        value /= 1024.0;
        ++unit;
    }
    const int maxFractionDigits = value >= 100.0 ? 0 : (value >= 10.0 ? 1 : 2);
    QString number = russianNumber(value, maxFractionDigits);
    // QString::number is locale-free, unlike printf, which follows the process's C locale.
    if (number.isEmpty())
        number = QString::number(value, 'f', 1);
    return number + QLatin1Char(' ') + QString::fromUtf16(units[unit]);
}

QString plural(qint64 count, const PluralForms &forms)
{
    // Remainders keep the sign of count, so negative counts fall through to the many form.
    const qint64 lastDigit = count % 10;
    const qint64 lastTwo = count % 100;
    if (lastDigit == 1 && lastTwo != 11)
        return forms.one;
    if (lastDigit >= 2 && lastDigit <= 4 && (lastTwo < 12 || lastTwo > 14))
        return forms.few;
    return forms.many;
}

QString date(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    return russianLocale().toString(date.toLocalTime(), u"d MMM yyyy");
}

QString dateTime(const QDateTime &date)
{
    if (!date.isValid())
        return QString();
    return russianLocale().toString(date.toLocalTime(), u"d MMM yyyy, HH:mm");
}

QString relative(const QDateTime &date, const QDateTime &reference)
{
    if (!date.isValid() || !reference.isValid())
        return QString();

    UErrorCode status = U_ZERO_ERROR;
    // The locale's calendar in the machine's time zone; fieldDifference walks from the reference towards
    // the date one field at a time, so each field holds what the larger ones left over.
    std::unique_ptr<icu::Calendar> calendar(icu::Calendar::createInstance(russianIcuLocale(), status));
    if (U_FAILURE(status) || !calendar)
        return QString();
    calendar->setTime(static_cast<UDate>(reference.toMSecsSinceEpoch()), status);

    struct Field {
        UCalendarDateFields calendarField;
        URelativeDateTimeUnit unit;
    };
    static const Field fields[] = {
        { UCAL_YEAR, UDAT_REL_UNIT_YEAR },
        { UCAL_MONTH, UDAT_REL_UNIT_MONTH },
        { UCAL_WEEK_OF_YEAR, UDAT_REL_UNIT_WEEK },
        { UCAL_DATE, UDAT_REL_UNIT_DAY },
        { UCAL_HOUR_OF_DAY, UDAT_REL_UNIT_HOUR },
        { UCAL_MINUTE, UDAT_REL_UNIT_MINUTE },
        { UCAL_SECOND, UDAT_REL_UNIT_SECOND },
    };
    const UDate target = static_cast<UDate>(date.toMSecsSinceEpoch());
    int32_t offset = 0;
    URelativeDateTimeUnit unit = UDAT_REL_UNIT_SECOND;
    for (const Field &field : fields) {
        const int32_t difference = calendar->fieldDifference(target, field.calendarField, status);
        if (U_FAILURE(status))
            return QString();
        if (difference != 0) {
            offset = difference;
            unit = field.unit;
            break;
        }
    }

    icu::RelativeDateTimeFormatter formatter(
        russianIcuLocale(), nullptr, UDAT_STYLE_LONG, UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    // The named form: a word for the day where the language has one ("вчера"), else a count of units.
    formatter.format(static_cast<double>(offset), unit, text, status);
    if (U_FAILURE(status))
        return QString();
    return fromIcu(text);
}

QString abbreviatedPath(const QString &path)
{
    // For the screen: a byte of a name that is not UTF-8 shows as U+FFFD.
    const QString shown = PathBytes::displayText(path);
    const QString home = PathBytes::displayText(PathSafety::homeDirectory());
    if (TextRules::equals(shown, home))
        return QStringLiteral("~");
    const QString homePrefix = home + QLatin1Char('/');
    if (shown.startsWith(homePrefix))
        return QLatin1Char('~') + shown.mid(home.size());
    // The same folder written in another normalisation form.
    if (TextRules::hasPrefix(shown, homePrefix)) {
        const QString normalized = TextRules::nfc(shown);
        return QLatin1Char('~') + normalized.mid(TextRules::nfc(home).size());
    }
    return shown;
}

} // namespace CleanCore::DisplayFormat
