#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Pellistrander {

// Which leftovers the leftovers screen lists, in tile order. The text value is the identity.
enum class ResidueFilter { all, strong, name, orphan };

inline const std::array<ResidueFilter, 4> &allResidueFilters()
{
    static const std::array<ResidueFilter, 4> filters { ResidueFilter::all, ResidueFilter::strong,
        ResidueFilter::name, ResidueFilter::orphan };
    return filters;
}

inline QString toText(ResidueFilter filter)
{
    switch (filter) {
    case ResidueFilter::all:
        return QStringLiteral("all");
    case ResidueFilter::strong:
        return QStringLiteral("strong");
    case ResidueFilter::name:
        return QStringLiteral("name");
    case ResidueFilter::orphan:
        return QStringLiteral("orphan");
    }
    return {};
}

// The filter whose text value equals the text exactly (case-sensitive); none for any other text.
inline std::optional<ResidueFilter> residueFilterFromText(const QString &text)
{
    for (ResidueFilter filter : allResidueFilters()) {
        if (toText(filter) == text)
            return filter;
    }
    return std::nullopt;
}

} // namespace Pellistrander
