/*
 * Names a tag by its visible text when no accessible name is set, and leaves every other query to
 * Qt.
 */
#include "Components/AccessibleStaticText.h"

#include "Components/TagView.h"

namespace Pellistrander {

QString AccessibleStaticText::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) {
        if (auto *tag = qobject_cast<TagView *>(widget()))
            return tag->text();
    }
    return QAccessibleWidget::text(t);
}

} // namespace Pellistrander
