#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Pellistrander {

// The sections of the window, in sidebar order. The text value is the identity.
enum class AppSection { overview, applications, residue, duplicates, journal };

inline const std::array<AppSection, 5> &allAppSections()
{
    static const std::array<AppSection, 5> sections { AppSection::overview, AppSection::applications,
        AppSection::residue, AppSection::duplicates, AppSection::journal };
    return sections;
}

inline QString toText(AppSection section)
{
    switch (section) {
    case AppSection::overview:
        return QStringLiteral("overview");
    case AppSection::applications:
        return QStringLiteral("applications");
    case AppSection::residue:
        return QStringLiteral("residue");
    case AppSection::duplicates:
        return QStringLiteral("duplicates");
    case AppSection::journal:
        return QStringLiteral("journal");
    }
    return {};
}

// The section whose text value equals the text exactly (case-sensitive); none for any other text.
inline std::optional<AppSection> appSectionFromText(const QString &text)
{
    for (AppSection section : allAppSections()) {
        if (toText(section) == text)
            return section;
    }
    return std::nullopt;
}

} // namespace Pellistrander
