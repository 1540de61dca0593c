#include "Platform/PosixFolders.h"

#include "UniqueFd.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace CleanCore::PosixFolders {

int makeFolders(const QByteArray &path, mode_t mode)
{
    if (path.isEmpty())
        return ENOENT;
    for (qsizetype end = 1; end <= path.size(); ++end) {
        if (end < path.size() && path.at(end) != '/')
            continue;
        const QByteArray component = path.left(end);
        if (component.endsWith('/') || ::mkdir(component.constData(), mode) == 0)
            continue;
        // mkdir may report EACCES or EROFS for a folder that exists: ask stat what is there.
        const int code = errno;
        struct stat status;
        if (::stat(component.constData(), &status) == 0) {
            if (S_ISDIR(status.st_mode))
                continue;
            return end == path.size() ? EEXIST : ENOTDIR;
        }
        return code;
    }
    return 0;
}

namespace {

// openat() of one component without following it; a link there is ELOOP, whatever the flags made of it
// (O_PATH | O_NOFOLLOW opens the link itself, O_DIRECTORY then says ENOTDIR).
int openComponent(int folder, const char *name, int flags)
{
    const int fd = ::openat(folder, name, flags | O_NOFOLLOW);
    if (fd >= 0 || errno == ELOOP)
        return fd;
    const int error = errno;
    struct stat status;
    errno = ::fstatat(folder, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(status.st_mode) ? ELOOP
                                                                                                  : error;
    return -1;
}

// Without openat2: from the folder `step`, one component at a time through openComponent, the last with
// `flags` and the ones before it as folders. `components` is not empty.
int openComponents(UniqueFd step, QList<QByteArray> components, int flags)
{
    const QByteArray last = components.takeLast();
    for (const QByteArray &component : components) {
        if (!step.valid())
            return -1;
        step.reset(openComponent(step.get(), component.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    }
    if (!step.valid())
        return -1;
    return openComponent(step.get(), last.constData(), flags);
}

} // namespace

int openWithoutLinks(const QByteArray &path, int flags)
{
    // No O_NOFOLLOW here: with O_PATH it would hand back a final link itself instead of refusing it.
    struct open_how how { };
    how.flags = quint64(flags);
    how.resolve = RESOLVE_NO_SYMLINKS;
    const long fd = ::syscall(SYS_openat2, AT_FDCWD, path.constData(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS)
        return int(fd);

    if (!path.startsWith('/')) {
        errno = EINVAL;
        return -1;
    }
    QList<QByteArray> components = path.split('/');
    components.removeAll(QByteArray());
    if (components.isEmpty())
        return ::open("/", flags);
    return openComponents(
        UniqueFd(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC)), std::move(components), flags);
}

int openBeneath(int folder, const QByteArray &relativePath, int flags)
{
    QList<QByteArray> components = relativePath.split('/');
    components.removeAll(QByteArray());
    components.removeAll(QByteArray("."));
    if (relativePath.startsWith('/') || components.contains(QByteArray(".."))) {
        errno = EXDEV;
        return -1;
    }
    if (components.isEmpty())
        return ::openat(folder, ".", flags);
    struct open_how how { };
    how.flags = quint64(flags);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS;
    const QByteArray joined = components.join('/');
    const long fd = ::syscall(SYS_openat2, folder, joined.constData(), &how, sizeof how);
    if (fd >= 0 || errno != ENOSYS)
        return int(fd);

    return openComponents(
        UniqueFd(::openat(folder, ".", O_PATH | O_DIRECTORY | O_CLOEXEC)), std::move(components), flags);
}

QByteArray pathOf(int folder)
{
    // The kernel's name of the open folder: where it lies now, not what some path text led to once.
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", folder);
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = readlink(link, target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size() || target.at(0) != '/')
        return {};
    target.truncate(length);
    // A folder removed while open: its name ends in " (deleted)" and is no place to record.
    if (target.endsWith(" (deleted)")) {
        struct stat status;
        if (fstat(folder, &status) != 0 || status.st_nlink == 0)
            return {};
    }
    return target;
}

} // namespace CleanCore::PosixFolders
