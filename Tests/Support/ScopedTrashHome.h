#pragma once

// A fake home for tests that move things to the Trash: a temporary folder set as HOME with its own
// XDG_DATA_HOME, so the home trash is <home>/.local/share/Trash. The previous values come back when
// the object goes away.

#include "RawTree.h"
#include "ScopedEnvironmentVariable.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

namespace CleanCore::Testing {

class ScopedTrashHome {
public:
    ScopedTrashHome() = default;
    ~ScopedTrashHome() { TestSupport::removeContentsRaw(QFile::encodeName(m_dir.path())); }
    ScopedTrashHome(const ScopedTrashHome &) = delete;
    ScopedTrashHome &operator=(const ScopedTrashHome &) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString home() const { return m_dir.path(); }
    QString dataHome() const { return m_dir.path() + QStringLiteral("/.local/share"); }
    QString trashPath() const { return dataHome() + QStringLiteral("/Trash"); }

private:
    QTemporaryDir m_dir;
    ScopedEnvironmentVariable m_home { "HOME", QFile::encodeName(home()) };
    ScopedEnvironmentVariable m_dataHome { "XDG_DATA_HOME", QFile::encodeName(dataHome()) };
};

} // namespace CleanCore::Testing
