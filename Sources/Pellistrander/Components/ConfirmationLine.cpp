#include "Components/ConfirmationLine.h"

namespace Pellistrander {

ConfirmationLine::ConfirmationLine(
    const QString &lineIcon, const QString &lineTitle, const QString &lineDetail, const QString &lineTrailing)
    : id(QUuid::createUuid())
    , icon(lineIcon)
    , title(lineTitle)
    , detail(lineDetail)
    , trailing(lineTrailing)
{ }

} // namespace Pellistrander
