/*
 * Maps the sort orderings to menu labels and to text keys, and reads a key back by trying the
 * orderings in menu order, so the array and the key switch have to cover the same cases.
 */
#include "Screens/Applications/AppSort.h"

namespace Pellistrander {

const std::array<AppSort, 3> &allAppSorts()
{
    static const std::array<AppSort, 3> sorts { AppSort::oldest, AppSort::largest, AppSort::name };
    return sorts;
}

QString title(AppSort sort)
{
    switch (sort) {
    case AppSort::oldest:
        return QStringLiteral("Сначала старые");
    case AppSort::largest:
        return QStringLiteral("Сначала большие");
    case AppSort::name:
        return QStringLiteral("По имени");
    }
    return {};
}

QString toText(AppSort sort)
{
    switch (sort) {
    case AppSort::oldest:
        return QStringLiteral("oldest");
    case AppSort::largest:
        return QStringLiteral("largest");
    case AppSort::name:
        return QStringLiteral("name");
    }
    return {};
}

std::optional<AppSort> appSortFromText(const QString &text)
{
    // The match is exact: "name" gives the name ordering, "Name" and the empty text give nothing.
    for (const AppSort sort : allAppSorts()) {
        if (toText(sort) == text)
            return sort;
    }
    return std::nullopt;
}

} // namespace Pellistrander
