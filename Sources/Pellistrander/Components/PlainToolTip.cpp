#include "Components/PlainToolTip.h"

#include <Platform/PathBytes.h>

#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace Pellistrander {

void setPlainToolTip(QWidget *widget, const QString &text)
{
    // Qt guesses whether a tooltip is rich text; an escaped paragraph is read as such every time. Bytes
    // of a name that are not UTF-8 show as U+FFFD, as in the labels.
    const QString shown = CleanCore::PathBytes::displayText(text);
    widget->setToolTip(shown.isEmpty() ? QString() : Qt::convertFromPlainText(shown, Qt::WhiteSpaceNoWrap));
    widget->setAccessibleDescription(shown);
}

} // namespace Pellistrander
