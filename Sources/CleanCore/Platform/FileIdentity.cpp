/*
 * Builds file identities from lstat-style calls and keeps sets of them in a hash table. Both
 * lookups end in fromStat. The set's insert and contains share slotOf, and insert grows the table
 * before probing, so a probe meets the member or a free slot.
 */
#include "Platform/FileIdentity.h"

#include "Platform/PathBytes.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <utility>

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

// Needs a non-empty table with a free slot, or the probe would not end. With 64 slots the mask is
// 63, so a probe past slot 63 goes on at 0.
size_t FileIdentitySet::slotOf(const Numbers &numbers) const
{
    // The table's size is a power of two; the multiplication spreads dense inodes over all of it.
    const quint64 mixed
        = quint64(FileIdentityHash()(FileIdentity { numbers.device, numbers.inode })) * 0x9e3779b97f4a7c15ull;
    size_t slot = size_t(mixed >> 20) & (m_slots.size() - 1);
    while (m_slots[slot] != numbers && m_slots[slot] != Numbers {})
        slot = (slot + 1) & (m_slots.size() - 1);
    return slot;
}

bool FileIdentitySet::contains(const FileIdentity &identity) const
{
    const Numbers numbers = numbersOf(identity);
    if (numbers == Numbers {})
        return m_hasZero;
    return !m_slots.empty() && m_slots[slotOf(numbers)] == numbers;
}

bool FileIdentitySet::insert(const FileIdentity &identity)
{
    const Numbers numbers = numbersOf(identity);
    // Stored in the table, (0, 0) would read as free; the flag's first setting returns true, later
    // ones false.
    if (numbers == Numbers {})
        return !std::exchange(m_hasZero, true);
    // 64 slots hold 48 members: for the 49th, 49 * 4 = 196 exceeds 192 and the table doubles.
    if ((m_size + 1) * 4 > m_slots.size() * 3)
        grow();
    Numbers &slot = m_slots[slotOf(numbers)];
    if (slot == numbers)
        return false;
    slot = numbers;
    ++m_size;
    return true;
}

void FileIdentitySet::grow()
{
    const size_t capacity = std::max<size_t>(m_slots.size() * 2, 64);
    const std::vector<Numbers> old = std::exchange(m_slots, std::vector<Numbers>(capacity));
    // A slot depends on the table's size, so members are placed anew; m_size stays as it was.
    for (const Numbers &numbers : old) {
        if (numbers != Numbers {})
            m_slots[slotOf(numbers)] = numbers;
    }
}

} // namespace CleanCore
