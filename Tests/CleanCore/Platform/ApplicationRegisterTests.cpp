/*
 * Builds small trees of application bundles and desktop entries in a temporary folder and checks
 * which path a LinuxApplicationRegister returns for an identifier. The fixture sets up a private
 * home with an Applications folder. Each test then adds its own bundles, links or desktop files,
 * adjusts the XDG variables where it needs to, and only then builds the register it questions.
 * That order matters because a register keeps answering from one snapshot of the disk. Negative
 * results are compared with std::nullopt, so a wrong path and a missing one fail in the same
 * check.
 */
#include "Platform/ApplicationRegister.h"

#include "PlistFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CleanCore;
using TestSupport::PlistFormat;

namespace {

// Sets or unsets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    // The old state is captured in the initialiser list, before the body changes the variable. An
    // empty optional unsets the variable, while an optional holding an empty string sets it to an
    // empty value. The XDG defaults test depends on that difference.
    ScopedEnvironment(const char *name, const std::optional<QString> &value)
        : m_name(name)
        , m_hadValue(qEnvironmentVariableIsSet(name))
        , m_previous(qgetenv(name))
    {
        if (value)
            qputenv(name, QFile::encodeName(*value));
        else
            qunsetenv(name);
    }
    // m_hadValue is needed because qgetenv gives an empty array both for an unset variable and for
    // one set to nothing. Without the flag, a variable that was unset before the test would come
    // back as set but empty.
    ~ScopedEnvironment()
    {
        if (m_hadValue)
            qputenv(m_name, m_previous);
        else
            qunsetenv(m_name);
    }
    // A copy would restore the variable a second time, possibly after a later scope had changed
    // it.
    ScopedEnvironment(const ScopedEnvironment &) = delete;
    ScopedEnvironment &operator=(const ScopedEnvironment &) = delete;

private:
    // Only the pointer is kept and the destructor uses it again, so the name must outlive the
    // object. The tests pass string literals.
    const char *m_name;
    bool m_hadValue;
    QByteArray m_previous;
};

// Takes a QVariant rather than a string so that a bundle can also carry an identifier of the wrong
// type, such as the integer 5 in Number.app.
QVariantMap infoWithIdentifier(const QVariant &identifier)
{
    return { { QStringLiteral("CFBundleIdentifier"), identifier } };
}

class ApplicationRegisterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The canonical path has no symbolic links in it. Links are significant to the register,
        // so the ones a test meets should be those it created itself, not one that happens to lie
        // above the temporary folder.
        m_home = QFileInfo(m_dir.path()).canonicalFilePath() + QStringLiteral("/home");
        m_applications = m_home + QStringLiteral("/Applications");
        ASSERT_TRUE(QDir().mkpath(m_applications));
    }

    // Splits the relative path into parent folder and bundle name for makeBundle: "A/B/C/Deep.app"
    // becomes the parent A/B/C under m_applications and the name Deep.app. The returned path is
    // what the tests expect the register to answer. An empty one is treated as a failed fixture.
    QString bundle(
        const QString &relativePath, const QVariant &identifier, PlistFormat format = PlistFormat::xml)
    {
        const QString path = m_applications + QLatin1Char('/') + relativePath;
        return TestSupport::makeBundle(QFileInfo(path).absolutePath(), QFileInfo(path).fileName(),
            infoWithIdentifier(identifier), format);
    }

    // The content is the same for each entry, so the answers that tests expect can differ only
    // through the file's place and name.
    bool desktopEntry(const QString &path)
    {
        return TestSupport::writeFile(path, "[Desktop Entry]\nType=Application\nName=X\nExec=x\n");
    }

    QTemporaryDir m_dir;
    QString m_home;
    QString m_applications;
};

} // namespace

TEST_F(ApplicationRegisterTest, FindsBundlesByIdentifierAsTheScanFindsThem)
{
    const QString editor = bundle(QStringLiteral("Editor.app"), QStringLiteral("com.example.Editor"));
    const QString binary
        = bundle(QStringLiteral("Binary.app"), QStringLiteral("com.example.binary"), PlistFormat::binary);
    // The spaces and the newline belong to the stored value. The lookup uses the bare identifier,
    // so the register has to trim what it reads.
    const QString padded = bundle(QStringLiteral("Padded.app"), QStringLiteral("  com.example.padded\n"));
    const QString cafe = bundle(QStringLiteral("Cafe.app"), QStringLiteral("com.example.caf\u00E9"));
    // Marks the depth limit from the inside: three folders between the applications folder and the
    // bundle are still searched. TooDeep.app below lies under four and must stay unknown.
    const QString deep = bundle(QStringLiteral("A/B/C/Deep.app"), QStringLiteral("com.example.deep"));
    const QString upper = bundle(QStringLiteral("Tools/UPPER.APP"), QStringLiteral("com.example.upper"));
    // Bundles that must not be found are still checked for creation. Otherwise a fixture that
    // failed to write would let the std::nullopt cases pass for the wrong reason.
    ASSERT_FALSE(
        bundle(QStringLiteral("A/B/C/D/TooDeep.app"), QStringLiteral("com.example.toodeep")).isEmpty());
    ASSERT_FALSE(bundle(QStringLiteral(".Hidden.app"), QStringLiteral("com.example.hidden")).isEmpty());
    // Lies inside Editor.app, which is itself registered. Its identifier must stay unknown, so the
    // search may not descend into a bundle.
    ASSERT_FALSE(
        bundle(QStringLiteral("Editor.app/Contents/Helpers/Inner.app"), QStringLiteral("com.example.inner"))
            .isEmpty());
    // An identifier of spaces alone counts as none. The table asks for both an empty string and
    // two spaces, and neither may match this bundle.
    ASSERT_FALSE(bundle(QStringLiteral("Blank.app"), QStringLiteral("   ")).isEmpty());
    ASSERT_FALSE(bundle(QStringLiteral("Number.app"), qint64(5)).isEmpty());
    // A bundle outside the folders, reached only through a symbolic link inside one.
    const QString outside = TestSupport::makeBundle(m_dir.path(), QStringLiteral("Outside.app"),
        infoWithIdentifier(QStringLiteral("com.example.outside")));
    ASSERT_TRUE(QFile::link(outside, m_applications + QStringLiteral("/Linked.app")));
    // This link points at an ancestor of the applications folder. Following it would reach
    // Outside.app and would also lead back to the link itself, round and round.
    ASSERT_TRUE(QFile::link(m_dir.path(), m_applications + QStringLiteral("/LinkedFolder")));

    const LinuxApplicationRegister appRegister(m_home, QStringList { m_applications });
    const struct {
        QString identifier;
        std::optional<QString> path;
    } cases[] = {
        { QStringLiteral("com.example.Editor"), editor },
        { QStringLiteral("COM.EXAMPLE.EDITOR"), editor },
        { QStringLiteral("com.example.binary"), binary },
        { QStringLiteral("com.example.padded"), padded },
        { QStringLiteral("com.example.cafe\u0301"), cafe }, // decomposed form of the registered one
        { QStringLiteral("com.example.deep"), deep },
        { QStringLiteral("com.example.upper"), upper },
        { QStringLiteral("com.example.toodeep"), std::nullopt },
        { QStringLiteral("com.example.hidden"), std::nullopt },
        { QStringLiteral("com.example.inner"), std::nullopt },
        { QStringLiteral("com.example.outside"), std::nullopt },
        { QStringLiteral("com.example.unknown"), std::nullopt },
        { QStringLiteral("com.example"), std::nullopt },
        { QString(), std::nullopt },
        { QStringLiteral("  "), std::nullopt },
    };
    // Besides exact matches, the table covers a different letter case and a bare prefix:
    // "com.example" begins many registered identifiers but must match none of them.
    for (const auto &c : cases)
        EXPECT_EQ(appRegister.applicationPath(c.identifier), c.path) << c.identifier.toStdString();
}

TEST_F(ApplicationRegisterTest, FindsDesktopEntriesInTheXdgDataFolders)
{
    const QString dataHome = m_dir.path() + QStringLiteral("/data-home");
    const QString first = m_dir.path() + QStringLiteral("/data-first");
    // The trailing slash goes into XDG_DATA_DIRS as it stands. The folder list is expected without
    // it, and the paths found must have a single slash before "applications".
    const QString second = m_dir.path() + QStringLiteral("/data-second/");
    ASSERT_TRUE(desktopEntry(dataHome + QStringLiteral("/applications/org.example.Notes.desktop")));
    ASSERT_TRUE(desktopEntry(first + QStringLiteral("/applications/org.example.Shared.desktop")));
    ASSERT_TRUE(desktopEntry(second + QStringLiteral("applications/org.example.Shared.desktop")));
    ASSERT_TRUE(desktopEntry(second + QStringLiteral("applications/org.example.Player.desktop")));
    // A desktop entry in a subfolder takes the folder name into its identifier, joined with a
    // hyphen: kde/org.example.Calc.desktop answers to "kde-org.example.Calc" and not to
    // "org.example.Calc".
    ASSERT_TRUE(desktopEntry(second + QStringLiteral("applications/kde/org.example.Calc.desktop")));
    ASSERT_TRUE(desktopEntry(m_dir.path() + QStringLiteral("/target.desktop")));
    // A link to an existing entry counts, and the answer is the link's own path, not that of
    // target.desktop. The next link has no target and must not be found.
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/target.desktop"),
        second + QStringLiteral("applications/org.example.Linked.desktop")));
    ASSERT_TRUE(QFile::link(m_dir.path() + QStringLiteral("/missing.desktop"),
        second + QStringLiteral("applications/org.example.Broken.desktop")));
    // A folder with the right suffix and a file with the wrong one are both left out: an entry
    // needs the .desktop name and must be a file.
    ASSERT_TRUE(QDir().mkpath(second + QStringLiteral("applications/org.example.Folder.desktop")));
    ASSERT_TRUE(desktopEntry(second + QStringLiteral("applications/org.example.Other.txt")));
    ASSERT_TRUE(
        desktopEntry(m_dir.path() + QStringLiteral("/relative/applications/org.example.Relative.desktop")));

    const ScopedEnvironment home("XDG_DATA_HOME", dataHome);
    // The middle item is a relative path, which must be dropped. The exact comparison of the
    // folder list below shows this, as it allows three folders and no fourth.
    const ScopedEnvironment dirs("XDG_DATA_DIRS", first + QStringLiteral(":relative:") + second);
    const LinuxApplicationRegister appRegister(m_home, QStringList { m_applications });
    // Order is part of the result: the data home comes first, then the folders of XDG_DATA_DIRS as
    // listed. This is why org.example.Shared resolves to the copy under data-first.
    EXPECT_EQ(appRegister.desktopEntryFolders(),
        QStringList({ dataHome + QStringLiteral("/applications"), first + QStringLiteral("/applications"),
            QDir::cleanPath(second) + QStringLiteral("/applications") }));

    const struct {
        QString identifier;
        std::optional<QString> path;
    } cases[] = {
        { QStringLiteral("org.example.Notes"),
            dataHome + QStringLiteral("/applications/org.example.Notes.desktop") },
        { QStringLiteral("ORG.EXAMPLE.NOTES"),
            dataHome + QStringLiteral("/applications/org.example.Notes.desktop") },
        // The earlier data folder takes precedence.
        { QStringLiteral("org.example.Shared"),
            first + QStringLiteral("/applications/org.example.Shared.desktop") },
        { QStringLiteral("org.example.Player"),
            second + QStringLiteral("applications/org.example.Player.desktop") },
        { QStringLiteral("kde-org.example.Calc"),
            second + QStringLiteral("applications/kde/org.example.Calc.desktop") },
        { QStringLiteral("org.example.Calc"), std::nullopt },
        { QStringLiteral("org.example.Linked"),
            second + QStringLiteral("applications/org.example.Linked.desktop") },
        { QStringLiteral("org.example.Broken"), std::nullopt },
        { QStringLiteral("org.example.Folder"), std::nullopt },
        { QStringLiteral("org.example.Other"), std::nullopt },
        { QStringLiteral("org.example.Relative"), std::nullopt },
    };
    for (const auto &c : cases)
        EXPECT_EQ(appRegister.applicationPath(c.identifier), c.path) << c.identifier.toStdString();
}

TEST_F(ApplicationRegisterTest, XdgDefaultsWhenTheVariablesAreUnsetOrEmpty)
{
    ASSERT_TRUE(
        desktopEntry(m_home + QStringLiteral("/.local/share/applications/org.example.Local.desktop")));
    // The first pass unsets both variables and the second sets them to empty strings. Both must
    // give the same defaults.
    for (const std::optional<QString> &value :
        { std::optional<QString>(), std::optional<QString>(QString()) }) {
        // Declared inside the loop, so each pass puts the old environment back before the next one
        // starts.
        const ScopedEnvironment home("XDG_DATA_HOME", value);
        const ScopedEnvironment dirs("XDG_DATA_DIRS", value);
        const LinuxApplicationRegister appRegister(m_home, QStringList { m_applications });
        EXPECT_EQ(appRegister.desktopEntryFolders(),
            QStringList({ m_home + QStringLiteral("/.local/share/applications"),
                QStringLiteral("/usr/local/share/applications"),
                QStringLiteral("/usr/share/applications") }));
        EXPECT_EQ(appRegister.applicationPath(QStringLiteral("org.example.Local")),
            m_home + QStringLiteral("/.local/share/applications/org.example.Local.desktop"));
    }
}

TEST_F(ApplicationRegisterTest, BundlesTakePrecedenceOverDesktopEntries)
{
    const QString app = bundle(QStringLiteral("Both.app"), QStringLiteral("org.example.Both"));
    const QString dataHome = m_dir.path() + QStringLiteral("/data-home");
    ASSERT_TRUE(desktopEntry(dataHome + QStringLiteral("/applications/org.example.Both.desktop")));
    const ScopedEnvironment home("XDG_DATA_HOME", dataHome);
    const LinuxApplicationRegister appRegister(m_home, QStringList { m_applications });
    // The question is in lower case while both the bundle and the desktop entry spell "Both", so
    // either could match and only the precedence decides.
    EXPECT_EQ(appRegister.applicationPath(QStringLiteral("org.example.both")), app);
}

TEST_F(ApplicationRegisterTest, DefaultFoldersAreTheExistingApplicationsFolders)
{
    const LinuxApplicationRegister withHomeFolder(m_home);
    EXPECT_TRUE(withHomeFolder.applicationFolders().contains(m_applications));
    // The machine running the test may or may not have /Applications, so the expected value is
    // worked out from the disk. isDir follows links, hence the separate isSymLink condition.
    EXPECT_EQ(withHomeFolder.applicationFolders().contains(QStringLiteral("/Applications")),
        QFileInfo(QStringLiteral("/Applications")).isDir()
            && !QFileInfo(QStringLiteral("/Applications")).isSymLink());

    // A home Applications folder that is a symbolic link is left out, like a missing one.
    const QString linkedHome = m_dir.path() + QStringLiteral("/linked-home");
    ASSERT_TRUE(QDir().mkpath(linkedHome));
    ASSERT_TRUE(QFile::link(m_applications, linkedHome + QStringLiteral("/Applications")));
    // Never created, so this home has no Applications folder at all.
    const QString emptyHome = m_dir.path() + QStringLiteral("/empty-home");
    for (const QString &home : { linkedHome, emptyHome }) {
        const LinuxApplicationRegister appRegister(home);
        // The list may be empty here, and then nothing is compared. What must not appear is a
        // folder from either home.
        for (const QString &folder : appRegister.applicationFolders())
            EXPECT_EQ(folder, QStringLiteral("/Applications"));
    }
}

// One snapshot per register: an application installed afterwards is seen by the next register.
TEST_F(ApplicationRegisterTest, AnswersFromTheSnapshotOfItsFirstQuestion)
{
    const LinuxApplicationRegister early(m_home, QStringList { m_applications });
    // Asked before the bundle exists, so the snapshot is taken without it. The same question after
    // the installation must still find nothing.
    EXPECT_FALSE(early.applicationPath(QStringLiteral("com.example.later")).has_value());
    const QString later = bundle(QStringLiteral("Later.app"), QStringLiteral("com.example.later"));
    EXPECT_FALSE(early.applicationPath(QStringLiteral("com.example.later")).has_value());
    EXPECT_EQ(LinuxApplicationRegister(m_home, QStringList { m_applications })
                  .applicationPath(QStringLiteral("com.example.later")),
        later);
}

// The application scan has read these bundles' Info.plist already: its identifiers stand, and only
// the bundles it did not list are read.
TEST_F(ApplicationRegisterTest, TakesTheScannedIdentifiersOfBundlesTheScanRead)
{
    // The file says com.example.on-disk while the map handed to the register says
    // com.example.Scanned. Only the map's identifier may answer, which shows that the file's value
    // was not used for this bundle.
    const QString scanned = bundle(QStringLiteral("Scanned.app"), QStringLiteral("com.example.on-disk"));
    const QString unscanned = bundle(QStringLiteral("Apple.app"), QStringLiteral("com.apple.unscanned"));
    const LinuxApplicationRegister appRegister(m_home, QStringList { m_applications },
        { { scanned, QStringLiteral("com.example.Scanned") },
            { m_dir.path() + QStringLiteral("/Elsewhere.app"), QStringLiteral("com.example.elsewhere") } });
    // The map spells the name with a capital S, so supplied identifiers are matched without regard
    // to case, just like those read from disk.
    EXPECT_EQ(appRegister.applicationPath(QStringLiteral("com.example.scanned")), scanned);
    EXPECT_FALSE(appRegister.applicationPath(QStringLiteral("com.example.on-disk")).has_value());
    EXPECT_EQ(appRegister.applicationPath(QStringLiteral("com.apple.unscanned")), unscanned);
    // Only bundles in the application folders are registered, whatever the caller knows.
    EXPECT_FALSE(appRegister.applicationPath(QStringLiteral("com.example.elsewhere")).has_value());
}
