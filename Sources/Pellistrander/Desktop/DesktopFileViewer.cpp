#include "Desktop/DesktopFileViewer.h"

#include <PathNames.h>
#include <Platform/PathBytes.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QUrl>

namespace Pellistrander {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");

// The file URI of the path's own bytes: QUrl would write a byte that is not UTF-8 as U+FFFD and so name
// another item.
QString fileUri(const QString &path)
{
    return QStringLiteral("file://")
        + QString::fromLatin1(CleanCore::PathBytes::encoded(path).toPercentEncoding("/"));
}

void openContainingFolder(const QString &path)
{
    QDesktopServices::openUrl(QUrl(fileUri(CleanCore::PathNames::parentPath(path)), QUrl::StrictMode));
}

} // namespace

std::shared_ptr<FileViewer> FileViewer::desktop()
{
    static const std::shared_ptr<FileViewer> viewer = std::make_shared<DesktopFileViewer>();
    return viewer;
}

void DesktopFileViewer::reveal(const QStringList &paths)
{
    if (paths.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openContainingFolder(paths.first());
        return;
    }
    QStringList uris;
    for (const QString &path : paths)
        uris.append(fileUri(path));
    QDBusMessage call = QDBusMessage::createMethodCall(
        kService, QStringLiteral("/org/freedesktop/FileManager1"), kService, QStringLiteral("ShowItems"));
    call << uris << QString();
    // Asynchronous: a slow file manager must not freeze the window. No file manager on the bus (or one
    // that refuses) answers with an error.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call));
    const QString first = paths.first();
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [first](QDBusPendingCallWatcher *w) {
            if (QDBusPendingReply<>(*w).isError())
                openContainingFolder(first);
            w->deleteLater();
        });
}

} // namespace Pellistrander
