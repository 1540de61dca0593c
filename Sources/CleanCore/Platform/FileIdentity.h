#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

struct stat;

namespace CleanCore {

// Which file an item is, whatever name or mount reached it: (device, inode) of the item itself, and its
// type (the S_IFMT bits), since a new link may reuse the inode number of a folder just removed. A move
// compares it with the item it checked, so that a file put in its place, or a folder swapped on the way
// there, is never moved instead. Type 0 means "not known" (an identity from a walk that kept only the
// numbers): sameFile then goes by the numbers alone.
struct FileIdentity {
    quint64 device = 0;
    quint64 inode = 0;
    quint32 type = 0;

    // The item at the path itself (a link is not followed); none when it cannot be read.
    static std::optional<FileIdentity> of(const QString &path);
    // The entry `name` of the open folder, itself (fstatat with AT_SYMLINK_NOFOLLOW); none with errno set.
    static std::optional<FileIdentity> at(int folder, const QByteArray &name);
    static FileIdentity fromStat(const struct stat &status);

    // The same file: same numbers, and the same type when both know theirs.
    bool sameFile(const FileIdentity &other) const
    {
        return device == other.device && inode == other.inode
            && (type == 0 || other.type == 0 || type == other.type);
    }

    friend bool operator==(const FileIdentity &a, const FileIdentity &b) { return a.sameFile(b); }
};

struct FileIdentityHash {
    std::size_t operator()(const FileIdentity &identity) const noexcept
    {
        // Inodes are dense within a device; mixing the device in keeps devices apart. The type is left
        // out: equal identities must hash alike whether or not they know it.
        return std::hash<quint64>()(identity.inode ^ (identity.device * 0x9e3779b97f4a7c15ull));
    }
};

// A set of identities in one flat table (open addressing): 16 bytes a member, the table at most three
// quarters full, and no allocation per member, for walks that remember every file they meet. Members are
// told apart by their numbers alone; the type is not kept.
class FileIdentitySet {
public:
    // Adds the identity; false when it was a member already.
    bool insert(const FileIdentity &identity);
    bool contains(const FileIdentity &identity) const;
    size_t size() const { return m_size + (m_hasZero ? 1 : 0); }

private:
    void grow();

    struct Numbers {
        quint64 device;
        quint64 inode;
        friend bool operator==(const Numbers &, const Numbers &) = default;
    };
    static Numbers numbersOf(const FileIdentity &identity) { return { identity.device, identity.inode }; }
    size_t slotOf(const Numbers &numbers) const;

    std::vector<Numbers> m_slots; // (0, 0) marks a free slot; that identity itself is kept apart
    size_t m_size = 0;
    bool m_hasZero = false;
};

} // namespace CleanCore
