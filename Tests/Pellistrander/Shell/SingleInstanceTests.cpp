#include "Shell/SingleInstance.h"

#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Pellistrander::SingleInstance;

TEST(SingleInstance, ALaterStartEndsAndBringsTheFirstToTheFront)
{
    QTemporaryDir folder;
    SingleInstance first(folder.path());
    ASSERT_TRUE(first.claim());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);

    SingleInstance second(folder.path());
    EXPECT_FALSE(second.claim());
    EXPECT_TRUE(activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstance, TheProgramStartedASecondTimeAsksTheFirstAndEnds)
{
    // The first instance here; the second is the program itself, with the same runtime folder.
    QTemporaryDir runtime;
    QTemporaryDir home;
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
    const bool ended = finished.wait(30000);
    if (!ended)
        second.kill(); // it opened a window of its own
    ASSERT_TRUE(ended);
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(activations.count() == 1 || activations.wait(5000));
    EXPECT_EQ(activations.count(), 1);
}

TEST(SingleInstance, TheLockOfAnInstanceThatEndedIsTakenOver)
{
    QTemporaryDir folder;
    {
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
        QLockFile lock(other.path() + QStringLiteral("/tavio.lock"));
        ::_exit(lock.tryLock(0) ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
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
