/*
 * Builds one row's value. Title and detail pass through displayText() before they are stored,
 * while the icon name and trailing text are kept as given.
 */
#include "Components/ConfirmationLine.h"

#include "Platform/PathBytes.h"

namespace Pellistrander {

ConfirmationLine::ConfirmationLine(
    const QString &lineIcon, const QString &lineTitle, const QString &lineDetail, const QString &lineTrailing)
    : id(QUuid::createUuid())
    , icon(lineIcon)
    , title(CleanCore::PathBytes::displayText(lineTitle))
    , detail(CleanCore::PathBytes::displayText(lineDetail))
    , trailing(lineTrailing)
{ }

} // namespace Pellistrander
