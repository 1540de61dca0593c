#include "Components/PlainToolTip.h"

#include <QString>
#include <QTextDocument>
#include <QWidget>

namespace Pellistrander {

void setPlainToolTip(QWidget *widget, const QString &text)
{
    // Qt guesses whether a tooltip is rich text; an escaped paragraph is read as such every time.
    widget->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap));
    widget->setAccessibleDescription(text);
}

} // namespace Pellistrander
