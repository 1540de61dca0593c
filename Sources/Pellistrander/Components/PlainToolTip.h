#pragma once

class QString;
class QWidget;

namespace Pellistrander {

// Gives `widget` a tooltip that shows `text` exactly as it is, also when it holds what Qt would read
// as markup ("<b>", "&amp;": names and paths from disk may); line breaks stay line breaks. Assistive
// tools get the same text, without the markup that keeps it literal in the tooltip.
void setPlainToolTip(QWidget *widget, const QString &text);

} // namespace Pellistrander
