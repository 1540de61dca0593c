#include "Platform/LinuxDirectoryEnumerator.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace CleanCore {

namespace {
constexpr size_t kBufferSize = 32 * 1024;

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

LinuxDirectoryEnumerator::~LinuxDirectoryEnumerator()
{
    finish();
}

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
        path += QString::fromUtf8(name, qsizetype(length));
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

void LinuxDirectoryEnumerator::pushFrame(UniqueFd fd, QString path)
{
    if (m_depth == m_frames.size())
        m_frames.emplace_back();
    Frame &frame = m_frames[m_depth++];
    if (!frame.buffer)
        frame.buffer = std::make_unique<char[]>(kBufferSize);
    frame.fd = std::move(fd);
    frame.path = std::move(path);
    frame.position = 0;
    frame.end = 0;
}

void LinuxDirectoryEnumerator::popFrame()
{
    Frame &frame = m_frames[--m_depth];
    frame.fd.reset();
    frame.path.clear();
}

bool LinuxDirectoryEnumerator::shouldGoOn(int code, const QString &path) const
{
    return !m_errorHandler || m_errorHandler(FileError(code, path));
}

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

void LinuxDirectoryEnumerator::skipDescendants()
{
    m_descendNext = false;
}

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
        frame.position += record->d_reclen;
        const char *name = record->d_name;
        if (isDotOrDotDot(name) || (m_options.skipsHiddenFiles && name[0] == '.'))
            continue;

        m_entry.path = childPath(frame.path, name, std::strlen(name));
        struct stat status;
        if (fstatat(frame.fd.get(), name, &status, AT_SYMLINK_NOFOLLOW) == 0) {
            m_entry.values = ResourceValues::fromStat(status, frame.fd.get(), name);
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
