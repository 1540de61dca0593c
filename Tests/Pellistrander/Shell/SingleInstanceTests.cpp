#include "Shell/SingleInstance.h"

#include <QLockFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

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
