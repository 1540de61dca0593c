#pragma once

#include <QByteArray>

#include <sys/types.h>

namespace CleanCore::PosixFolders {

// mkdir -p for an absolute path: creates each missing folder with the mode (less the umask). An existing
// folder, or a link to one, is fine. Returns 0 or the errno: EEXIST when the path itself is something
// other than a folder, ENOTDIR when one of its parents is.
int makeFolders(const QByteArray &path, mode_t mode);

// open() of an absolute path without following a symbolic link anywhere on it, the last component
// included: openat2 with RESOLVE_NO_SYMLINKS, or on kernels without it one O_NOFOLLOW step per folder.
// Returns the descriptor, or -1 with errno set; a link on the way is ELOOP.
int openWithoutLinks(const QByteArray &path, int flags);

} // namespace CleanCore::PosixFolders
