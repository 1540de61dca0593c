#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace CleanCore {

// Which file an item is: (device, inode) of the item itself. A move compares it with the item it
// checked, so that a file put in its place, or a folder swapped on the way there, is never moved instead.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    // The item at the path itself (a link is not followed); none when it cannot be read.
    static std::optional<FileIdentity> of(const QString &path);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

} // namespace CleanCore
