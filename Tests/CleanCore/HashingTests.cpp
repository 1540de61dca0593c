#include "FileError.h"
#include "Hashing.h"

#include <ThreadCensus.h>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <openssl/evp.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <sys/mman.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace CleanCore;

namespace {

constexpr qint64 kMiB = 1024 * 1024;

class HashingTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        EXPECT_EQ(f.write(content), content.size());
        return path;
    }

    QString path(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

QByteArray randomBytes(qint64 size, unsigned seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    std::mt19937 generator(seed);
    for (char &c : bytes)
        c = static_cast<char>(generator());
    return bytes;
}

QString oneShotSha256(const QByteArray &content)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EXPECT_EQ(EVP_Digest(content.constData(), static_cast<size_t>(content.size()), digest, &length,
                  EVP_sha256(), nullptr),
        1);
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(digest), length).toHex());
}

// Open descriptors of this process, to see that a failed or stopped hash closed its file.
qsizetype openDescriptorCount()
{
    return QDir(QStringLiteral("/proc/self/fd"))
        .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
        .size();
}

// The bytes hashed so far at each chunk report of a plain read: whole MiB, then the ragged end.
std::vector<qint64> plainChunkReports(qint64 size)
{
    std::vector<qint64> reports;
    for (qint64 hashed = 0; hashed < size;)
        reports.push_back(hashed = std::min(hashed + kMiB, size));
    return reports;
}

StopToken cancelledToken()
{
    StopSource source;
    source.requestStop();
    return source.token();
}

} // namespace

TEST_F(HashingTest, KnownDigestsAndChunking)
{
    struct Case {
        const char *what;
        QByteArray content;
        QString expected; // empty: compare with OpenSSL's one-shot digest
        int chunks;
    };
    const Case cases[] = {
        { "empty file", QByteArray(),
            QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"), 0 },
        { "abc", QByteArrayLiteral("abc"),
            QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"), 1 },
        { "exactly 1 MiB", randomBytes(kMiB, 1), QString(), 1 },
        { "1 MiB + 1", randomBytes(kMiB + 1, 2), QString(), 2 },
        { "1 MiB − 1", randomBytes(kMiB - 1, 3), QString(), 1 },
        { "several MiB, ragged end", randomBytes(5 * kMiB + 12345, 4), QString(), 6 },
    };
    FileHasher hasher;
    int chunks = 0;
    std::vector<qint64> progress;
    hasher.setChunkObserver([&](qint64 hashed) {
        ++chunks;
        progress.push_back(hashed);
    });
    const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    for (const Case &c : cases) {
        chunks = 0;
        progress.clear();
        const QString file = write(QString::fromUtf8(c.what), c.content);
        const QString digest = hasher.sha256Hex(file);
        EXPECT_EQ(digest, c.expected.isEmpty() ? oneShotSha256(c.content) : c.expected) << c.what;
        EXPECT_TRUE(hex.match(digest).hasMatch()) << c.what;
        EXPECT_EQ(chunks, c.chunks) << c.what;
        if (!progress.empty()) {
            EXPECT_EQ(progress.back(), c.content.size()) << c.what;
        }
        // The one-off form gives the same text.
        EXPECT_EQ(FileHashing::sha256Hex(file), digest) << c.what;
    }
}

TEST_F(HashingTest, SameContentSameDigestWhateverNameOrLayout)
{
    const QByteArray content = randomBytes(2 * kMiB + 7, 9);
    const QString plain = write(QStringLiteral("a.bin"), content);
    const QString renamed = write(QStringLiteral("Копия (2).bin"), content);
    // A sparse file with the same bytes takes less disk space but hashes the same.
    const QString sparse = path(QStringLiteral("sparse.bin"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(4 * kMiB));
    }
    const QString zeros = write(QStringLiteral("zeros.bin"), QByteArray(4 * kMiB, '\0'));

    FileHasher hasher;
    EXPECT_EQ(hasher.sha256Hex(plain), hasher.sha256Hex(renamed));
    EXPECT_EQ(hasher.sha256Hex(sparse), hasher.sha256Hex(zeros));
    EXPECT_NE(hasher.sha256Hex(plain), hasher.sha256Hex(zeros));
}

TEST_F(HashingTest, OpenErrorsCarryErrnoAndPath)
{
    FileHasher hasher;
    const QString missing = path(QStringLiteral("нет такого"));
    const qsizetype before = openDescriptorCount();
    try {
        hasher.sha256Hex(missing);
        FAIL() << "a missing file must raise";
    } catch (const FileError &error) {
        EXPECT_EQ(error.errorCode(), ENOENT);
        EXPECT_EQ(error.path(), missing);
    }
    // The open comes first: a missing file reports the open error even in a stopped task.
    EXPECT_THROW(hasher.sha256Hex(missing, cancelledToken()), FileError);

    // A pipe has no content to compare and must not stall the open waiting for a writer.
    const QString fifo = path(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    try {
        hasher.sha256Hex(fifo);
        FAIL() << "a pipe must raise";
    } catch (const FileError &error) {
        EXPECT_EQ(error.errorCode(), EINVAL);
        EXPECT_EQ(error.path(), fifo);
    }
    EXPECT_EQ(openDescriptorCount(), before);

    // The hasher is fine after failures.
    EXPECT_EQ(hasher.sha256Hex(write(QStringLiteral("abc"), "abc")),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
}

TEST_F(HashingTest, AHashWithItsIdentityIsReadWithNoLinkOnTheWay)
{
    // The identity is of the file at that very place: a link to it, or to its folder, is refused.
    const QString file = write(QStringLiteral("real.bin"), "abc");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder"))));
    const QString inside = write(QStringLiteral("folder/inner.bin"), "abc");
    ASSERT_TRUE(QFile::link(file, path(QStringLiteral("file-link"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("folder")), path(QStringLiteral("folder-link"))));

    FileIdentity identity;
    EXPECT_EQ(FileHashing::sha256Hex(inside, &identity),
        QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    EXPECT_EQ(identity, FileIdentity::of(inside));
    for (const QString &linked :
        { path(QStringLiteral("file-link")), path(QStringLiteral("folder-link/inner.bin")) }) {
        SCOPED_TRACE(linked.toStdString());
        try {
            FileHashing::sha256Hex(linked, &identity);
            FAIL() << "a link on the way must raise";
        } catch (const FileError &error) {
            EXPECT_EQ(error.errorCode(), ELOOP);
        }
        // Without an identity asked for, links are followed as before.
        EXPECT_NO_THROW(FileHashing::sha256Hex(linked));
    }
}

TEST_F(HashingTest, AnOpenerTakesEachFileInItsOwnFolderAndNoLinkAtItsPlace)
{
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("a"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("b"))));
    // The same names in both folders, met folder by folder and back: each open finds its own folder's file.
    const QString a1 = write(QStringLiteral("a/1"), "a one");
    const QString a2 = write(QStringLiteral("a/2"), "a two");
    const QString b1 = write(QStringLiteral("b/1"), "b one");
    const QString b2 = write(QStringLiteral("b/2"), "b two");
    ASSERT_TRUE(QFile::link(a1, path(QStringLiteral("b/link"))));
    const QString missing = path(QStringLiteral("c/1"));
    const QString missingInKnownFolder = path(QStringLiteral("a/3"));

    struct Step {
        QString path;
        QByteArray content; // empty: the open fails with `error`
        int error = 0;
    };
    const Step steps[] = {
        { a1, "a one" },
        { a2, "a two" },
        { b1, "b one" },
        { path(QStringLiteral("b/link")), {}, ELOOP },
        { b2, "b two" },
        { missing, {}, ENOENT },
        { a2, "a two" },
        { missingInKnownFolder, {}, ENOENT },
        { a1, "a one" },
    };
    HashSourceOpener opener;
    FileHasher hasher;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.path.toStdString());
        try {
            HashSource source = opener.open(step.path);
            EXPECT_EQ(step.error, 0) << "the open must fail";
            EXPECT_EQ(source.path(), step.path);
            EXPECT_EQ(source.identity(), FileIdentity::of(step.path));
            EXPECT_EQ(hasher.sha256Hex(source), oneShotSha256(step.content));
        } catch (const FileError &error) {
            EXPECT_EQ(error.errorCode(), step.error);
            EXPECT_EQ(error.path(), step.path);
        }
    }
}

TEST_F(HashingTest, AFileThatReadsShortBeforeItsSizeIsReadToItsEnd)
{
    // sysfs gives its files one page as size and returns what they hold in one short read.
    const QString file = QStringLiteral("/sys/devices/system/cpu/online");
    QFile reference(file);
    if (!reference.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no sysfs here";
    const QByteArray content = reference.readAll();
    if (content.isEmpty() || content.size() >= QFileInfo(file).size())
        GTEST_SKIP() << "the sysfs file does not read short";
    EXPECT_EQ(FileHashing::sha256Hex(file), oneShotSha256(content));
}

TEST_F(HashingTest, ReadErrorIsRaisedAfterTheFileIsClosed)
{
    // A folder opens for reading but every read fails (EISDIR): the read error, not a digest of nothing.
    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    FileHasher hasher;
    const qsizetype before = openDescriptorCount();
    try {
        hasher.sha256Hex(folder);
        FAIL() << "reading a folder must raise";
    } catch (const FileError &error) {
        EXPECT_EQ(error.errorCode(), EISDIR);
        EXPECT_EQ(error.path(), folder);
        EXPECT_EQ(openDescriptorCount(), before) << "descriptor still open while the error is raised";
    }
}

TEST_F(HashingTest, CancellationBeforeAndBetweenReads)
{
    const QString empty = write(QStringLiteral("empty"), QByteArray());
    const QString oneMiB = write(QStringLiteral("one"), randomBytes(kMiB, 5));
    const QString threeMiB = write(QStringLiteral("three"), randomBytes(3 * kMiB, 6));
    const qsizetype before = openDescriptorCount();

    // Already stopped: nothing is read, also for an empty file.
    for (const QString &file : { empty, threeMiB }) {
        FileHasher hasher;
        int chunks = 0;
        hasher.setChunkObserver([&](qint64) { ++chunks; });
        EXPECT_THROW(hasher.sha256Hex(file, cancelledToken()), CancellationError) << file.toStdString();
        EXPECT_EQ(chunks, 0);
    }

    struct Case {
        QString file;
        int cancelAfterChunk;
    };
    // Stopped after a chunk: the next read never happens. For exactly 1 MiB the stop after the only full
    // chunk still wins over the empty read that would have ended the loop.
    for (const Case &c : { Case { threeMiB, 1 }, Case { threeMiB, 2 }, Case { oneMiB, 1 } }) {
        StopSource source;
        FileHasher hasher;
        int chunks = 0;
        hasher.setChunkObserver([&](qint64) {
            if (++chunks == c.cancelAfterChunk)
                source.requestStop();
        });
        EXPECT_THROW(hasher.sha256Hex(c.file, source.token()), CancellationError);
        EXPECT_EQ(chunks, c.cancelAfterChunk);
        // A stopped hash leaves the hasher ready for the next file.
        hasher.setChunkObserver({});
        EXPECT_EQ(hasher.sha256Hex(oneMiB), FileHashing::sha256Hex(oneMiB));
    }
    EXPECT_EQ(openDescriptorCount(), before);
}

TEST_F(HashingTest, ProbeTellsWhetherTheFirstReadWouldWaitForTheDisk)
{
    const QString file = write(QStringLiteral("probed"), randomBytes(kMiB, 8));
    const QString empty = write(QStringLiteral("empty"), QByteArray());
    {
        HashSource cached(file);
        ASSERT_EQ(::fdatasync(cached.descriptor()), 0);
        // Just written, so cached, unless memory pressure took the pages already.
        if (cached.firstReadWouldWait())
            GTEST_SKIP() << "the pages of a file just written have left the cache";
        EXPECT_FALSE(HashSource(empty).firstReadWouldWait());
        // Clean pages leave the cache on request; a file system that keeps them (tmpfs) cannot say.
        ::posix_fadvise(cached.descriptor(), 0, 0, POSIX_FADV_DONTNEED);
        // One probe only: a probe that finds the page missing may start reading it in.
        if (!cached.firstReadWouldWait())
            GTEST_SKIP() << "the page cache of this file system keeps the pages";
        FileHasher hasher;
        // Probing reads nothing: the hash still starts at the first byte.
        EXPECT_EQ(hasher.sha256Hex(cached), FileHashing::sha256Hex(file));
    }
    EXPECT_THROW(HashSource(path(QStringLiteral("missing"))), FileError);
}

TEST(FileHasherAccessTime, HashingLeavesTheAccessTimeAlone)
{
    // The access time of an executable stands in for an application's last-used date.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tool"));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'a'));
    }
    // An access time older than the modification time is one that relatime would refresh on read.
    const struct timespec times[2] = { { 1'000'000'000, 0 }, { 1'500'000'000, 0 } };
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
    FileHasher hasher;
    hasher.sha256Hex(path);
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_EQ(info.st_atim.tv_sec, 1'000'000'000);
}

TEST_F(HashingTest, ReadsAheadOnASecondThreadWithTheSameResultsAsPlainReads)
{
    struct Case {
        const char *what;
        qint64 size;
        std::optional<qint64> overlapFrom;
        std::optional<bool> readsAhead; // unset: the reader may be done before the first report
    };
    constexpr qint64 kDefault = FileHasher::defaultOverlapMinimumSize;
    const ThreadCensus threads;
    const Case cases[] = {
        { "large file, default", 5 * kMiB + 12345, kDefault, true },
        { "exactly the threshold", kDefault, kDefault, true },
        { "just below the threshold", kDefault - 1, kDefault, false },
        { "large file, turned off", 5 * kMiB + 12345, std::nullopt, false },
        { "three whole chunks, always", 3 * kMiB, 0, true },
        { "1 MiB + 1, always", kMiB + 1, 0, std::nullopt },
        { "1 MiB − 1, always", kMiB - 1, 0, std::nullopt },
        { "empty, always", 0, 0, std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray content = randomBytes(c.size, unsigned(c.size));
        const QString file = write(QStringLiteral("f"), content);

        FileHasher plain;
        plain.setOverlapMinimumSize(std::nullopt);
        std::vector<qint64> plainReports;
        plain.setChunkObserver([&](qint64 hashed) { plainReports.push_back(hashed); });
        const QString expected = plain.sha256Hex(file);
        EXPECT_EQ(expected, oneShotSha256(content));
        EXPECT_EQ(plainReports, plainChunkReports(c.size));

        FileHasher hasher;
        hasher.setOverlapMinimumSize(c.overlapFrom);
        ASSERT_TRUE(threads.downTo(0));
        const qsizetype descriptorsBefore = openDescriptorCount();
        std::vector<qint64> reports;
        qsizetype threadsAtFirstReport = 0;
        hasher.setChunkObserver([&](qint64 hashed) {
            if (reports.empty())
                threadsAtFirstReport = threads.started();
            reports.push_back(hashed);
        });
        EXPECT_EQ(hasher.sha256Hex(file), expected);
        EXPECT_EQ(reports, plainReports);
        if (c.readsAhead) {
            EXPECT_EQ(threadsAtFirstReport > 0, *c.readsAhead);
        }
        EXPECT_TRUE(threads.downTo(0)) << "a read-ahead thread outlived its hash";
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
        // Buffers kept from one file serve the next.
        EXPECT_EQ(hasher.sha256Hex(file), expected);
    }
}

TEST_F(HashingTest, CancellationBetweenChunksReadAhead)
{
    const QByteArray content = randomBytes(5 * kMiB + 7, 11);
    const QString file = write(QStringLiteral("five"), content);
    const ThreadCensus threads;
    const qsizetype descriptorsBefore = openDescriptorCount();
    // After the first chunk the reader may be waiting with both buffers full; after the last one it has
    // met the end of the file already.
    for (const int cancelAfterChunk : { 1, 2, 5, 6 }) {
        SCOPED_TRACE(cancelAfterChunk);
        StopSource source;
        FileHasher hasher;
        hasher.setOverlapMinimumSize(0);
        int chunks = 0;
        hasher.setChunkObserver([&](qint64) {
            if (++chunks == cancelAfterChunk)
                source.requestStop();
        });
        EXPECT_THROW(hasher.sha256Hex(file, source.token()), CancellationError);
        EXPECT_EQ(chunks, cancelAfterChunk);
        EXPECT_TRUE(threads.downTo(0));
        EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
        // A stopped hash leaves the hasher ready for the next file.
        hasher.setChunkObserver({});
        EXPECT_EQ(hasher.sha256Hex(file), oneShotSha256(content));
    }
}

TEST_F(HashingTest, ReadErrorMidFileAfterTheChunksBeforeIt)
{
    // /proc/self/mem reads this process's memory from where the descriptor stands: a mapping longer than
    // its file gives 3 MiB + 64 KiB of content, then EIO at the pages past the file's end.
    constexpr qint64 kReadable = 3 * kMiB + 64 * 1024;
    const QString backing = write(QStringLiteral("backing"), randomBytes(kReadable, 12));
    const int backingFd = ::open(QFile::encodeName(backing).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(backingFd, 0);
    void *const mapping = ::mmap(nullptr, size_t(5 * kMiB), PROT_READ, MAP_SHARED, backingFd, 0);
    ::close(backingFd);
    ASSERT_NE(mapping, MAP_FAILED);
    const std::unique_ptr<void, void (*)(void *)> unmap(
        mapping, [](void *p) { ::munmap(p, size_t(5 * kMiB)); });
    const QString folder = path(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));

    struct Case {
        const char *what;
        QString path;
        const void *start; // where to read from; null: the file's start
        std::vector<qint64> reports;
        int error;
    };
    const Case cases[] = {
        { "folder: the first read fails", folder, nullptr, {}, EISDIR },
        { "memory past a mapped file's end", QStringLiteral("/proc/self/mem"), mapping,
            { kMiB, 2 * kMiB, 3 * kMiB }, EIO },
    };
    for (const Case &c : cases) {
        for (const std::optional<qint64> overlapFrom :
            { std::optional<qint64>(), std::optional<qint64>(0) }) {
            SCOPED_TRACE(std::string(c.what) + (overlapFrom ? ", read ahead" : ", plain"));
            const ThreadCensus threads;
            const qsizetype descriptorsBefore = openDescriptorCount();
            FileHasher hasher;
            hasher.setOverlapMinimumSize(overlapFrom);
            std::vector<qint64> reports;
            hasher.setChunkObserver([&](qint64 hashed) { reports.push_back(hashed); });
            std::optional<HashSource> source;
            try {
                source.emplace(c.path);
            } catch (const FileError &error) {
                GTEST_SKIP() << "cannot open " << c.path.toStdString() << ": errno " << error.errorCode();
            }
            if (c.start) {
                const off_t at = off_t(reinterpret_cast<std::uintptr_t>(c.start));
                ASSERT_EQ(::lseek(source->descriptor(), at, SEEK_SET), at);
            }
            try {
                hasher.sha256Hex(*source);
                ADD_FAILURE() << "a failing read must raise";
            } catch (const FileError &error) {
                EXPECT_EQ(error.errorCode(), c.error);
                EXPECT_EQ(error.path(), c.path);
                EXPECT_EQ(source->descriptor(), -1) << "descriptor still open while the error is raised";
            }
            source.reset();
            EXPECT_EQ(reports, c.reports);
            EXPECT_TRUE(threads.downTo(0));
            EXPECT_EQ(openDescriptorCount(), descriptorsBefore);
        }
    }
}
