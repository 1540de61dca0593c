/*
 * Reads and writes a JSON array of journal entries directly on bytes, without building a document
 * tree. Reading moves one cursor forward: the constructor passes the opening bracket, each call of
 * next() decodes one entry with its items, and the closing bracket ends the sequence. Malformed
 * input throws JournalError, and the cursor is not put back. Writing appends to one buffer: the
 * constructor opens the array, add() forms one entry or restores the buffer, finish() closes the
 * array and takeBytes() hands the result over. Both directions share the same date limits, so a
 * written date can be read again.
 */
#include "JournalCodec.h"

#include "JournalStore.h"

#include <QDate>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace CleanCore::JournalCodec {

namespace {

// Unknown members may nest; deeper than this is refused rather than followed.
constexpr int kMaxNesting = 512;

// Decoding errors read like the system's error texts: lower-case start, final period, shown after a
// caller's prefix that ends in ": ".
[[noreturn]] void failDecoding(const QString &detail)
{
    // The zero stands where appendDate passes EINVAL: malformed text has no errno behind it.
    throw JournalError(
        QStringLiteral("файл журнала повреждён или имеет неверный формат (") + detail + QStringLiteral(")."),
        0);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (H. Hinnant's algorithms).
qint64 daysFromCivil(qint64 year, int month, int day)
{
    // Years are counted from March, so that a leap day is the last day of its year. 2024-02-29
    // becomes year 2023, era 5, year 23 of the era, day 365 of the year and day 8765 of the era; 5
    // * 146097 + 8765 - 719468 gives 19782.
    year -= month <= 2;
    // Rounds down for negative years too: January of year 0 counts as year -1, which must give era
    // -1 and year 399 of it, not era 0.
    const qint64 era = (year >= 0 ? year : year - 399) / 400;
    const qint64 yearOfEra = year - era * 400;
    const qint64 dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const qint64 dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra - 719468;
}

// Undoes daysFromCivil step by step: 19782 becomes day 8765 of era 5, year 23 of the era, day 365
// of the year, mp 11, and so 29 February; the final month <= 2 turns 2023 back into 2024.
void civilFromDays(qint64 days, qint64 &year, int &month, int &day)
{
    days += 719468;
    const qint64 era = (days >= 0 ? days : days - 146096) / 146097;
    const qint64 dayOfEra = days - era * 146097;
    // The corrections take out the leap days before dividing. Day 1460 is the leap day that closes
    // year 3: (1460 - 1) / 365 is 3, while 1460 / 365 would already give 4.
    const qint64 yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const qint64 dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const qint64 mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2);
}

// A date is read with a four-digit year and any UTC offset up to a day, so in UTC it can fall on the
// last day of year 0 or the first of year 10000. Writing covers the same moments, those two years
// included (as "0000" and "10000"), and reading takes them back: each side accepts what the other gives.
const qint64 kFirstWritable = daysFromCivil(0, 12, 31) * 86400;
// The last second of the day, so that the whole of 10000-01-01 is inside the range.
const qint64 kLastWritable = daysFromCivil(10000, 1, 1) * 86400 + 86399;

// Whole seconds, rounded down, so that a date before 1970 does not move to the next second either.
qint64 wholeSeconds(const QDateTime &date)
{
    const qint64 ms = date.toMSecsSinceEpoch();
    // Integer division rounds towards zero, hence the 999 for negative values: -1 ms and -1000 ms
    // both give second -1, and -1001 ms gives -2.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

// Returns -1 when a character is not an ASCII digit. The caller must make sure that from + count
// lies inside the text; with the two or four digits asked for here the value cannot overflow.
int digits(QStringView text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

bool isLeapYear(int year)
{
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// The internet date-time form: YYYY-MM-DDTHH:MM:SS, an optional fraction (dropped), then Z or a UTC
// offset (required: a date without one would be local time); the year 10000 as written for a moment of
// its first day. Only moments inside the writable range are taken.
std::optional<qint64> parseDateSeconds(QStringView text)
{
    // Dropping the leading 1 of "10000-01-01T00:00:00Z" leaves "0000-01-01T00:00:00Z", so the
    // fixed columns below serve both forms.
    const qsizetype shift = text.startsWith(u"10000-") ? 1 : 0;
    // 19 characters of date and time and at least one for the zone: this keeps each fixed index up
    // to rest[19] inside the text.
    if (text.size() < 20 + shift)
        return std::nullopt;
    const QStringView rest = text.mid(shift);
    if (rest[4] != u'-' || rest[7] != u'-' || rest[10] != u'T' || rest[13] != u':' || rest[16] != u':')
        return std::nullopt;
    const int year = shift ? 10000 : digits(rest, 0, 4), month = digits(rest, 5, 2), day = digits(rest, 8, 2);
    const int hour = digits(rest, 11, 2), minute = digits(rest, 14, 2), second = digits(rest, 17, 2);
    static const int monthDays[] = { 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31 };
    // The month is tested before it indexes monthDays. A -1 from digits() fails the lower bounds,
    // and a leap second (60) is refused.
    if (year < 0 || month < 1 || month > 12 || day < 1
        || day > monthDays[month - 1] + (month == 2 && isLeapYear(year)) || hour < 0 || hour > 23
        || minute < 0 || minute > 59 || second < 0 || second > 59)
        return std::nullopt;
    qsizetype at = 19;
    if (rest[at] == u'.') {
        const qsizetype start = ++at;
        while (at < rest.size() && rest[at] >= u'0' && rest[at] <= u'9')
            ++at;
        // A point needs at least one digit after it.
        if (at == start)
            return std::nullopt;
    }
    qint64 offset = 0;
    // The size is compared before rest[at] is read, because a fraction may have run to the end of
    // the text. Equality also refuses anything after the zone.
    if (at + 1 == rest.size() && rest[at] == u'Z') {
        offset = 0;
    } else if (at + 6 == rest.size() && (rest[at] == u'+' || rest[at] == u'-') && rest[at + 3] == u':') {
        const int offsetHours = digits(rest, at + 1, 2), offsetMinutes = digits(rest, at + 4, 2);
        if (offsetHours < 0 || offsetHours > 23 || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // The sign follows the text, and the offset is subtracted below: 2024-02-29T01:00:00+03:00
        // has offset 10800 and is 2024-02-28T22:00:00Z.
        offset = (offsetHours * 60 + offsetMinutes) * 60 * (rest[at] == u'-' ? -1 : 1);
    } else {
        return std::nullopt;
    }
    const qint64 seconds
        = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offset;
    // The range is tested after the offset is applied, since the offset can carry a date over a
    // year's end. "0000-06-01T00:00:00Z" has a valid form but is refused here.
    if (seconds < kFirstWritable || seconds > kLastWritable)
        return std::nullopt;
    return seconds;
}

QDateTime parseDate(const QString &text, const char *key)
{
    const std::optional<qint64> seconds = parseDateSeconds(text);
    if (!seconds)
        failDecoding(QStringLiteral("неверная дата в поле «%1»").arg(QLatin1String(key)));
    // The result is in UTC whatever offset the text had; the offset itself is not kept.
    return QDateTime::fromSecsSinceEpoch(*seconds, Qt::UTC);
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

// Exactly the 36-character form, digits in either case; the all-zero UUID is a UUID too.
QUuid parseUuid(const QString &text, const char *key)
{
    uchar bytes[16];
    int filled = 0;
    bool ok = text.size() == 36;
    for (qsizetype i = 0; ok && i < 36; ++i) {
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            ok = text[i] == u'-';
            continue;
        }
        const int high = hexValue(text[i].unicode());
        // The second digit of a pair moves i on. The groups between the dashes have 8, 4, 4, 4 and
        // 12 digits, all even, so a pair never straddles a dash, the last one ends at index 35,
        // and exactly 16 bytes are filled.
        const int low = hexValue(text[++i].unicode());
        ok = high >= 0 && low >= 0;
        bytes[filled++] = uchar(high * 16 + low);
    }
    if (!ok)
        failDecoding(QStringLiteral("неверный идентификатор в поле «%1»").arg(QLatin1String(key)));
    return QUuid::fromRfc4122(QByteArrayView(bytes, 16));
}

} // namespace

// Only pointers into the array are stored, so the caller must keep the bytes alive and unchanged
// while the reader is in use. The constructor checks no further than the opening bracket; faults
// in the entries come out of next().
Reader::Reader(const QByteArray &bytes)
    : m_begin(bytes.constData())
    , m_at(bytes.constData())
    , m_end(bytes.constData() + bytes.size())
{
    if (bytes.isEmpty())
        failDecoding(QStringLiteral("файл пуст"));
    // A byte-order mark, as some editors write one.
    if (m_end - m_at >= 3 && std::memcmp(m_at, "\xEF\xBB\xBF", 3) == 0)
        m_at += 3;
    skipWhitespace();
    if (peek() != '[') {
        // Any other valid JSON is a top level that is not an array; anything else is a syntax error.
        skipValue();
        skipWhitespace();
        if (m_at != m_end)
            syntaxError();
        failDecoding(QStringLiteral("журнал не массив"));
    }
    ++m_at;
}

// Entries are handed out before the rest of the text has been looked at, so the whole file is
// known to be well formed only when nullopt comes back. From then on each call returns nullopt.
std::optional<JournalEntry> Reader::next()
{
    if (m_done)
        return std::nullopt;
    skipWhitespace();
    if (consume(']')) {
        m_done = true;
        skipWhitespace();
        // Only whitespace may follow the closing bracket.
        if (m_at != m_end)
            syntaxError();
        return std::nullopt;
    }
    if (!m_first) {
        // After this comma an entry must follow: for "[{...},]" entry() meets the bracket and
        // reports a syntax error.
        expect(',');
        skipWhitespace();
    }
    m_first = false;
    return entry();
}

void Reader::skipWhitespace()
{
    while (m_at != m_end && (*m_at == ' ' || *m_at == '\n' || *m_at == '\r' || *m_at == '\t'))
        ++m_at;
}

// Skips no whitespace itself, and treats the end of the input as a syntax error, so callers can
// use the result without a test of their own.
char Reader::peek()
{
    if (m_at == m_end)
        syntaxError();
    return *m_at;
}

bool Reader::consume(char c)
{
    if (m_at != m_end && *m_at == c) {
        ++m_at;
        return true;
    }
    return false;
}

void Reader::expect(char c)
{
    skipWhitespace();
    if (!consume(c))
        syntaxError();
}

void Reader::syntaxError() const
{
    // The position is a byte offset from zero, counted from the start of the file with any
    // byte-order mark included.
    failDecoding(QStringLiteral("ошибка синтаксиса JSON в позиции %1").arg(m_at - m_begin));
}

QString Reader::string()
{
    skipWhitespace();
    if (!consume('"'))
        syntaxError();
    QString out;
    // From here to the cursor lie bytes already checked but not yet added to out; each branch
    // below must keep that true.
    const char *runStart = m_at;
    // Runs without escapes are checked here and converted in one step; escapes one by one.
    const auto flushRun = [&] {
        // fromUtf8 drops a byte-order mark at the start of its input; here it is a character of the name.
        while (m_at - runStart >= 3 && std::memcmp(runStart, "\xEF\xBB\xBF", 3) == 0) {
            // Done in a loop because, once one mark is cut off, a second one would stand at the
            // start of the input to fromUtf8 and be lost in its turn.
            out.append(QChar(char16_t(0xFEFF)));
            runStart += 3;
        }
        if (m_at > runStart) {
            if (out.isEmpty())
                out = QString::fromUtf8(runStart, m_at - runStart);
            else
                out += QString::fromUtf8(runStart, m_at - runStart);
        }
    };
    for (;;) {
        if (m_at == m_end)
            syntaxError();
        // Plain char may be signed; without the cast, bytes from 0x80 on would look like control
        // characters in the tests below.
        const uchar c = uchar(*m_at);
        if (c == '"') {
            flushRun();
            ++m_at;
            return out;
        }
        if (c < 0x20)
            syntaxError();
        if (c < 0x80 && c != '\\') {
            ++m_at;
            continue;
        }
        if (c >= 0x80) {
            // UTF-8, strictly: no overlong forms, no surrogates, nothing above U+10FFFF.
            int length = 0;
            char32_t code = 0;
            char32_t minimum = 0;
            // The lead bytes left out can start no valid sequence: 0x80 to 0xBF are continuations,
            // 0xC0 and 0xC1 could only give overlong forms, and 0xF5 and up would pass U+10FFFF.
            if (c >= 0xC2 && c <= 0xDF) {
                length = 2, code = c & 0x1F, minimum = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                length = 3, code = c & 0x0F, minimum = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                length = 4, code = c & 0x07, minimum = 0x10000;
            } else {
                syntaxError();
            }
            // Tested before the continuation bytes are read, so a sequence cut off by the end of
            // the input is not followed past it.
            if (m_end - m_at < length)
                syntaxError();
            for (int i = 1; i < length; ++i) {
                const uchar next = uchar(m_at[i]);
                if ((next & 0xC0) != 0x80)
                    syntaxError();
                // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) |
                // 0x29 = 0xE9.
                code = (code << 6) | (next & 0x3F);
            }
            // Catches what the lead byte alone cannot show: E0 80 80 gives 0, below 0x800; ED A0
            // 80 gives the surrogate 0xD800; F4 90 80 80 gives 0x110000.
            if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
                syntaxError();
            m_at += length;
            continue;
        }
        // The text before the backslash must go out before the escaped character, or the two would
        // change places.
        flushRun();
        if (m_end - m_at < 2)
            syntaxError();
        const char e = m_at[1];
        m_at += 2;
        switch (e) {
        case '"':
            out.append(u'"');
            break;
        case '\\':
            out.append(u'\\');
            break;
        case '/':
            out.append(u'/');
            break;
        case 'b':
            out.append(u'\b');
            break;
        case 'f':
            out.append(u'\f');
            break;
        case 'n':
            out.append(u'\n');
            break;
        case 'r':
            out.append(u'\r');
            break;
        case 't':
            out.append(u'\t');
            break;
        case 'u': {
            if (m_end - m_at < 4)
                syntaxError();
            int value = 0;
            for (int i = 0; i < 4; ++i) {
                const int h = hexValue(char16_t(uchar(m_at[i])));
                if (h < 0)
                    syntaxError();
                value = value * 16 + h;
            }
            m_at += 4;
            // Each escape is one UTF-16 unit, a lone surrogate included: names that are not valid
            // UTF-8 on disk are kept that way.
            out.append(QChar(char16_t(value)));
            break;
        }
        default:
            // Back to the letter after the backslash, so that the reported position points at the
            // unknown escape.
            m_at -= 1;
            syntaxError();
        }
        // The next run starts behind the escape, whose raw characters must not be added as text.
        runStart = m_at;
    }
}

// Reads a member name together with its colon, leaving the cursor before the value.
std::string Reader::key()
{
    skipWhitespace();
    // The usual case, a key without escapes, is compared as it stands.
    if (m_at != m_end && *m_at == '"') {
        const char *start = m_at + 1;
        const char *p = start;
        while (p != m_end && *p != '"' && *p != '\\' && uchar(*p) >= 0x20 && uchar(*p) < 0x80)
            ++p;
        if (p != m_end && *p == '"') {
            m_at = p + 1;
            expect(':');
            return std::string(start, size_t(p - start));
        }
    }
    const QString text = string();
    expect(':');
    return text.toStdString();
}

void Reader::skipNumber()
{
    // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    consume('-');
    // A zero ends the whole part, so 01 stops before the 1; the caller then finds a digit where a
    // comma or closing character belongs and reports it.
    if (consume('0')) {
    } else if (m_at != m_end && *m_at >= '1' && *m_at <= '9') {
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
    } else {
        syntaxError();
    }
    // A fraction, like an exponent below, needs at least one digit: "1." and "1e" are refused.
    if (consume('.')) {
        if (m_at == m_end || *m_at < '0' || *m_at > '9')
            syntaxError();
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
    }
    if (consume('e') || consume('E')) {
        if (!consume('+'))
            consume('-');
        if (m_at == m_end || *m_at < '0' || *m_at > '9')
            syntaxError();
        while (m_at != m_end && *m_at >= '0' && *m_at <= '9')
            ++m_at;
    }
}

qint64 Reader::integer(const char *key)
{
    skipWhitespace();
    const char c = peek();
    if (c != '-' && (c < '0' || c > '9')) {
        // Passing over the value first means that malformed JSON is reported as a syntax error,
        // and only a well-formed value of another type as a wrong type. The other type checks do
        // the same.
        skipValue();
        failDecoding(QStringLiteral("поле «%1» не число").arg(QLatin1String(key)));
    }
    const char *start = m_at;
    skipNumber();
    const char *stop = m_at;
    const auto notWhole
        = [key] { failDecoding(QStringLiteral("поле «%1» не целое число").arg(QLatin1String(key))); };
    // Plain digits are parsed as an integer, not through a double, so values above 2^53 stay
    // exact. One that does not fit in qint64 is refused by from_chars.
    if (std::find_if(start, stop, [](char d) { return d == '.' || d == 'e' || d == 'E'; }) == stop) {
        qint64 value = 0;
        const auto [end, error] = std::from_chars(start, stop, value);
        if (error != std::errc() || end != stop)
            notWhole();
        return value;
    }
    // A whole number written with a fraction or an exponent, such as 1.0 or 4e3.
    double number = 0;
    const auto [end, error] = std::from_chars(start, stop, number);
    // 2^63 itself is out of range; the largest double below it is not.
    if (error != std::errc() || end != stop || std::trunc(number) != number || number < -9223372036854775808.0
        || number >= 9223372036854775808.0)
        notWhole();
    return static_cast<qint64>(number);
}

void Reader::skipValue()
{
    // Iterative, with the open containers on a small stack of their closing characters.
    std::string open;
    for (;;) {
        skipWhitespace();
        const char c = peek();
        if (c == '{' || c == '[') {
            // Counted from the value being skipped: 512 containers may be open at once, and one
            // more is refused even if it is empty.
            if (open.size() >= kMaxNesting)
                failDecoding(QStringLiteral("слишком глубокая вложенность"));
            ++m_at;
            skipWhitespace();
            if (consume(c == '{' ? '}' : ']')) {
                // An empty container is a whole value.
            } else {
                open.push_back(c == '{' ? '}' : ']');
                // In an object the name and colon are read here, so that the next turn of the loop
                // starts at a value, as it does in an array.
                if (c == '{')
                    key();
                continue;
            }
        } else if (c == '"') {
            string();
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            skipNumber();
        } else {
            const char *word = c == 't' ? "true" : c == 'f' ? "false" : c == 'n' ? "null" : nullptr;
            const size_t length = word ? std::strlen(word) : 0;
            // The length is tested before memcmp, so a word cut off by the end of the input is not
            // compared past it.
            if (!word || size_t(m_end - m_at) < length || std::memcmp(m_at, word, length) != 0)
                syntaxError();
            m_at += length;
        }
        // After a value: close what ends here, or go on to the next member or element.
        for (;;) {
            if (open.empty())
                return;
            skipWhitespace();
            // A container that closes is itself a finished value of the one around it, so the test
            // is repeated for the next level.
            if (consume(open.back())) {
                open.pop_back();
                continue;
            }
            // After the comma a value or key must come: "[1,]" fails on the next turn and {"a":1,}
            // in key().
            expect(',');
            if (open.back() == '}')
                key();
            break;
        }
    }
}

namespace {

// The order is fixed by its uses: it matches the names in itemKey, the first six values index the
// texts of item(), and the first three also index its present flags. A new member needs all of
// these changed together.
enum ItemKey {
    itemDisplayName,
    itemId,
    itemOriginalPath,
    itemRestoredAt,
    itemSizeBytes,
    itemTrashedPath,
    itemOther
};

ItemKey itemKey(const std::string &key)
{
    static const char *const names[]
        = { "displayName", "id", "originalPath", "restoredAt", "sizeBytes", "trashedPath" };
    for (int i = 0; i < 6; ++i)
        if (key == names[i])
            return ItemKey(i);
    return itemOther;
}

// Matches the names in entryKey, and the values index the texts of entry(); the slot of entryItems
// stays empty there, since the items go into a list.
enum EntryKey { entryDate, entryId, entryItems, entryKind, entryTitle, entryOther };

EntryKey entryKey(const std::string &key)
{
    static const char *const names[] = { "date", "id", "items", "kind", "title" };
    for (int i = 0; i < 5; ++i)
        if (key == names[i])
            return EntryKey(i);
    return entryOther;
}

[[noreturn]] void missing(const char *key)
{
    failDecoding(QStringLiteral("нет поля «%1»").arg(QLatin1String(key)));
}

[[noreturn]] void notString(const char *key)
{
    failDecoding(QStringLiteral("поле «%1» не строка").arg(QLatin1String(key)));
}

} // namespace

JournalItem Reader::item()
{
    skipWhitespace();
    if (peek() != '{') {
        skipValue();
        failDecoding(QStringLiteral("элемент записи не объект"));
    }
    ++m_at;
    std::optional<QString> texts[6];
    std::optional<qint64> size;
    // Members are read in any order; with a repeated key the last one counts, as in a JSON object.
    const auto text = [this](const char *name, bool nullable) -> std::optional<QString> {
        skipWhitespace();
        // Only the four letters are checked; anything stuck to them, as in "nullx", is refused by
        // the search for a comma or brace that follows.
        if (nullable && m_end - m_at >= 4 && std::memcmp(m_at, "null", 4) == 0) {
            m_at += 4;
            return std::nullopt;
        }
        if (peek() != '"') {
            skipValue();
            notString(name);
        }
        return string();
    };
    bool present[3] = {};
    skipWhitespace();
    if (!consume('}')) {
        // Each comma leads back to key(), so a comma before the closing brace is a syntax error.
        do {
            const std::string name = key();
            switch (const ItemKey which = itemKey(name)) {
            case itemDisplayName:
            case itemId:
            case itemOriginalPath:
                texts[which] = text(name.c_str(), false);
                present[which] = true;
                break;
            case itemRestoredAt:
            case itemTrashedPath:
                // A null stores an empty optional, so it counts the same as an absent member and
                // also clears the value of an earlier member of that name.
                texts[which] = text(name.c_str(), true);
                break;
            case itemSizeBytes:
                size = integer("sizeBytes");
                break;
            case itemOther:
                skipValue();
                break;
            }
        } while ((skipWhitespace(), consume(',')));
        expect('}');
    }
    // Tested only after the closing brace, because the members may come in any order. The texts of
    // id and restoredAt are parsed later still, so a missing member is reported before a bad UUID
    // or date.
    if (!present[itemId])
        missing("id");
    if (!present[itemOriginalPath])
        missing("originalPath");
    if (!present[itemDisplayName])
        missing("displayName");
    if (!size)
        missing("sizeBytes");
    std::optional<QDateTime> restored;
    if (texts[itemRestoredAt])
        restored = parseDate(*texts[itemRestoredAt], "restoredAt");
    // Each argument takes a different slot, so the unspecified order in which arguments are
    // evaluated does not matter.
    return JournalItem(parseUuid(*texts[itemId], "id"), std::move(*texts[itemOriginalPath]),
        std::move(texts[itemTrashedPath]), std::move(*texts[itemDisplayName]), *size, std::move(restored));
}

std::vector<JournalItem> Reader::items()
{
    skipWhitespace();
    if (peek() != '[') {
        skipValue();
        failDecoding(QStringLiteral("поле «items» не массив"));
    }
    ++m_at;
    std::vector<JournalItem> result;
    skipWhitespace();
    // An empty array is a valid list; elsewhere, each comma must be followed by another item.
    if (consume(']'))
        return result;
    do
        result.push_back(item());
    while ((skipWhitespace(), consume(',')));
    expect(']');
    return result;
}

JournalEntry Reader::entry()
{
    // Does not skip whitespace first: next() has done so.
    if (peek() != '{') {
        skipValue();
        failDecoding(QStringLiteral("запись журнала не объект"));
    }
    ++m_at;
    std::optional<QString> texts[5];
    std::optional<std::vector<JournalItem>> list;
    skipWhitespace();
    if (!consume('}')) {
        do {
            const std::string name = key();
            switch (const EntryKey which = entryKey(name)) {
            case entryDate:
            case entryId:
            case entryKind:
            case entryTitle:
                skipWhitespace();
                if (peek() != '"') {
                    skipValue();
                    notString(name.c_str());
                }
                texts[which] = string();
                break;
            case entryItems:
                // A repeated "items" replaces the whole earlier list instead of adding to it,
                // though both lists must decode without error.
                list = items();
                break;
            case entryOther:
                skipValue();
                break;
            }
        } while ((skipWhitespace(), consume(',')));
        expect('}');
    }
    if (!texts[entryId])
        missing("id");
    if (!texts[entryDate])
        missing("date");
    if (!texts[entryKind])
        missing("kind");
    if (!texts[entryTitle])
        missing("title");
    if (!list)
        missing("items");
    const QUuid uuid = parseUuid(*texts[entryId], "id");
    const QDateTime when = parseDate(*texts[entryDate], "date");
    // An unknown kind refuses the journal rather than dropping the entry.
    const std::optional<CleanupKind> cleanupKind = fromText<CleanupKind>(*texts[entryKind]);
    if (!cleanupKind)
        failDecoding(QStringLiteral("неизвестный вид операции"));
    return JournalEntry(uuid, when, *cleanupKind, std::move(*texts[entryTitle]), std::move(*list));
}

namespace {

const char kHex[] = "0123456789abcdef";
const char kUpperHex[] = "0123456789ABCDEF";

void appendUuid(QByteArray &out, const QUuid &id)
{
    const QByteArray bytes = id.toRfc4122();
    // 36 characters and two quotes. No terminator is stored, so the length is passed to append().
    char text[38];
    int at = 0;
    text[at++] = '"';
    for (int i = 0; i < 16; ++i) {
        // Dashes go before bytes 4, 6, 8 and 10, which gives the groups of 8, 4, 4, 4 and 12
        // digits that parseUuid expects.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text[at++] = '-';
        text[at++] = kUpperHex[uchar(bytes[i]) >> 4];
        text[at++] = kUpperHex[uchar(bytes[i]) & 0xF];
    }
    text[at++] = '"';
    out.append(text, at);
}

// Pads with zeros to at least width digits: 7 with width 2 gives "07", while 10000 with width 4
// stays whole. The zeros would land before a minus sign, so a value that may be negative needs
// width 0, as sizeBytes has.
void appendNumber(QByteArray &out, qint64 value, int width)
{
    char text[24];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    for (qsizetype pad = width - (end - text); pad > 0; --pad)
        out.append('0');
    out.append(text, end - text);
}

void appendDate(QByteArray &out, const QDateTime &date)
{
    // An invalid date is given a value just past the range, so that the test below refuses it as
    // well.
    const qint64 seconds = date.isValid() ? wholeSeconds(date) : kLastWritable + 1;
    // A moment the reader would refuse is not written: the journal would become unreadable.
    if (seconds < kFirstWritable || seconds > kLastWritable)
        throw JournalError(QStringLiteral("дата операции вне допустимого диапазона."), EINVAL);
    // Rounded down, so that the time within the day is never negative: second -1 gives day -1 and
    // 86399 seconds, that is 1969-12-31T23:59:59Z.
    const qint64 days = (seconds >= 0 ? seconds : seconds - 86399) / 86400;
    const qint64 inDay = seconds - days * 86400;
    qint64 year = 0;
    int month = 0, day = 0;
    civilFromDays(days, year, month, day);
    out.append('"');
    appendNumber(out, year, 4);
    out.append('-');
    appendNumber(out, month, 2);
    out.append('-');
    appendNumber(out, day, 2);
    out.append('T');
    appendNumber(out, inDay / 3600, 2);
    out.append(':');
    appendNumber(out, inDay / 60 % 60, 2);
    out.append(':');
    appendNumber(out, inDay % 60, 2);
    out.append("Z\"");
}

} // namespace

Writer::Writer()
{
    m_out.append('[');
}

// The key is written without escaping, so it must be plain text with no quotes, backslashes or
// control characters.
void Writer::member(const char *indent, const char *key)
{
    m_out.append(indent);
    m_out.append('"');
    m_out.append(key);
    m_out.append("\": ");
}

void Writer::string(const QString &text)
{
    // The escapes of Qt's JSON writer, so that files stay as they were: the named escapes, \u00XX for
    // other control characters, \uXXXX for a lone surrogate, UTF-8 for everything else.
    m_out.append('"');
    const char16_t *at = reinterpret_cast<const char16_t *>(text.utf16());
    const char16_t *const end = at + text.size();
    while (at != end) {
        const char16_t c = *at++;
        if (c < 0x80) {
            // 0x7F passes here unescaped, and the reader takes it the same way.
            if (c >= 0x20 && c != '"' && c != '\\') {
                m_out.append(char(c));
                continue;
            }
            m_out.append('\\');
            switch (c) {
            case '"':
                m_out.append('"');
                break;
            case '\\':
                m_out.append('\\');
                break;
            case '\b':
                m_out.append('b');
                break;
            case '\f':
                m_out.append('f');
                break;
            case '\n':
                m_out.append('n');
                break;
            case '\r':
                m_out.append('r');
                break;
            case '\t':
                m_out.append('t');
                break;
            default:
                m_out.append("u00");
                m_out.append(kHex[c >> 4]);
                m_out.append(kHex[c & 0xF]);
            }
        } else if (c < 0x800) {
            m_out.append(char(0xC0 | (c >> 6)));
            m_out.append(char(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && at != end && QChar::isLowSurrogate(*at)) {
            // Takes the low half as well, so the loop goes on behind the pair: D83D DE00 gives
            // U+1F600, written F0 9F 98 80.
            const char32_t code = QChar::surrogateToUcs4(c, *at++);
            m_out.append(char(0xF0 | (code >> 18)));
            m_out.append(char(0x80 | ((code >> 12) & 0x3F)));
            m_out.append(char(0x80 | ((code >> 6) & 0x3F)));
            m_out.append(char(0x80 | (code & 0x3F)));
        } else if (QChar::isSurrogate(c)) {
            // Reader::string refuses a surrogate encoded in UTF-8, so the escape is the form in
            // which such a unit can be read back.
            m_out.append("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                m_out.append(kHex[(c >> shift) & 0xF]);
        } else {
            m_out.append(char(0xE0 | (c >> 12)));
            m_out.append(char(0x80 | ((c >> 6) & 0x3F)));
            m_out.append(char(0x80 | (c & 0x3F)));
        }
    }
    m_out.append('"');
}

void Writer::add(const JournalEntry &entry)
{
    // Everything is formed apart first, so that a date that cannot be written leaves nothing half done.
    const qsizetype start = m_out.size();
    try {
        m_out.append(m_empty ? "\n    {\n" : ",\n    {\n");
        // Members are written in alphabetical order, here and in the items, the order in which
        // Qt's JSON objects keep their keys.
        member("        ", "date");
        appendDate(m_out, entry.date());
        m_out.append(",\n");
        member("        ", "id");
        appendUuid(m_out, entry.id());
        m_out.append(",\n");
        member("        ", "items");
        m_out.append('[');
        bool firstItem = true;
        for (const JournalItem &item : entry.items()) {
            m_out.append(firstItem ? "\n            {\n" : ",\n            {\n");
            firstItem = false;
            member("                ", "displayName");
            string(item.displayName());
            m_out.append(",\n");
            member("                ", "id");
            appendUuid(m_out, item.id());
            m_out.append(",\n");
            member("                ", "originalPath");
            string(item.originalPath());
            m_out.append(",\n");
            // Absent values are left out, which the reader takes like null. This member brings its
            // own comma after it because sizeBytes always follows; trashedPath comes last and so
            // puts its comma in front.
            if (item.restoredAt()) {
                member("                ", "restoredAt");
                appendDate(m_out, *item.restoredAt());
                m_out.append(",\n");
            }
            member("                ", "sizeBytes");
            appendNumber(m_out, item.sizeBytes(), 0);
            if (item.trashedPath()) {
                m_out.append(",\n");
                member("                ", "trashedPath");
                string(*item.trashedPath());
            }
            m_out.append("\n            }");
        }
        m_out.append("\n        ],\n");
        member("        ", "kind");
        string(toText(entry.kind()));
        m_out.append(",\n");
        member("        ", "title");
        string(entry.title());
        m_out.append("\n    }");
    } catch (...) {
        // Cuts off the partial entry together with the comma before it, so the entries added
        // earlier can still be finished and taken.
        m_out.truncate(start);
        throw;
    }
    // Changed only after success: if the first entry fails, the next one must still start without
    // a comma.
    m_empty = false;
}

// Must come once, after the last add(). With no entries the text is "[", a line break and "]",
// which the reader accepts as an empty journal.
void Writer::finish()
{
    m_out.append("\n]\n");
}

QByteArray Writer::takeBytes()
{
    QByteArray bytes = std::move(m_out);
    // Gives the buffer a definite empty state after the move. The opening bracket, written only by
    // the constructor, is gone with the bytes, while m_empty stays: a later add() continues the
    // same document and does not begin a new one.
    m_out = QByteArray();
    return bytes;
}

} // namespace CleanCore::JournalCodec
