/*
 * Starts real processes from bundles built in a temporary folder and checks what
 * LinuxRunningApplications reports about them. The program is a copy of the system's sleep, put
 * wherever a test needs it, because the outcome depends on the path a process runs from. A test
 * builds the tree, starts a RunningProcess on the copy and usually asks matching() for the entries
 * of one bundle path, so that other applications on the machine don't disturb the counts. The copy
 * must exist before the start, and the process must still be alive when it is queried.
 */
#include "Platform/RunningApplications.h"

#include "PlistFixtures.h"
#include "TextRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <unistd.h>

using namespace CleanCore;

namespace {

// Searches PATH and gives an empty string when nothing is found. SetUp asserts against that, so
// installSleeper can use the result unchecked.
QString sleepProgram()
{
    return QStandardPaths::findExecutable(QStringLiteral("sleep"));
}

// Copies the system's sleep program to path, so that a process runs with its executable there.
bool installSleeper(const QString &path)
{
    // QFile::copy doesn't overwrite, so a second install at the same path returns false. An
    // existing folder is no failure for mkpath.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !QFile::copy(sleepProgram(), path))
        return false;
    // Adds to the permissions the copy already has. Execute for others is needed by the test that
    // runs the copy under another user id.
    return QFile::setPermissions(path,
        QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther
            | QFileDevice::ReadOther);
}

// A started process, killed and awaited when the test is done with it.
class RunningProcess {
public:
    // The outcome of the start is kept for started() because gtest's ASSERT macros can't be used
    // in a constructor; tests assert on it before they query.
    explicit RunningProcess(const QString &program, std::function<void()> childSetup = {})
    {
        m_process.setProgram(program);
        // Sleeps 30 seconds: long enough to outlive the queries, yet the process ends by itself if
        // the test program dies before the destructor runs.
        m_process.setArguments({ QStringLiteral("30") });
        // The modifier runs in the child between fork and exec, so a change of user id there
        // affects the sleeper and not the test program.
        if (childSetup)
            m_process.setChildProcessModifier(childSetup);
        m_process.start();
        // Waits up to ten seconds. Without the wait, a query could come before the process runs
        // its new executable.
        m_started = m_process.waitForStarted(10000);
    }
    ~RunningProcess() { stop(); }
    RunningProcess(const RunningProcess &) = delete;
    RunningProcess &operator=(const RunningProcess &) = delete;

    bool started() const { return m_started; }
    // Can be called again, as the destructor does after an explicit stop: the state check then
    // skips the kill. Waiting for the end matters, because a killed process may otherwise still be
    // listed by the next query.
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(10000);
        }
    }
    QProcess::ProcessState state() const { return m_process.state(); }

private:
    QProcess m_process;
    // Result of the wait in the constructor; it stays true after the process has ended, so use
    // state() to learn whether it still runs.
    bool m_started = false;
};

// Takes a new snapshot of the running applications on each call and keeps the entries for this
// bundle path. Entries without a path are passed over before the optional is dereferenced.
std::vector<RunningApplication> matching(const QString &bundlePath)
{
    std::vector<RunningApplication> found;
    for (const RunningApplication &app : LinuxRunningApplications().runningApplications())
        if (app.bundlePath && TextRules::equals(*app.bundlePath, bundlePath))
            found.push_back(app);
    return found;
}

// Gives each test a temporary folder of its own. RunningProcess objects are locals of the test
// body, so they are stopped before the fixture removes the folder with their executables.
class RunningApplicationsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        ASSERT_FALSE(sleepProgram().isEmpty()) << "the sleep program is needed to run a real process";
        // Readable and searchable by everyone, for the test that runs a process as another user.
        ASSERT_TRUE(QFile::setPermissions(m_dir.path(),
            QFile::permissions(m_dir.path()) | QFileDevice::ExeOther | QFileDevice::ReadOther
                | QFileDevice::ExeGroup));
        // Resolves links in the temporary folder's path, so that paths built on m_root can equal
        // reported paths whose links are resolved.
        m_root = QFileInfo(m_dir.path()).canonicalFilePath();
    }

    // A bundle whose Contents/MacOS holds a copy of sleep named "sleeper".
    QString makeRunnableBundle(const QString &parent, const QString &name, const QVariantMap &info)
    {
        const QString bundle = TestSupport::makeBundle(parent, name, info);
        // An empty result stands for either failure, the bundle or the copy of sleep; callers
        // assert on it before starting anything.
        if (bundle.isEmpty() || !installSleeper(bundle + QStringLiteral("/Contents/MacOS/sleeper")))
            return {};
        return bundle;
    }

    QTemporaryDir m_dir;
    QString m_root;
};

// The executable name matches the file makeRunnableBundle installs, and the identifier is the one
// the tests expect back.
const QVariantMap kSleeperInfo
    = { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Sleeper") },
          { QStringLiteral("CFBundleExecutable"), QStringLiteral("sleeper") } };

} // namespace

// Queries the same bundle before the start, during the run and after the end. The first query
// shows that a bundle merely lying on disk is not reported.
TEST_F(RunningApplicationsTest, ReportsARunningBundleWithItsPathAndIdentifierUntilItEnds)
{
    // Cyrillic letters and a space in the name check that such a path comes back unchanged.
    const QString bundle = makeRunnableBundle(m_root, QStringLiteral("Сон Ёлки.app"), kSleeperInfo);
    ASSERT_FALSE(bundle.isEmpty());
    EXPECT_TRUE(matching(bundle).empty());

    RunningProcess process(bundle + QStringLiteral("/Contents/MacOS/sleeper"));
    ASSERT_TRUE(process.started());
    const std::vector<RunningApplication> running = matching(bundle);
    // Must be an ASSERT: with an empty result, running[0] below would read past the end.
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].bundlePath, bundle);
    EXPECT_EQ(running[0].bundleIdentifier, QStringLiteral("com.example.Sleeper"));

    process.stop();
    ASSERT_EQ(process.state(), QProcess::NotRunning);
    EXPECT_TRUE(matching(bundle).empty());
}

// Entries are counted per bundle, not per process. Both starts are asserted, since a single live
// process would give one entry anyway.
TEST_F(RunningApplicationsTest, TwoProcessesOfOneBundleGiveOneEntry)
{
    const QString bundle = makeRunnableBundle(m_root, QStringLiteral("Twice.app"), kSleeperInfo);
    ASSERT_FALSE(bundle.isEmpty());
    RunningProcess first(bundle + QStringLiteral("/Contents/MacOS/sleeper"));
    RunningProcess second(bundle + QStringLiteral("/Contents/MacOS/sleeper"));
    ASSERT_TRUE(first.started() && second.started());
    EXPECT_EQ(matching(bundle).size(), 1u);
}

// The process path holds two bundle folders, Outer.APP/Contents/Helpers/Helper.app. The entry must
// carry the outer one's path and identifier, with none for the helper. The capital suffix also
// checks that ".APP" counts as a bundle.
TEST_F(RunningApplicationsTest, AHelperInsideABundleMarksTheOutermostBundle)
{
    const QString outer = TestSupport::makeBundle(m_root, QStringLiteral("Outer.APP"),
        { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.outer") } });
    ASSERT_FALSE(outer.isEmpty());
    const QString helper
        = makeRunnableBundle(outer + QStringLiteral("/Contents/Helpers"), QStringLiteral("Helper.app"),
            { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.helper") } });
    ASSERT_FALSE(helper.isEmpty());
    RunningProcess process(helper + QStringLiteral("/Contents/MacOS/sleeper"));
    ASSERT_TRUE(process.started());

    const std::vector<RunningApplication> running = matching(outer);
    ASSERT_EQ(running.size(), 1u);
    EXPECT_EQ(running[0].bundleIdentifier, QStringLiteral("com.example.outer"));
    EXPECT_TRUE(matching(helper).empty());
}

TEST_F(RunningApplicationsTest, ProcessesOutsideBundlesAreNotApplications)
{
    // A plain folder, and an executable file that is itself named like a bundle.
    const QString plain = m_root + QStringLiteral("/bin/sleeper");
    const QString fileNamedApp = m_root + QStringLiteral("/tools/Tool.app");
    ASSERT_TRUE(installSleeper(plain));
    ASSERT_TRUE(installSleeper(fileNamedApp));
    RunningProcess first(plain);
    RunningProcess second(fileNamedApp);
    ASSERT_TRUE(first.started() && second.started());

    // Goes through the whole list instead of calling matching(), because a wrong entry could name
    // any folder below m_root, such as its bin folder.
    for (const RunningApplication &app : LinuxRunningApplications().runningApplications()) {
        ASSERT_TRUE(app.bundlePath.has_value());
        // The added slash keeps a neighbouring folder whose name merely starts like m_root from
        // matching.
        EXPECT_FALSE(TextRules::hasPrefix(*app.bundlePath, m_root + QLatin1Char('/')))
            << app.bundlePath->toStdString();
    }
}

// A missing plist, an identifier of white space only and a number in its place each leave the
// identifier unset, but the bundle is still reported. White space round a usable identifier is
// cut: " com.example.padded\t" becomes "com.example.padded".
TEST_F(RunningApplicationsTest, BundleWithoutReadableIdentifierIsReportedByPathAlone)
{
    const struct {
        const char *name;
        std::optional<QVariantMap> info;
    } cases[] = {
        { "NoInfo.app", std::nullopt },
        { "Blank.app", QVariantMap { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("  \n") } } },
        { "NotText.app", QVariantMap { { QStringLiteral("CFBundleIdentifier"), qint64(7) } } },
        { "Padded.app",
            QVariantMap {
                { QStringLiteral("CFBundleIdentifier"), QStringLiteral(" com.example.padded\t") } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bundle = m_root + QLatin1Char('/') + QString::fromLatin1(c.name);
        // Built without makeRunnableBundle because one case has no plist. Installing the program
        // first also creates the Contents folder that the plist goes into.
        ASSERT_TRUE(installSleeper(bundle + QStringLiteral("/Contents/MacOS/sleeper")));
        if (c.info) {
            ASSERT_TRUE(TestSupport::writePlist(bundle + QStringLiteral("/Contents/Info.plist"), *c.info));
        }
        RunningProcess process(bundle + QStringLiteral("/Contents/MacOS/sleeper"));
        ASSERT_TRUE(process.started());
        const std::vector<RunningApplication> running = matching(bundle);
        ASSERT_EQ(running.size(), 1u);
        if (QString::fromLatin1(c.name) == QLatin1String("Padded.app"))
            EXPECT_EQ(running[0].bundleIdentifier, QStringLiteral("com.example.padded"));
        else
            EXPECT_FALSE(running[0].bundleIdentifier.has_value());
    }
}

// A bundle moved while its program runs is reported where it lies now; one whose executable was
// replaced or deleted while running is still reported.
TEST_F(RunningApplicationsTest, FollowsAMovedBundleAndADeletedExecutable)
{
    const QString bundle = makeRunnableBundle(m_root, QStringLiteral("Moving.app"), kSleeperInfo);
    ASSERT_FALSE(bundle.isEmpty());
    RunningProcess process(bundle + QStringLiteral("/Contents/MacOS/sleeper"));
    ASSERT_TRUE(process.started());

    const QString moved = m_root + QStringLiteral("/Elsewhere/Moved.app");
    ASSERT_TRUE(QDir().mkpath(m_root + QStringLiteral("/Elsewhere")));
    // Renaming the folder doesn't disturb the running process. The parent was made beforehand
    // because rename doesn't create it.
    ASSERT_TRUE(QDir().rename(bundle, moved));
    EXPECT_TRUE(matching(bundle).empty());
    ASSERT_EQ(matching(moved).size(), 1u);
    EXPECT_EQ(matching(moved)[0].bundleIdentifier, QStringLiteral("com.example.Sleeper"));

    // Linux keeps a deleted executable's data while a process uses it, so the sleeper runs on. The
    // bundle folder and its plist remain, and the entry must still lead to them.
    ASSERT_TRUE(QFile::remove(moved + QStringLiteral("/Contents/MacOS/sleeper")));
    EXPECT_EQ(matching(moved).size(), 1u);
}

TEST_F(RunningApplicationsTest, OtherUsersApplicationsAreLeftOut)
{
    // Only root may start a process under another user id, so for other users the test is skipped
    // instead of passing without a check.
    if (::geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs root";
    const QString bundle = makeRunnableBundle(m_root, QStringLiteral("Someone.app"), kSleeperInfo);
    ASSERT_FALSE(bundle.isEmpty());
    // The group is changed before the user, since a process that has given up root may no longer
    // change its group.
    RunningProcess process(bundle + QStringLiteral("/Contents/MacOS/sleeper"), [] {
        // The conventional "nobody"; a failure ends the child, so the test cannot pass by accident.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(127);
    });
    ASSERT_TRUE(process.started());
    EXPECT_TRUE(matching(bundle).empty());
}
