/*
 * Checks that one instance claims a runtime folder and that a later one asks it to come to the
 * front and ends. Some tests hold the instances in the test process, while others start the real
 * program with its environment pointed at temporary folders. The two sides meet in that folder
 * through tavio.lock and tavio.socket, so a test and the program it starts must use the same one.
 * The table at the end puts something broken or busy in the lock's place, and the program then has
 * to open its window and answer on its socket all the same.
 */
#include "MountedTmpfs.h"
#include "Shell/SingleInstance.h"
#include "TableCases.h"

#include <QLocalSocket>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Pellistrander::SingleInstance;

namespace {

// The program itself, started with its runtime folder and home in the given folders.
void startProgram(QProcess &program, const QString &runtime, const QString &home)
{
    // Starts from the test's own environment and overrides only what would lead to the user's real
    // session, settings or screen.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    program.start(QStringLiteral(TAVIO_APP_EXECUTABLE), {});
}

// Whether the program came up with its window: its socket takes a request and the program reads it
// (and drops the connection) from its event loop, which runs only once the window is made.
bool answersFromItsEventLoop(QProcess &program, const QString &socketPath)
{
    QLocalSocket socket;
    const bool connected = QTest::qWaitFor(
        [&] {
            // A program that has ended will never answer, so this stops the wait early instead of
            // using up the 30 seconds. The socket is not connected then, and the check below turns
            // it into false.
            if (program.state() == QProcess::NotRunning)
                return true;
            // Tried again on each round, because the socket does not exist until the program
            // listens on it.
            socket.connectToServer(socketPath);
            return socket.waitForConnected(100);
        },
        30000);
    if (!connected || socket.state() != QLocalSocket::ConnectedState)
        return false;
    socket.write("show\n");
    socket.waitForBytesWritten(5000);
    // A crash would drop the connection too, so the program must also still be running.
    return socket.waitForDisconnected(30000) && program.state() == QProcess::Running;
}

} // namespace

TEST(SingleInstance, ALaterStartEndsAndBringsTheFirstToTheFront)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    // Set up before the second claim, so that no request can arrive unrecorded.
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.claim());
    // The request reaches the first instance through the event loop, which runs while the spy
    // waits.
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstance, TheProgramStartedASecondTimeAsksTheFirstAndEnds)
{
    // The first instance here; the second is the program itself, with the same runtime folder.
    QTemporaryDir runtime;
    QTemporaryDir home;
    // A runtime folder has to be open to its owner alone, as the XDG rules ask.
    ASSERT_TRUE(::chmod(QFile::encodeName(runtime.path()).constData(), 0700) == 0);
    SingleInstance first(runtime.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("HOME"), home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral(".config")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::ForwardedChannels);
    QSignalSpy finished(&second, &QProcess::finished);
    second.start(QStringLiteral(TAVIO_APP_EXECUTABLE), {});
    // Waits with the event loop running, which the first instance in this process needs to take
    // the request. QProcess::waitForFinished() would block that loop.
    const bool ended = finished.wait(30000);
    if (!ended)
        second.kill(); // it opened a window of its own
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    // The request may have come while waiting for the program to end. wait() only notices a new
    // signal, so the count is looked at first.
    EXPECT_TRUE(activations.count() == 1 || activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstance, TheLockOfAnInstanceThatEndedIsTakenOver)
{
    QTemporaryDir folder;
    {
        // The block ends the earlier instance in the orderly way, through its destructor.
        SingleInstance earlier(folder.path());
        ASSERT_TRUE(earlier.claim());
    }
    SingleInstance next(folder.path());
    EXPECT_TRUE(next.claim());

    // One killed without cleaning up leaves its lock file (and its pid) behind.
    QTemporaryDir other;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child takes the lock under its own pid and leaves with _exit(), which runs no
        // destructors, so QLockFile does not remove the file.
        QLockFile lock(other.path() + QStringLiteral("/tavio.lock"));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    // Collects the child, so its pid no longer belongs to any process when the lock is examined.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Makes sure that the lock really was left behind; without the file the claim below would
    // prove nothing.
    ASSERT_TRUE(QFileInfo::exists(other.path() + QStringLiteral("/tavio.lock")));
    SingleInstance afterCrash(other.path());
    EXPECT_TRUE(afterCrash.claim());
}

TEST(SingleInstance, BringingToTheFrontRestoresAMinimisedWindow)
{
    QWidget window;
    window.showMinimized();
    SingleInstance::bringToFront(window);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);
}

// What may lie where the lock file goes, or around it; in every case the program starts.
struct BrokenLockCase {
    const char *name;
    // Makes the case; what it returns is kept until the program has been tried.
    std::function<std::shared_ptr<void>(const QString &runtime)> prepare;
};

// Found by GoogleTest through the type's namespace; without it a failing case would be printed as
// raw bytes.
void PrintTo(const BrokenLockCase &c, std::ostream *os)
{
    *os << c.name;
}

class SingleInstanceBrokenLock : public ::testing::TestWithParam<BrokenLockCase> { };

TEST_P(SingleInstanceBrokenLock, TheProgramStartsAndShowsItsWindowAnyway)
{
    QTemporaryDir runtimeDir;
    QTemporaryDir home;
    const QString runtime = runtimeDir.path() + QStringLiteral("/run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    // Declared before the program and after the folders, so on return it is released after the
    // program is gone and before the folders are deleted.
    const std::shared_ptr<void> kept = GetParam().prepare(runtime);
    // A skip or a fatal failure inside prepare() leaves only that function, so the test has to
    // stop itself here.
    if (::testing::Test::IsSkipped() || ::testing::Test::HasFatalFailure())
        return;

    QProcess program;
    startProgram(program, runtime, home.path());
    const bool answered = answersFromItsEventLoop(program, runtime + QStringLiteral("/tavio.socket"));
    // Noted before kill(), which would make each program look as if it had ended.
    const bool ranOn = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(30000);
    EXPECT_TRUE(ranOn) << "exit code " << program.exitCode();
    EXPECT_TRUE(answered);
}

namespace {

std::shared_ptr<void> writeLock(const QString &runtime, const QByteArray &content)
{
    QFile file(runtime + QStringLiteral("/tavio.lock"));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_EQ(file.write(content), content.size());
    // Nothing to keep: the file stays on disk by itself.
    return {};
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Cases, SingleInstanceBrokenLock,
    ::testing::Values(BrokenLockCase { "EmptyLockFile",
                          [](const QString &runtime) { return writeLock(runtime, QByteArray()); } },
        BrokenLockCase { "GarbageInTheLockFile",
            [](const QString &runtime) {
                // The text contains a zero byte, so the length is given explicitly. sizeof - 1
                // leaves out only the closing zero, while a plain conversion would stop after the
                // first byte.
                static const char garbage[] = "\xff\x00garbage\n-1\nnot a host\n";
                return writeLock(runtime, QByteArray(garbage, sizeof garbage - 1));
            } },
        BrokenLockCase { "FolderInPlaceOfTheLockFile",
            [](const QString &runtime) {
                // With a folder inside it, the lock's place can be cleared neither by deleting a
                // file nor by removing an empty folder.
                EXPECT_TRUE(QDir().mkpath(runtime + QStringLiteral("/tavio.lock/inside")));
                return std::shared_ptr<void>();
            } },
        BrokenLockCase { "FullRuntimeFolder",
            [](const QString &runtime) -> std::shared_ptr<void> {
                auto mount = std::make_shared<CleanCore::Testing::MountedTmpfs>(runtime);
                if (!mount->isMounted()) {
                    // GTEST_SKIP returns without a value, which this lambda cannot do, so it is
                    // wrapped in one that returns nothing.
                    [&] { GTEST_SKIP() << mount->skipReason().toStdString(); }();
                    return {};
                }
                // The mount covers the folder prepared by the test and has a mode of its own, so
                // the mode is set again.
                EXPECT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
                QFile filler(runtime + QStringLiteral("/filler"));
                EXPECT_TRUE(filler.open(QIODevice::WriteOnly));
                const QByteArray block(64 * 1024, 'x');
                // Writes 64 KiB at a time until the space runs out. flush() belongs to the
                // condition because QFile buffers, and write() alone could succeed on a full disk.
                while (filler.write(block) == block.size() && filler.flush()) { }
                return mount;
            } },
        BrokenLockCase { "LockHeldByAProcessThatDoesNotAnswer",
            [](const QString &runtime) -> std::shared_ptr<void> {
                // Held by this process, which listens on no socket.
                auto fd = std::make_shared<CleanCore::UniqueFd>(
                    ::open(QFile::encodeName(runtime + QStringLiteral("/tavio.lock")).constData(),
                        O_RDWR | O_CREAT | O_CLOEXEC, 0600));
                EXPECT_TRUE(fd->valid());
                // The lock lasts as long as the descriptor is open, so the descriptor is returned
                // for the test to keep. O_CLOEXEC stops the started program from inheriting it.
                EXPECT_EQ(::flock(fd->get(), LOCK_EX | LOCK_NB), 0);
                return fd;
            } }),
    CaseName());
