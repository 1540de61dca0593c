#include "Platform/FileIdentity.h"

#include "Platform/PathBytes.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace CleanCore {

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    QByteArray bytes = PathBytes::encoded(path);
    // A trailing "/" would make lstat follow a link.
    while (bytes.size() > 1 && bytes.endsWith('/'))
        bytes.chop(1);
    struct stat status;
    if (bytes.isEmpty() || ::lstat(bytes.constData(), &status) != 0)
        return std::nullopt;
    return fromStat(status);
}

std::optional<FileIdentity> FileIdentity::at(int folder, const QByteArray &name)
{
    struct stat status;
    if (name.isEmpty() || ::fstatat(folder, name.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return std::nullopt;
    return fromStat(status);
}

FileIdentity FileIdentity::fromStat(const struct stat &status)
{
    return FileIdentity { quint64(status.st_dev), quint64(status.st_ino), quint32(status.st_mode & S_IFMT) };
}

} // namespace CleanCore
