#include "Platform/PosixFolders.h"

#include <cerrno>
#include <sys/stat.h>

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

} // namespace CleanCore::PosixFolders
