#pragma once

#include <QHashFunctions>

#include <optional>

namespace CleanCore::RecordHashing {

// An absent value and a present one hash apart, so the hash agrees with optional equality.
template <typename T> size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHashMulti(seed, false);
}

} // namespace CleanCore::RecordHashing
