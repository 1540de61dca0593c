#include "DuplicateHashingPool.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

using namespace CleanCore;
using namespace std::chrono_literals;

namespace {

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

// Takes every outcome of the files submitted, in order.
std::vector<DuplicateHashingPool::Outcome> takeAll(DuplicateHashingPool &pool, size_t count)
{
    std::vector<DuplicateHashingPool::Outcome> outcomes;
    while (outcomes.size() < count) {
        if (pool.takeFinished(outcomes, true) == 0)
            break;
    }
    return outcomes;
}

} // namespace

TEST(DuplicateHashingPool, AFileLargerThanTheQueueLeavesTheOtherWorkersHashing)
{
    // The first file stays open in its worker until the second has been opened by another one: were the
    // first counted whole in the queue, handing over the second would wait for the first to be done.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, "a", "content");
    ASSERT_FALSE(path.isEmpty());

    std::mutex mutex;
    std::condition_variable changed;
    bool secondOpened = false;
    bool released = false;
    const auto open = [&](HashSourceOpener &opener, quint32 item) {
        std::unique_lock lock(mutex);
        if (item == 0) {
            changed.wait(lock, [&] { return released; });
        } else {
            secondOpened = true;
            changed.notify_all();
        }
        return opener.open(path);
    };
    bool secondOpenedWhileFirstHeld = false;
    std::thread releaser([&] {
        std::unique_lock lock(mutex);
        secondOpenedWhileFirstHeld = changed.wait_for(lock, 10s, [&] { return secondOpened; });
        released = true;
        changed.notify_all();
    });

    {
        std::vector<Sha256Digest> digests(2);
        DuplicateHashingPool pool(2, StopToken(), open, digests);
        ASSERT_EQ(pool.workerCount(), 2);
        std::vector<qint64> sizes { qint64(1) << 40 };
        pool.submit(sizes);
        sizes = { 7 };
        pool.submit(sizes);
        const auto outcomes = takeAll(pool, 2);
        ASSERT_EQ(outcomes.size(), 2u);
        EXPECT_EQ(outcomes[0].kind, DuplicateHashingPool::Outcome::Kind::hashed);
        EXPECT_EQ(outcomes[1].kind, DuplicateHashingPool::Outcome::Kind::hashed);
        EXPECT_EQ(digests[0], digests[1]);
        EXPECT_NE(digests[0], Sha256Digest {});
    }
    releaser.join();
    EXPECT_TRUE(secondOpenedWhileFirstHeld);
}

#if !defined(__SANITIZE_THREAD__)
TEST(DuplicateHashingPool, ADescriptorClosedWhileTheWorkersRunIsClosedForGood)
{
    // The workers' own descriptor tables must not hold copies of the program's descriptors: a copy of a
    // locked file's descriptor would keep its lock (the journal's, say) after the program closed it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = writeFile(dir, "a", "content");
    const QByteArray lockPath = QFile::encodeName(writeFile(dir, "lock", ""));
    ASSERT_FALSE(path.isEmpty());
    ASSERT_FALSE(lockPath.isEmpty());
    const int locked = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(locked, 0);
    ASSERT_EQ(::flock(locked, LOCK_EX | LOCK_NB), 0);

    bool seenByWorker = true;
    const auto open = [&](HashSourceOpener &opener, quint32) {
        seenByWorker = ::fcntl(locked, F_GETFD) != -1;
        return opener.open(path);
    };
    std::vector<Sha256Digest> digests(1);
    DuplicateHashingPool pool(2, StopToken(), open, digests);
    ASSERT_GT(pool.workerCount(), 0);
    std::vector<qint64> sizes { 7 };
    pool.submit(sizes);
    const auto outcomes = takeAll(pool, 1);
    ASSERT_EQ(outcomes.size(), 1u);
    EXPECT_EQ(outcomes[0].kind, DuplicateHashingPool::Outcome::Kind::hashed);
    EXPECT_FALSE(seenByWorker);

    // The pool is still running: the lock must be free once this descriptor is closed.
    ::close(locked);
    const int again = ::open(lockPath.constData(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(again, 0);
    EXPECT_EQ(::flock(again, LOCK_EX | LOCK_NB), 0);
    ::close(again);
}
#endif
