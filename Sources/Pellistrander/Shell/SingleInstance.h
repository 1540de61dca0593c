#pragma once

#include <UniqueFd.h>

#include <QLocalServer>
#include <QObject>
#include <QString>

class QWidget;

namespace Pellistrander {

// One running program per user, so that one window shows the journal. The first start holds an flock on
// a lock file (the system drops it when the process ends, however it ends; the file's content means
// nothing) and listens on a local socket beside it; a later start finds the lock held, asks the first one
// through the socket to bring its window to the front, and ends. The guard never keeps the program from
// starting: when the lock cannot be used, or its holder does not answer, the program starts anyway with
// a warning (the journal's own lock keeps the writes of two processes apart).
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The lock file and the socket go in this folder; by default the user's runtime folder.
    explicit SingleInstance(const QString &folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();

    // True when this process should go on: it holds the lock, or the guard could not be used (then
    // warning() says why). False only when another instance holds the lock and took the request to come
    // to the front: this process should end.
    bool claim();

    // Why the guard could not be used at the last claim(); empty when it could.
    const QString &warning() const { return m_warning; }

    // Shows the window, restored from minimised, raised and active.
    static void bringToFront(QWidget &window);

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    // Asks the instance listening on the socket to come to the front; false when none took the request.
    bool askRunningInstance();
    void listen();

    const QString m_folder;
    const QString m_socketPath;
    const QString m_lockPath;
    CleanCore::UniqueFd m_lock;
    QLocalServer m_server;
    QString m_warning;
};

} // namespace Pellistrander
