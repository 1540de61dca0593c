#pragma once

#include <QtGlobal>

#include <cstddef>
#include <functional>

namespace CleanCore {

// Which file an entry is, whatever name or mount reached it: (st_dev, st_ino).
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const FileIdentity &) const = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity &identity) const noexcept
    {
        // Inodes are dense within a device; mixing the device in keeps devices apart.
        return std::hash<quint64>()(identity.inode ^ (identity.device * 0x9e3779b97f4a7c15ull));
    }
};

} // namespace CleanCore
