#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace CleanCore::PosixFolders {

// mkdir -p for an absolute path: creates each missing folder with the mode (less the umask). An existing
// folder, or a link to one, is fine. Returns 0 or the errno: EEXIST when the path itself is something
// other than a folder, ENOTDIR when one of its parents is.
int makeFolders(const QByteArray &path, mode_t mode);

} // namespace CleanCore::PosixFolders
