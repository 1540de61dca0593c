#include "Components/ConfirmationLine.h"

#include "Platform/PathBytes.h"

namespace Pellistrander {

ConfirmationLine::ConfirmationLine(
    const QString &icon, const QString &title, const QString &detail, const QString &trailing)
    : id(QUuid::createUuid())
    , icon(icon)
    , title(CleanCore::PathBytes::displayText(title))
    , detail(CleanCore::PathBytes::displayText(detail))
    , trailing(trailing)
{ }

} // namespace Pellistrander
