/*
 * Walks a folder tree depth first, one entry per nextEntry call, with a stack of open folders. An
 * entry that is a folder is only marked for descent; the next call opens it, which leaves the
 * caller time for skipDescendants. Each folder's frame remembers its place in its read buffer, so
 * the parent's listing resumes once a subfolder is done. Errors go to the handler, whose refusal
 * ends the walk for good.
 */
#include "Platform/LinuxDirectoryEnumerator.h"

#include "Platform/PathBytes.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

namespace {
constexpr size_t kBufferSize = 32 * 1024;
// Read buffers of finished walks, kept for the next walks on the same thread: a scan measures many
// bundles and leftovers one after the other, each a walk of its own.
constexpr size_t kKeptBuffers = 16;
thread_local std::vector<std::unique_ptr<char[]>> t_spareBuffers;

std::unique_ptr<char[]> takeBuffer()
{
    if (!t_spareBuffers.empty()) {
        std::unique_ptr<char[]> buffer = std::move(t_spareBuffers.back());
        t_spareBuffers.pop_back();
        return buffer;
    }
    // Not zeroed: getdents64 fills what is read.
    return std::unique_ptr<char[]>(new char[kBufferSize]);
}

bool isDotOrDotDot(const char *name)
{
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}
} // namespace

LinuxDirectoryEnumerator::LinuxDirectoryEnumerator(
    UniqueFd rootFd, QString rootPath, EnumerationOptions options, EnumerationErrorHandler errorHandler)
    : m_options(options)
    , m_errorHandler(std::move(errorHandler))
{
    pushFrame(std::move(rootFd), std::move(rootPath));
}

// Frames keep their buffers after finish, so those above the current depth are handed back as
// well. They go to the spares of the thread that destroys the walk; past 16 they are freed with
// the frames.
LinuxDirectoryEnumerator::~LinuxDirectoryEnumerator()
{
    finish();
    for (Frame &frame : m_frames) {
        if (frame.buffer && t_spareBuffers.size() < kKeptBuffers)
            t_spareBuffers.push_back(std::move(frame.buffer));
    }
}

// The length is in bytes. An ASCII name has one QChar per byte, so the final size is known
// beforehand: "/a" and "bc" give 2 + 1 + 2 = 5. Other names need decoding, which may change the
// length.
QString LinuxDirectoryEnumerator::childPath(const QString &parent, const char *name, size_t length)
{
    const bool needsSlash = !parent.endsWith(QLatin1Char('/'));
    const qsizetype prefix = parent.size() + (needsSlash ? 1 : 0);
    bool ascii = true;
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(name[i]) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (!ascii) {
        QString path = parent;
        if (needsSlash)
            path += QLatin1Char('/');
        path += PathBytes::decoded(name, qsizetype(length));
        return path;
    }
    QString path(prefix + qsizetype(length), Qt::Uninitialized);
    QChar *out = path.data();
    std::memcpy(static_cast<void *>(out), parent.constData(), size_t(parent.size()) * sizeof(QChar));
    out += parent.size();
    if (needsSlash)
        *out++ = QLatin1Char('/');
    for (size_t i = 0; i < length; ++i)
        *out++ = QLatin1Char(name[i]);
    return path;
}

// May enlarge m_frames, so references to a frame taken earlier must not be used afterwards. The
// names in the buffers stay where they are, since each buffer is an allocation of its own.
void LinuxDirectoryEnumerator::pushFrame(UniqueFd fd, QString path)
{
    if (m_depth == m_frames.size())
        m_frames.emplace_back();
    Frame &frame = m_frames[m_depth++];
    if (!frame.buffer)
        frame.buffer = takeBuffer();
    frame.fd = std::move(fd);
    frame.path = std::move(path);
    // Equal position and end make nextEntry read the folder before it looks for a record.
    frame.position = 0;
    frame.end = 0;
}

void LinuxDirectoryEnumerator::popFrame()
{
    Frame &frame = m_frames[--m_depth];
    frame.fd.reset();
    frame.path.clear();
}

// Without a handler, errors are passed over and the walk continues.
bool LinuxDirectoryEnumerator::shouldGoOn(int code, const QString &path) const
{
    return !m_errorHandler || m_errorHandler(FileError(code, path));
}

// Must run before the parent's buffer is refilled, because m_lastName points into it. Returns
// false only when the handler stops the walk; a folder that failed to open is otherwise passed
// over.
bool LinuxDirectoryEnumerator::descendIntoLastEntry()
{
    // O_NOFOLLOW: if the folder was swapped for a link since it was reported, it is not entered.
    UniqueFd fd(
        openat(m_frames[m_depth - 1].fd.get(), m_lastName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid())
        return shouldGoOn(errno, m_entry.path);
    pushFrame(std::move(fd), m_entry.path);
    return true;
}

void LinuxDirectoryEnumerator::finish()
{
    while (m_depth > 0)
        popFrame();
    m_finished = true;
}

// Acts on the entry returned last, and only until the next nextEntry call, which carries out the
// descent.
void LinuxDirectoryEnumerator::skipDescendants()
{
    m_descendNext = false;
}

// The returned pointer leads to m_entry, which the next call overwrites; a caller that needs an
// entry longer must copy it.
const FileEntry *LinuxDirectoryEnumerator::nextEntry()
{
    if (m_finished)
        return nullptr;
    if (m_descendNext) {
        m_descendNext = false;
        if (!descendIntoLastEntry()) {
            finish();
            return nullptr;
        }
    }
    while (m_depth > 0) {
        Frame &frame = m_frames[m_depth - 1];
        if (frame.position >= frame.end) {
            const long count = getdents64(frame.fd.get(), frame.buffer.get(), kBufferSize);
            if (count <= 0) {
                // Code and path are saved first: popFrame clears the path, and closing the
                // descriptor may change errno. The code counts only when count is negative; 0 is
                // the normal end of a folder.
                const int code = errno;
                const QString path = frame.path;
                popFrame();
                if (count < 0 && !shouldGoOn(code, path)) {
                    finish();
                    return nullptr;
                }
                continue;
            }
            frame.position = 0;
            frame.end = count;
        }
        const auto *record = reinterpret_cast<const struct dirent64 *>(frame.buffer.get() + frame.position);
        // Records vary in length, so d_reclen leads to the next one. Stepping on before the filter
        // below keeps a skipped name from being read again.
        frame.position += record->d_reclen;
        const char *name = record->d_name;
        if (isDotOrDotDot(name) || (m_options.skipsHiddenFiles && name[0] == '.'))
            continue;

        m_entry.path = childPath(frame.path, name, std::strlen(name));
        struct stat status;
        if (fstatat(frame.fd.get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            m_entry.values = m_options.sizesOnly ? ResourceValues::sizesFromStat(status, name)
                                                 : ResourceValues::fromStat(status, frame.fd.get(), name);
            m_descendNext = m_entry.values->isDirectory
                && !(m_options.skipsPackageDescendants && m_entry.values->isPackage);
        } else {
            // Vanished since the folder was read: reported without values, never entered.
            m_entry.values.reset();
            m_descendNext = false;
        }
        m_lastName = name;
        return &m_entry;
    }
    m_finished = true;
    return nullptr;
}

} // namespace CleanCore
