#include "UniqueFd.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace CleanCore;

namespace {

bool isOpen(int fd)
{
    return ::fcntl(fd, F_GETFD) != -1;
}

struct Pipe {
    Pipe() { EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0); }
    int ends[2] = { -1, -1 };
};

} // namespace

TEST(UniqueFd, EachDescriptorIsClosedOnceByItsLastOwner)
{
    Pipe pipe;
    const int readEnd = pipe.ends[0];
    const int writeEnd = pipe.ends[1];
    {
        UniqueFd first(readEnd);
        UniqueFd second(std::move(first));
        EXPECT_FALSE(first.valid());
        EXPECT_EQ(second.get(), readEnd);

        // Taking another descriptor closes the one held before.
        UniqueFd other(writeEnd);
        second = std::move(other);
        EXPECT_FALSE(isOpen(readEnd));
        EXPECT_TRUE(isOpen(writeEnd));
        EXPECT_EQ(second.get(), writeEnd);
    }
    EXPECT_FALSE(isOpen(writeEnd));
}

TEST(UniqueFd, CloseReportsWhetherTheSystemClosedIt)
{
    Pipe pipe;
    UniqueFd held(pipe.ends[0]);
    EXPECT_TRUE(held.close());
    EXPECT_FALSE(held.valid());
    EXPECT_FALSE(isOpen(pipe.ends[0]));
    // Nothing held: nothing to fail.
    EXPECT_TRUE(held.close());

    // A descriptor someone else closed already: close fails with EBADF.
    UniqueFd stale(pipe.ends[1]);
    ASSERT_EQ(::close(pipe.ends[1]), 0);
    errno = 0;
    EXPECT_FALSE(stale.close());
    EXPECT_EQ(errno, EBADF);
}

TEST(UniqueFd, WriteAllDeliversEveryByte)
{
    Pipe pipe;
    const UniqueFd readEnd(pipe.ends[0]);
    UniqueFd writeEnd(pipe.ends[1]);
    const QByteArray bytes(4000, 'x');
    ASSERT_TRUE(writeAll(writeEnd.get(), bytes));
    ASSERT_TRUE(writeEnd.close());
    QByteArray read(8000, '\0');
    EXPECT_EQ(::read(readEnd.get(), read.data(), size_t(read.size())), bytes.size());

    // A closed end is an error the caller sees, with errno telling why.
    EXPECT_FALSE(writeAll(pipe.ends[1], bytes));
    EXPECT_EQ(errno, EBADF);
}
