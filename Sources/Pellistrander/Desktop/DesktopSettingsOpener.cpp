/*
 * Looks up the scheme's handler with a child process and opens the URL only when one is named.
 * open() passes its callback through queryHandler(), where the process ending, its failure to
 * start and the time limit compete to answer; a shared callback that is emptied on first use lets
 * just one of them through.
 */
#include "Desktop/DesktopSettingsOpener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <memory>

namespace Pellistrander {

namespace {

constexpr int kQueryTimeoutMs = 3000;

} // namespace

void DesktopSettingsOpener::queryHandler(const QString &scheme, std::function<void(bool hasHandler)> answer)
{
    const QString xdgMime
        = scheme.isEmpty() ? QString() : QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (xdgMime.isEmpty()) {
        answer(false);
        return;
    }
    // Owned by m_queries until it ends; the signals are tied to m_queries too, so nothing answers once
    // the opener is going.
    auto *query = new QProcess(&m_queries);
    query->setProcessChannelMode(QProcess::SeparateChannels);
    auto reply = std::make_shared<std::function<void(bool)>>(std::move(answer));
    // Taking the function out before calling it makes later calls return at the first test. The
    // copies of this lambda share one `reply`, so they all see it emptied.
    const auto finish = [query, reply](bool hasHandler) {
        if (!*reply)
            return;
        const auto once = std::exchange(*reply, nullptr);
        query->deleteLater();
        once(hasHandler);
    };
    QObject::connect(
        query, &QProcess::finished, &m_queries, [query, finish](int exitCode, QProcess::ExitStatus status) {
            // A clean exit is not enough: empty output means that no default handler is set.
            finish(status == QProcess::NormalExit && exitCode == 0
                && !query->readAllStandardOutput().trimmed().isEmpty());
        });
    QObject::connect(query, &QProcess::errorOccurred, &m_queries, [finish](QProcess::ProcessError error) {
        // Other errors are left to finished() or the timer; a process that failed to start emits
        // no finished().
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    QTimer::singleShot(kQueryTimeoutMs, query, [query, finish] {
        // Answers before the kill, so the finished() that the kill causes finds the reply already
        // used.
        finish(false);
        query->kill();
    });
    query->start(xdgMime,
        { QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("x-scheme-handler/") + scheme });
}

void DesktopSettingsOpener::open(const QUrl &url, std::function<void(bool opened)> done)
{
    if (!url.isValid()) {
        done(false);
        return;
    }
    queryHandler(url.scheme(), [url, done = std::move(done)](bool hasHandler) {
        done(hasHandler && QDesktopServices::openUrl(url));
    });
}

} // namespace Pellistrander
