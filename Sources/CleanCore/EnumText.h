#pragma once

#include <QString>

#include <optional>

namespace CleanCore {

// Text values of the engine's enumerations: toText(value) is an overload per enumeration, and
// fromText<Enum>(text) yields the case whose text value equals the text exactly (case-sensitive),
// or nothing for any other text. Each enumeration's header declares its specialisation.
template <typename Enum> std::optional<Enum> fromText(const QString &text) = delete;

} // namespace CleanCore
