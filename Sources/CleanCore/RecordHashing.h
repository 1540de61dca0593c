#pragma once

#include "TextRules.h"

#include <QHashFunctions>
#include <QString>

#include <optional>

namespace CleanCore::RecordHashing {

// An absent value and a present one hash apart, so the hash agrees with optional equality.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

// Texts in records compare under canonical equivalence, so they hash in one normalisation form.
inline size_t hashText(const QString &text, size_t seed)
{
    return qHash(TextRules::nfc(text), seed);
}

inline size_t hashOptionalText(const std::optional<QString> &text, size_t seed)
{
    return text ? hashText(*text, qHashMulti(seed, true)) : qHashMulti(seed, false);
}

inline bool optionalTextEquals(const std::optional<QString> &a, const std::optional<QString> &b)
{
    return a.has_value() == b.has_value() && (!a || TextRules::equals(*a, *b));
}

} // namespace CleanCore::RecordHashing
