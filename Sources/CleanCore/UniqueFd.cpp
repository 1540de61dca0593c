/*
 * Closes an owned descriptor either quietly or with a reported result, and writes a whole buffer
 * to a descriptor.
 */
#include "UniqueFd.h"

#include <cerrno>
#include <unistd.h>

namespace CleanCore {

void UniqueFd::reset(int fd)
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = fd;
}

bool UniqueFd::close()
{
    // The member is cleared before the call, so the destructor cannot close the same number again,
    // whatever the result.
    const int fd = std::exchange(m_fd, -1);
    return fd < 0 || ::close(fd) == 0;
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

} // namespace CleanCore
