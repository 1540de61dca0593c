#pragma once

#include <QString>

#include <array>
#include <optional>

namespace Pellistrander {

// The orderings of the applications list, in the order of the sort menu.
enum class AppSort { oldest, largest, name };

const std::array<AppSort, 3> &allAppSorts();

// The menu label: "Сначала старые", "Сначала большие", "По имени".
QString title(AppSort sort);
// The text value, equal to the case name.
QString toText(AppSort sort);
// Exactly the three text values; nothing for any other text.
std::optional<AppSort> appSortFromText(const QString &text);

} // namespace Pellistrander
