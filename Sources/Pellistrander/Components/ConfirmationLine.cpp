#include "Components/ConfirmationLine.h"

namespace Pellistrander {

ConfirmationLine::ConfirmationLine(
    const QString &icon, const QString &title, const QString &detail, const QString &trailing)
    : id(QUuid::createUuid())
    , icon(icon)
    , title(title)
    , detail(detail)
    , trailing(trailing)
{ }

} // namespace Pellistrander
