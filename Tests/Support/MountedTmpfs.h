#pragma once

// A small tmpfs mounted on a temporary folder: a second file system for tests (per-volume Trash,
// moves across devices). Mounting needs root and a kernel that allows it; tests skip when it fails.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace CleanCore::Testing {

class MountedTmpfs {
public:
    MountedTmpfs()
        : m_path(m_dir.path())
    {
        if (m_dir.isValid())
            mount();
    }
    // Mounted on an existing folder of the test's choice (a full disk right where a file is written).
    explicit MountedTmpfs(const QString &folder)
        : m_path(folder)
    {
        mount();
    }
    ~MountedTmpfs()
    {
        // Detached, so a descriptor left open by a failed test cannot keep the mount alive.
        if (m_mounted)
            ::umount2(QFile::encodeName(m_path).constData(), MNT_DETACH);
    }
    MountedTmpfs(const MountedTmpfs &) = delete;
    MountedTmpfs &operator=(const MountedTmpfs &) = delete;

    bool isMounted() const { return m_mounted; }
    QString path() const { return m_path; }
    QString skipReason() const
    {
        return QStringLiteral("cannot mount a tmpfs here (%1); run as root where mounting is allowed")
            .arg(QString::fromLocal8Bit(std::strerror(m_error)));
    }

private:
    void mount()
    {
        const QByteArray target = QFile::encodeName(m_path);
        m_mounted = ::mount("tmpfs", target.constData(), "tmpfs", 0, "size=4m,mode=0755") == 0;
        if (!m_mounted)
            m_error = errno;
    }

    QTemporaryDir m_dir;
    QString m_path;
    bool m_mounted = false;
    int m_error = 0;
};

} // namespace CleanCore::Testing
