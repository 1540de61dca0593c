/*
 * Checks that PosixFolders::openWithoutLinks opens plain paths and fails on a symbolic link in the
 * middle or at the end of a path. A small tree in a temporary folder gets one file and three
 * links, and a table of paths runs against it, each with its flags and the errno it must give.
 */
#include "Platform/PosixFolders.h"
#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

using namespace CleanCore;

TEST(PosixFolders, OpenWithoutLinksRefusesALinkAnywhereOnThePath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The temporary folder may itself lie behind a link, which would make the plain cases fail
    // with ELOOP.
    const QByteArray root = QFile::encodeName(QDir(dir.path()).canonicalPath());
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(root + "/real/inner")));
    QFile file(QFile::decodeName(root + "/real/inner/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Link targets are relative to the folder holding the link, so linked/inner/file reaches
    // real/inner/file.
    ASSERT_EQ(::symlink("real", (root + "/linked").constData()), 0);
    ASSERT_EQ(::symlink("file", (root + "/real/inner/to-file").constData()), 0);
    ASSERT_EQ(::symlink("inner", (root + "/real/to-inner").constData()), 0);

    struct Case {
        const char *name;
        QByteArray path;
        int flags;
        int error; // 0: opens
    };
    const Case cases[] = {
        { "a file on a plain path", root + "/real/inner/file", O_RDONLY | O_CLOEXEC, 0 },
        { "a folder on a plain path", root + "/real/inner", O_PATH | O_DIRECTORY | O_CLOEXEC, 0 },
        { "a linked folder on the way", root + "/linked/inner/file", O_RDONLY | O_CLOEXEC, ELOOP },
        { "a final link to a file", root + "/real/inner/to-file", O_RDONLY | O_CLOEXEC, ELOOP },
        { "a final link to a folder, as a folder", root + "/real/to-inner", O_PATH | O_DIRECTORY | O_CLOEXEC,
            ELOOP },
        { "a missing file", root + "/real/inner/missing", O_RDONLY | O_CLOEXEC, ENOENT },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // An error left by the previous case must not satisfy the check below.
        errno = 0;
        const UniqueFd fd(PosixFolders::openWithoutLinks(c.path, c.flags));
        if (c.error == 0) {
            EXPECT_TRUE(fd.valid()) << errno;
        } else {
            EXPECT_FALSE(fd.valid());
            EXPECT_EQ(errno, c.error);
        }
    }
}
