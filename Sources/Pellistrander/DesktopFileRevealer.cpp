/*
 * Sends a ShowItems call over the session bus and returns before the answer comes. The parent
 * folder is worked out beforehand, because it serves both ways of falling back: at once when there
 * is no bus, or later from the watcher when the reply is an error.
 */
#include "DesktopFileRevealer.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace Pellistrander {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kObjectPath = QStringLiteral("/org/freedesktop/FileManager1");

void openFolder(const QString &folder)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

// "/home/a/x.txt" gives "/home/a", and a bare "x.txt" gives ".".
QString DesktopFileRevealer::parentFolder(const QString &path)
{
    const QString folder = QFileInfo(path).path();
    return folder.isEmpty() ? QStringLiteral("/") : folder;
}

void DesktopFileRevealer::reveal(const QString &path)
{
    if (path.isEmpty())
        return;
    const QString folder = parentFolder(path);
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage call
        = QDBusMessage::createMethodCall(kService, kObjectPath, kService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs and a startup id. The URI is fully encoded, so a space
    // travels as %20.
    call << QStringList { QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) } << QString();
    // Activating a file manager can take a while: the answer is awaited in the event loop, not here.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    // The lambda holds its own copy of the folder, since reveal() has long returned when it runs.
    // The watcher frees itself with deleteLater() because it is still emitting the signal at that
    // point.
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher, [folder](QDBusPendingCallWatcher *w) {
            const QDBusPendingReply<> reply = *w;
            if (reply.isError())
                openFolder(folder);
            w->deleteLater();
        });
}

std::shared_ptr<FileRevealer> DesktopFileRevealer::shared()
{
    static const std::shared_ptr<FileRevealer> instance = std::make_shared<DesktopFileRevealer>();
    return instance;
}

} // namespace Pellistrander
