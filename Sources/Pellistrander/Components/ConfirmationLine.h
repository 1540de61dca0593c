#pragma once

#include <QString>
#include <QUuid>

namespace Pellistrander {

// One row of the confirmation sheet: a symbol, the item's name, a second line about it and a
// trailing value (as a rule its size, already formatted). Each line is made with a fresh random id.
// Bytes of a name that are not UTF-8 are kept as U+FFFD, as everywhere on screen.
struct ConfirmationLine {
    ConfirmationLine(const QString &lineIcon, const QString &lineTitle, const QString &lineDetail,
        const QString &lineTrailing);

    QUuid id;
    QString icon;
    QString title;
    QString detail;
    QString trailing;
};

} // namespace Pellistrander
