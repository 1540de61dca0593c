#pragma once

#include "Platform/DirectoryEnumerator.h"
#include "UniqueFd.h"

#include <QString>

#include <memory>
#include <vector>

namespace CleanCore {

// The walk of LinuxFileManager: openat + getdents64 + one fstatat(AT_SYMLINK_NOFOLLOW) per entry. Each
// folder on the current branch keeps one descriptor and one read buffer (reused across siblings), so a
// walk allocates nothing per entry beyond the path text. A folder that cannot be opened (EMFILE on very
// deep trees included) goes to the error handler and its contents are left out.
class LinuxDirectoryEnumerator final : public DirectoryEnumerator {
public:
    // rootFd is an open folder at rootPath.
    LinuxDirectoryEnumerator(
        UniqueFd rootFd, QString rootPath, EnumerationOptions options, EnumerationErrorHandler errorHandler);
    ~LinuxDirectoryEnumerator() override;
    LinuxDirectoryEnumerator(const LinuxDirectoryEnumerator &) = delete;
    LinuxDirectoryEnumerator &operator=(const LinuxDirectoryEnumerator &) = delete;

    const FileEntry *nextEntry() override;
    void skipDescendants() override;

    // parent + "/" + name (no doubled "/" under the root), decoded byte for byte (PathBytes); an ASCII name
    // with one allocation.
    static QString childPath(const QString &parent, const char *name, size_t length);

private:
    struct Frame {
        UniqueFd fd;
        QString path;
        std::unique_ptr<char[]> buffer;
        long position = 0;
        long end = 0;
    };

    void pushFrame(UniqueFd fd, QString path);
    void popFrame();
    bool descendIntoLastEntry();
    bool shouldGoOn(int code, const QString &path) const;
    void finish();

    std::vector<Frame> m_frames; // m_frames[0 .. m_depth) are open; the rest keep their buffers for reuse
    size_t m_depth = 0;
    EnumerationOptions m_options;
    EnumerationErrorHandler m_errorHandler;
    FileEntry m_entry;
    const char *m_lastName = nullptr; // the last entry's name, inside its folder's buffer
    bool m_descendNext = false;
    bool m_finished = false;
};

} // namespace CleanCore
