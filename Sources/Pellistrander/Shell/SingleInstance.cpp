/*
 * Decides at startup whether this process goes on or hands over to one already running. claim()
 * tries the lock first and uses the socket only when another process holds it. The winner listens
 * on the socket, and a request arriving there becomes activationRequested(). Whatever else goes
 * wrong sets a warning and still returns true.
 */
#include "Shell/SingleInstance.h"

#include <Platform/ErrorText.h>

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QWidget>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace Pellistrander {

namespace {

const QByteArray kShowRequest = "show\n";
constexpr int kAnswerTimeoutMs = 2000;

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_socketPath(folder + QStringLiteral("/tavio.socket"))
    , m_lockPath(folder + QStringLiteral("/tavio.lock"))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, so the queue is emptied.
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kShowRequest.trimmed()))
                    emit activationRequested();
                // Each connection carries one request; closing it leads to disconnected and so to
                // the socket's deletion.
                socket->disconnectFromServer();
            });
        }
    });
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool SingleInstance::claim()
{
    m_warning.clear();
    // Checked before any path is used: with an empty folder both would point into the root
    // directory.
    if (m_folder.isEmpty()) {
        m_warning = QStringLiteral("Папка для файла блокировки не найдена.");
        return true;
    }
    // A descriptor kept from an earlier claim() is used again, so a repeated call by the holder
    // succeeds on the same lock.
    if (!m_lock.valid()) {
        // No link followed and no wait on a FIFO: whatever lies at the name, only a regular file is locked.
        const QByteArray path = QFile::encodeName(m_lockPath);
        // An flock lives as long as any copy of its descriptor, so O_CLOEXEC keeps launched
        // programs from holding it after this process ends.
        m_lock.reset(::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
        if (!m_lock.valid()) {
            m_warning = QStringLiteral("Не удалось открыть файл блокировки %1: %2")
                            .arg(m_lockPath, CleanCore::ErrorText::description(errno));
            listen();
            return true;
        }
    }
    if (::flock(m_lock.get(), LOCK_EX | LOCK_NB) == 0) {
        listen();
        return true;
    }
    // Saved at once, since the calls below may overwrite errno.
    const int error = errno;
    if (error == EWOULDBLOCK) {
        if (askRunningInstance()) {
            m_lock.reset();
            return false;
        }
        m_warning = QStringLiteral("Блокировку %1 держит другая копия программы, но она не отвечает.")
                        .arg(m_lockPath);
        listen();
        return true;
    }
    m_warning = QStringLiteral("Не удалось заблокировать файл %1: %2")
                    .arg(m_lockPath, CleanCore::ErrorText::description(error));
    m_lock.reset();
    listen();
    return true;
}

bool SingleInstance::askRunningInstance()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(kAnswerTimeoutMs))
        return false;
    socket.write(kShowRequest);
    // Success means the bytes were written; no reply is read. With the wait for the connection,
    // this can block for up to 4 seconds.
    const bool written = socket.waitForBytesWritten(kAnswerTimeoutMs);
    socket.disconnectFromServer();
    return written;
}

void SingleInstance::listen()
{
    // A socket file left by an instance that ended would stop listen(). Only the lock's holder, or a
    // start without a usable lock, replaces it.
    QLocalServer::removeServer(m_socketPath);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    m_server.listen(m_socketPath);
}

void SingleInstance::bringToFront(QWidget &window)
{
    window.show();
    // Clears only the minimised flag, so a maximised or full-screen window comes back as it was.
    window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window.raise();
    window.activateWindow();
}

} // namespace Pellistrander
