#pragma once

#include <QCollatorSortKey>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace CleanCore::TextRules {

// Unicode normalisation form C: the one form in which texts are compared, hashed and used as keys.
QString nfc(const QString &text);

// Equality under canonical equivalence (precomposed == decomposed).
bool equals(const QString &a, const QString &b);

// Prefix and suffix tests under canonical equivalence; a match must end on a whole character.
bool hasPrefix(const QString &text, const QString &prefix);
bool hasSuffix(const QString &text, const QString &suffix);
// Whether `part` stands somewhere in `text` under canonical equivalence, beginning and ending on whole
// characters: "e" is not found in "é" spelled with a combining accent.
bool contains(const QString &text, const QString &part);

// Full Unicode lower-casing (special casing included), without normalising.
QString lowercased(const QString &text);

// Trims white space and line breaks (Unicode White_Space) at both ends.
QString trimmed(const QString &text);

// The file browser's order of names: digits by numeric value, case only as a tie-break,
// Russian collation whatever the machine's locale. Thread-safe (one collator per thread).
int localizedStandardCompare(const QString &a, const QString &b);
// A key whose byte order is localizedStandardCompare's order: for sorting many texts, one key each.
QCollatorSortKey localizedSortKey(const QString &text);
inline bool localizedLess(const QString &a, const QString &b)
{
    return localizedStandardCompare(a, b) < 0;
}

// Stable sort by a name taken from each element.
template <typename T, typename KeyFn> void stableSortByName(std::vector<T> &items, KeyFn key)
{
    std::stable_sort(items.begin(), items.end(),
        [&](const T &a, const T &b) { return localizedStandardCompare(key(a), key(b)) < 0; });
}

} // namespace CleanCore::TextRules
