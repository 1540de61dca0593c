#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace CleanCore {

// Which file an item is, whatever name or mount reached it: (device, inode) of the item itself. A move
// compares it with the item it checked, so that a file put in its place, or a folder swapped on the way
// there, is never moved instead.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;

    // The item at the path itself (a link is not followed); none when it cannot be read.
    static std::optional<FileIdentity> of(const QString &path);

    friend bool operator==(const FileIdentity &, const FileIdentity &) = default;
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity &identity) const noexcept
    {
        // Inodes are dense within a device; mixing the device in keeps devices apart.
        return std::hash<quint64>()(identity.inode ^ (identity.device * 0x9e3779b97f4a7c15ull));
    }
};

// A set of identities in one flat table (open addressing): 16 bytes a member, the table at most three
// quarters full, and no allocation per member, for walks that remember every file they meet.
class FileIdentitySet {
public:
    // Adds the identity; false when it was a member already.
    bool insert(const FileIdentity &identity);
    bool contains(const FileIdentity &identity) const;
    size_t size() const { return m_size + (m_hasZero ? 1 : 0); }

private:
    size_t slotOf(const FileIdentity &identity) const;
    void grow();

    std::vector<FileIdentity> m_slots; // (0, 0) marks a free slot; that identity itself is kept apart
    size_t m_size = 0;
    bool m_hasZero = false;
};

} // namespace CleanCore
