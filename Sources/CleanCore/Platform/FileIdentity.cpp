#include "Platform/FileIdentity.h"

#include "Platform/PathBytes.h"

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
    return FileIdentity { quint64(status.st_dev), quint64(status.st_ino) };
}

} // namespace CleanCore
