/*
 * Holds the text comparisons that matching and sorting share. The prefix, suffix and substring
 * tests work on NFC copies and then check that the edges of a match fall on grapheme boundaries.
 * Ordering and sort keys use one collator per thread, so both give the same order.
 */
#include "TextRules.h"

#include <QCollator>
#include <QLocale>
#include <QTextBoundaryFinder>

namespace CleanCore::TextRules {

QString nfc(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C);
}

bool equals(const QString &a, const QString &b)
{
    // Identical strings are settled without the cost of normalising.
    if (a == b)
        return true;
    return nfc(a) == nfc(b);
}

namespace {

bool isGraphemeBoundary(const QString &text, qsizetype position)
{
    if (position <= 0 || position >= text.size())
        return true;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return finder.isAtBoundary();
}

} // namespace

bool hasPrefix(const QString &text, const QString &prefix)
{
    const QString t = nfc(text);
    const QString p = nfc(prefix);
    // "x" is no prefix of "x" plus a combining circumflex: NFC has no single code point for that
    // pair, so position 1 lies inside a character.
    return t.startsWith(p) && isGraphemeBoundary(t, p.size());
}

bool hasSuffix(const QString &text, const QString &suffix)
{
    const QString t = nfc(text);
    const QString s = nfc(suffix);
    return t.endsWith(s) && isGraphemeBoundary(t, t.size() - s.size());
}

bool contains(const QString &text, const QString &part)
{
    const QString t = nfc(text);
    const QString p = nfc(part);
    // Steps on by one, not by the part's length, so that an occurrence overlapping a rejected one
    // is still tried.
    for (qsizetype from = t.indexOf(p); from >= 0; from = t.indexOf(p, from + 1)) {
        if (isGraphemeBoundary(t, from) && isGraphemeBoundary(t, from + p.size()))
            return true;
    }
    return false;
}

QString lowercased(const QString &text)
{
    return text.toLower();
}

QString trimmed(const QString &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    auto isSpace = [](QChar c) { return c.isSpace(); };
    while (begin < end && isSpace(text.at(begin)))
        ++begin;
    while (end > begin && isSpace(text.at(end - 1)))
        --end;
    return text.mid(begin, end - begin);
}

namespace {

QCollator &fileBrowserCollator()
{
    // Set up once per thread, on first use, as a collator is not to be shared between threads.
    thread_local QCollator collator = [] {
        QCollator c(QLocale(QLocale::Russian, QLocale::Russia));
        c.setNumericMode(true);
        c.setCaseSensitivity(Qt::CaseSensitive);
        c.setIgnorePunctuation(false);
        return c;
    }();
    return collator;
}

} // namespace

int localizedStandardCompare(const QString &a, const QString &b)
{
    const int result = fileBrowserCollator().compare(a, b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

QCollatorSortKey localizedSortKey(const QString &text)
{
    return fileBrowserCollator().sortKey(text);
}

} // namespace CleanCore::TextRules
