/*
 * Gives Qt a factory that answers for the application object alone and names it by its display
 * name.
 */
#include "Shell/AccessibleApplication.h"

#include <QGuiApplication>

namespace Pellistrander {

namespace {

QAccessibleInterface *applicationFactory(const QString &, QObject *object)
{
    if (object && object == QCoreApplication::instance())
        return new AccessibleApplication;
    // Null leaves the object to other factories and Qt's own interfaces.
    return nullptr;
}

} // namespace

void AccessibleApplication::install()
{
    // The static's initializer runs on the first call only.
    static const bool installed = [] {
        QAccessible::installFactory(applicationFactory);
        return true;
    }();
    (void)installed;
}

QString AccessibleApplication::text(QAccessible::Text t) const
{
    if (t == QAccessible::Name)
        return QGuiApplication::applicationDisplayName();
    return QAccessibleApplication::text(t);
}

} // namespace Pellistrander
