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

// openat() of a relative path below the open folder without following a symbolic link anywhere on it and
// without leaving the folder ("..", an absolute path): openat2 with RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS,
// or one O_NOFOLLOW step per folder. An empty path opens the folder itself again. Returns the descriptor,
// or -1 with errno set; a link on the way is ELOOP, a way out EXDEV.
int openBeneath(int folder, const QByteArray &relativePath, int flags);

// Where the open folder lies now: the kernel's name of the descriptor (/proc/self/fd). Empty when it
// has none (removed, or /proc not mounted).
QByteArray pathOf(int folder);

} // namespace CleanCore::PosixFolders
