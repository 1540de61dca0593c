/*
 * Appends the steps of a running batch or undo to a file as length-prefixed frames, and parses
 * such frames back into batches and restore stamps. The three tagged writers share the private
 * add(), which lays out one frame; Contents::add() parses that same layout, so the two must change
 * together. Batches and stamps build up over successive Contents::add() calls. stamp() sees only
 * what has been added by then, so the records have to be read before entries are stamped.
 */
#include "JournalRecording.h"

#include "JournalStore.h"
#include "Platform/ErrorText.h"
#include "Platform/PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

namespace {

// A frame: "TAG LENGTH DEVICE INODE\n", LENGTH bytes of a one-entry journal document, "\n". DEVICE and
// INODE are "-" when not known. Tags: M moved (batch), R restoring, S restored (undo).
constexpr char kMoved = 'M';
constexpr char kRestoring = 'R';
constexpr char kRestored = 'S';

constexpr const char kRecordPrefix[] = ".journal.json.run-";
// This is also the start of kRecordPrefix, but the two name tests can't both match: after it a
// record name goes on with "run-" and six more characters, which is too long for the six-character
// suffix.
constexpr const char kTemporaryPrefix[] = ".journal.json.";

bool isSuffix(const char *text, size_t length)
{
    if (std::strlen(text) != length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    }
    return true;
}

// Takes the code as an argument so that errno is read at the call, before building the message can
// change it.
[[noreturn]] void failSystem(int error)
{
    throw JournalError(ErrorText::description(error), error);
}

// The file at the path is gone (and not merely unreadable).
bool isGone(const QString &path)
{
    struct stat info { };
    // lstat doesn't follow links, so a dangling symbolic link still counts as present. Other
    // errors, such as a denied search of a folder, give false.
    return ::lstat(PathBytes::encoded(path).constData(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// Merges fragments of one batch by entry id. Items already known by id are kept as they are and
// new ones go to the end: a batch holding A and B that meets a fragment with B and C becomes A, B,
// C. Title and date stay those of the first fragment.
void addBatch(std::vector<JournalEntry> &batches, const JournalEntry &fragment)
{
    for (JournalEntry &batch : batches) {
        if (batch.id() != fragment.id())
            continue;
        std::vector<JournalItem> items = batch.items();
        for (const JournalItem &item : fragment.items()) {
            bool known = false;
            for (const JournalItem &existing : items)
                known = known || existing.id() == item.id();
            if (!known)
                items.push_back(item);
        }
        batch.setItems(std::move(items));
        return;
    }
    batches.push_back(fragment);
}

} // namespace

JournalRecording::JournalRecording(UniqueFd folder, UniqueFd file, QByteArray name)
    : m_folder(std::move(folder))
    , m_file(std::move(file))
    , m_name(std::move(name))
{ }

// Doesn't remove the file: only discard() does, so a record dropped without it stays on disk to be
// folded in later.
JournalRecording::~JournalRecording() = default;

void JournalRecording::addMoved(const JournalEntry &fragment)
{
    add(kMoved, fragment, std::nullopt);
}

void JournalRecording::addRestoring(const JournalEntry &fragment, const std::optional<FileIdentity> &identity)
{
    add(kRestoring, fragment, identity);
}

void JournalRecording::addRestored(const JournalEntry &fragment)
{
    add(kRestored, fragment, std::nullopt);
}

void JournalRecording::add(
    char tag, const JournalEntry &fragment, const std::optional<FileIdentity> &identity)
{
    // Encoded first because the header states the document's length in bytes.
    const QByteArray document = JournalStore::encode({ fragment });
    QByteArray frame;
    frame.reserve(document.size() + 64);
    frame.append(tag).append(' ').append(QByteArray::number(document.size())).append(' ');
    if (identity)
        frame.append(QByteArray::number(identity->device))
            .append(' ')
            .append(QByteArray::number(identity->inode));
    else
        frame.append("- -");
    frame.append('\n').append(document).append('\n');
    // The frame is built whole before writing. If only part of it reaches the file, the length
    // check in Contents::add() ends the record there and the earlier frames still count.
    if (!writeAll(m_file.get(), frame))
        failSystem(errno);
}

void JournalRecording::sync()
{
    if (::fdatasync(m_file.get()) != 0)
        failSystem(errno);
}

void JournalRecording::discard()
{
    // Unlinking relative to the open folder works even if the folder has been renamed since. The
    // result is ignored, and m_removed makes a second call do nothing.
    if (!m_removed && m_folder.valid())
        ::unlinkat(m_folder.get(), m_name.constData(), 0);
    m_removed = true;
}

bool JournalRecording::isRecordName(const char *name)
{
    // The prefix match comes first: it proves that the name is long enough for the pointer to be
    // moved past the prefix.
    return std::strncmp(name, kRecordPrefix, sizeof kRecordPrefix - 1) == 0
        && isSuffix(name + sizeof kRecordPrefix - 1, 6);
}

bool JournalRecording::isTemporaryName(const char *name)
{
    return std::strncmp(name, kTemporaryPrefix, sizeof kTemporaryPrefix - 1) == 0
        && isSuffix(name + sizeof kTemporaryPrefix - 1, 6);
}

void JournalRecording::Contents::add(const QByteArray &bytes, bool cutOff)
{
    struct Restoring {
        JournalEntry fragment;
        std::optional<FileIdentity> identity;
    };
    // Kept until all frames are read, because a later restored frame in the same record may settle
    // the item.
    std::vector<Restoring> restoring;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype lineEnd = bytes.indexOf('\n', at);
        if (lineEnd < 0)
            break;
        const QList<QByteArray> header = bytes.mid(at, lineEnd - at).split(' ');
        if (header.size() != 4 || header[0].size() != 1)
            break;
        bool ok = false;
        // For "M 5 - -" the newline is at 7, the document at 8 to 12, its closing newline at 13
        // and the next frame at 14. The length is compared with what remains rather than added to
        // the offset, so a huge number can't overflow, and the closing newline is read only once
        // it is known to be inside the buffer.
        const qsizetype length = header[1].toLongLong(&ok);
        if (!ok || length < 0 || length > bytes.size() - lineEnd - 2 || bytes[lineEnd + 1 + length] != '\n')
            break;
        std::vector<JournalEntry> fragment;
        try {
            fragment = JournalStore::decode(bytes.mid(lineEnd + 1, length));
        } catch (const JournalError &) {
            break;
        }
        at = lineEnd + 2 + length;
        if (fragment.size() != 1)
            break;
        const JournalEntry &entry = fragment.front();
        switch (header[0][0]) {
        case kMoved:
            addBatch(batches, entry);
            break;
        case kRestored:
            for (const JournalItem &item : entry.items()) {
                // The hash for an entry is created only when there is a stamp to put in it, so
                // isEmpty() stays true otherwise. A later stamp for the same item replaces the
                // earlier one.
                if (item.restoredAt())
                    stamps[entry.id()].insert(item.id(), *item.restoredAt());
            }
            break;
        case kRestoring: {
            bool okDevice = false, okInode = false;
            const quint64 device = header[2].toULongLong(&okDevice);
            const quint64 inode = header[3].toULongLong(&okInode);
            // A "-" fails to parse as a number, which leaves the identity empty.
            restoring.push_back({ entry,
                okDevice && okInode ? std::optional<FileIdentity>(FileIdentity { device, inode })
                                    : std::nullopt });
            break;
        }
        default:
            // Not a frame of ours: the record is damaged from here on.
            at = bytes.size();
            // This break leaves only the switch; moving the offset to the end is what stops the
            // loop.
            break;
        }
    }
    if (!cutOff)
        return;
    // The item in flight when the undo stopped: back at its place if the Trash no longer holds it and the
    // file at its original path is the very one that lay in the Trash.
    for (const Restoring &intent : restoring) {
        for (const JournalItem &item : intent.fragment.items()) {
            // value() gives an empty hash for an unknown entry without inserting one. Without an
            // identity there is nothing to compare, so the item stays unstamped.
            if (!intent.identity || !item.restoredAt() || !item.trashedPath()
                || stamps.value(intent.fragment.id()).contains(item.id()))
                continue;
            if (isGone(*item.trashedPath()) && FileIdentity::of(item.originalPath()) == intent.identity)
                stamps[intent.fragment.id()].insert(item.id(), *item.restoredAt());
        }
    }
}

void JournalRecording::Contents::sortBatches()
{
    // The sort is stable, so batches with equal dates keep the order in which they were added.
    std::stable_sort(batches.begin(), batches.end(),
        [](const JournalEntry &a, const JournalEntry &b) { return a.date() > b.date(); });
}

bool JournalRecording::Contents::stamp(JournalEntry &entry) const
{
    const auto found = stamps.constFind(entry.id());
    if (found == stamps.constEnd())
        return false;
    bool changed = false;
    std::vector<JournalItem> items = entry.items();
    for (JournalItem &item : items) {
        // An existing stamp wins, so stamping the same entry twice changes nothing the second time
        // and returns false.
        if (item.restoredAt())
            continue;
        const auto at = found->constFind(item.id());
        if (at == found->constEnd())
            continue;
        item.setRestoredAt(*at);
        changed = true;
    }
    if (changed)
        entry.setItems(std::move(items));
    return changed;
}

} // namespace CleanCore
