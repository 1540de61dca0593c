#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

class QWidget;

namespace Pellistrander {

// One running program per user, so that one process writes the journal. The first start holds a lock
// file and listens on a local socket beside it; a later start finds the lock held, asks the first one
// through the socket to bring its window to the front, and ends.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // The lock file and the socket go in this folder; by default the user's runtime folder.
    explicit SingleInstance(const QString &folder = defaultFolder(), QObject *parent = nullptr);
    ~SingleInstance() override;

    static QString defaultFolder();

    // True when this process is now the one instance. False when another one holds the lock: it has
    // been asked to come to the front (as far as it answers), and this process should end.
    bool claim();

    // Shows the window, restored from minimised, raised and active.
    static void bringToFront(QWidget &window);

signals:
    // A later start asked for the window.
    void activationRequested();

private:
    const QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace Pellistrander
