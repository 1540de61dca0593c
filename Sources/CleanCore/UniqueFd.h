#pragma once

#include <QByteArray>

#include <utility>

namespace CleanCore {

// An owned file descriptor, closed when it goes. -1 holds none.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd)
        : m_fd(fd)
    { }
    UniqueFd(UniqueFd &&other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    { }
    UniqueFd &operator=(UniqueFd &&other) noexcept
    {
        reset(std::exchange(other.m_fd, -1));
        return *this;
    }
    UniqueFd(const UniqueFd &) = delete;
    UniqueFd &operator=(const UniqueFd &) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes the one held, ignoring an error of close itself (nothing was written, or the caller
    // already knows it failed), and takes fd.
    void reset(int fd = -1);
    // Closes now and says whether close succeeded (errno says why not): after writing, a failed
    // close can be the first sign that the data never reached the disk.
    bool close();

private:
    int m_fd = -1;
};

// Writes all of bytes to fd, resuming after short writes and interruptions; false with errno set.
bool writeAll(int fd, const QByteArray &bytes);

} // namespace CleanCore
