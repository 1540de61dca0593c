#include "Desktop/DesktopSettingsOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>

namespace Pellistrander {

bool DesktopSettingsOpener::hasHandler(const QString &scheme)
{
    if (scheme.isEmpty())
        return false;
    const QString xdgMime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty())
        return false;
    QProcess query;
    query.setProcessChannelMode(QProcess::SeparateChannels);
    query.start(xdgMime,
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme });
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return false;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return false;
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

bool DesktopSettingsOpener::open(const QUrl &url)
{
    if (!url.isValid() || !hasHandler(url.scheme()))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace Pellistrander
