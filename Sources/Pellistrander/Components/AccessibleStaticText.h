#pragma once

#include <QAccessibleWidget>

namespace Pellistrander {

// Static-text accessibility of a tag: its name is the text it shows (unless an accessible name
// was set on purpose).
class AccessibleStaticText : public QAccessibleWidget {
public:
    explicit AccessibleStaticText(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::StaticText)
    { }
    QString text(QAccessible::Text t) const override;
};

} // namespace Pellistrander
