#pragma once

#include <QAccessibleWidget>

namespace Pellistrander {

// Static-text accessibility of custom-painted texts (a tag): its name is the text it shows, which
// the control keeps in its accessible name.
class AccessibleStaticText : public QAccessibleWidget {
public:
    explicit AccessibleStaticText(QWidget *widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
};

} // namespace Pellistrander
