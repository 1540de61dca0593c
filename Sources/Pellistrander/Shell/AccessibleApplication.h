#pragma once

#include <QAccessibleApplication>

namespace Pellistrander {

// The application as assistive tools list it: named by its display name («Тавио»), not by the
// technical name under which it keeps its files.
class AccessibleApplication : public QAccessibleApplication {
public:
    // Registers the interface with Qt once; call it before anything asks for the application's.
    static void install();

    QString text(QAccessible::Text t) const override;
};

} // namespace Pellistrander
