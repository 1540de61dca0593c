#pragma once

// A fake home for tests that move things to the Trash: a temporary folder set as HOME with its own
// XDG_DATA_HOME, so the home trash is <home>/.local/share/Trash. The previous values come back when
// the object goes away.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <optional>

namespace CleanCore::Testing {

class ScopedTrashHome {
public:
    ScopedTrashHome()
    {
        remember("HOME", m_oldHome);
        remember("XDG_DATA_HOME", m_oldDataHome);
        qputenv("HOME", QFile::encodeName(home()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
    }
    ~ScopedTrashHome()
    {
        restore("HOME", m_oldHome);
        restore("XDG_DATA_HOME", m_oldDataHome);
    }
    ScopedTrashHome(const ScopedTrashHome &) = delete;
    ScopedTrashHome &operator=(const ScopedTrashHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString home() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/.local/share"); }
    QString trashPath() const { return dataHome() + QStringLiteral("/Trash"); }

private:
    static void remember(const char *name, std::optional<QByteArray> &slot)
    {
        if (qEnvironmentVariableIsSet(name))
            slot = qgetenv(name);
    }
    static void restore(const char *name, const std::optional<QByteArray> &slot)
    {
        if (slot)
            qputenv(name, *slot);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    std::optional<QByteArray> m_oldHome;
    std::optional<QByteArray> m_oldDataHome;
};

} // namespace CleanCore::Testing
