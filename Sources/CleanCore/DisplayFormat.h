#pragma once

#include <QDateTime>
#include <QString>

namespace CleanCore::DisplayFormat {

// Every format is Russian (ru_RU) whatever the machine's or the process's locale; no call keeps state,
// so all may run on any thread.

// The three Russian forms of a noun after a number: one (1, 21), few (2-4, 22), many (0, 5-20, 25).
struct PluralForms {
    QString one;
    QString few;
    QString many;
};

// "0 Б" for a negative size, "1023 Б", "1,5 КБ", "10 КБ", "1024 КБ", "1 МБ" … up to "ТБ"; no grouping.
QString bytes(qint64 sizeBytes);

// The form that follows the count; a negative count always takes the many form.
QString plural(qint64 count, const PluralForms &forms);

// "31 дек. 2026" in the machine's time zone; an invalid date gives "".
QString date(const QDateTime &date);
// "31 дек. 2026, 14:05" in the machine's time zone; an invalid date gives "".
QString dateTime(const QDateTime &date);

// How far date lies from reference, in words: "вчера", "3 месяца назад", "через 2 дня", "сейчас".
// The largest calendar unit in which they differ is used. The reference is a parameter so callers (and
// tests) decide what "now" is; an invalid date gives "".
QString relative(const QDateTime &date, const QDateTime &reference);

// The path with the current home folder at its start written as "~" ("~", "~/Documents"); others as they are.
// A text for the screen only: bytes of names that are not UTF-8 show as U+FFFD (PathBytes::displayText).
QString abbreviatedPath(const QString &path);

} // namespace CleanCore::DisplayFormat
