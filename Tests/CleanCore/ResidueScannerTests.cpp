/*
 * Fills a fake home's Library with caches, preferences, launch agents and the like, then checks
 * which entries ResidueScanner ties to an application, offers as orphans or leaves out. A test
 * lists applications with addApp(), writes entries through folder(), file() or plist(), and calls
 * scan(), which builds a scanner over the fixture's shared fakes. summary() reduces the result to
 * Found values in the scanner's own order, so comparing the lists checks the sorting as well. HOME
 * and the XDG variables point into the fake home while a test runs, and the launchd folders are
 * set before each scan.
 */
#include "ResidueScanner.h"

#include "FakeApplicationRegister.h"
#include "FakeFileManager.h"
#include "FakeHome.h"
#include "HostilePlists.h"
#include "PathSafety.h"
#include "Platform/ErrorText.h"
#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cerrno>
#include <sys/stat.h>

using namespace CleanCore;

namespace {

// What the tests compare of an item: where it lies and how it was tied to an application.
struct Found {
    ResidueKind kind;
    QString name;
    ResidueConfidence confidence;
    QString identifier;
    // Empty for an orphan. A match by identifier or by name carries the name of the application it
    // was tied to.
    std::optional<QString> ownerName;

    friend bool operator==(const Found &, const Found &) = default;
    // GoogleTest finds this operator by argument-dependent lookup, so a failed comparison of two
    // lists prints readable values instead of raw bytes.
    friend std::ostream &operator<<(std::ostream &out, const Found &found)
    {
        return out << '{' << toText(found.kind).toStdString() << ", " << found.name.toStdString() << ", "
                   << toText(found.confidence).toStdString() << ", " << found.identifier.toStdString() << ", "
                   << (found.ownerName ? found.ownerName->toStdString() : std::string("—")) << '}';
    }
};

// Keeps the order of result.items(). Every expected list must therefore be written in the order
// the scanner sorts by: confidence, owner, kind, then name.
std::vector<Found> summary(const ResiduesResult &result)
{
    std::vector<Found> found;
    for (const ResidueItem &item : result.items())
        found.push_back({ item.kind(), item.name(), item.confidence(), item.identifier(), item.ownerName() });
    return found;
}

constexpr auto byIdentifier = ResidueConfidence::bundleIdentifier;
constexpr auto byName = ResidueConfidence::nameMatch;
constexpr auto orphan = ResidueConfidence::orphanIdentifier;

QByteArray desktopEntry(const char *name)
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=true\n";
}

class ResidueScannerTest : public ::testing::Test {
protected:
    // Each call gives a new scanner that shares the same file manager and register, so changes a
    // test makes to those fakes reach it. The launchd folders are replaced with ones below the
    // fake home, so the labels depend on what the test wrote there.
    ResidueScanner makeScanner() const
    {
        ResidueScanner scanner(files, home.path(), knownApplications);
        scanner.setLaunchdFolders(launchdFolders);
        return scanner;
    }
    ResiduesResult scan() const { return makeScanner().scan(apps); }
    // Adds to the list handed to scan() and creates nothing on disk; the bundle path is only text.
    // The order of calls matters where two applications share an identifier.
    void addApp(const QString &name, const QString &identifier)
    {
        apps.emplace_back(name, identifier, "1.0", "/opt/apps/" + name + ".app", 0, std::nullopt,
            std::nullopt, std::nullopt, false);
    }
    // A folder with one small file in it, so that its size is not zero.
    QString folder(const QString &libraryRelative) const
    {
        // Returns the path of the folder, not of the file inside it, so that tests can compare it
        // with an item's path.
        home.writeFile("Library/" + libraryRelative + "/data.bin", QByteArray(3000, 'd'));
        return home.path("Library/" + libraryRelative);
    }
    QString file(const QString &libraryRelative, const QByteArray &content = "x") const
    {
        return home.writeFile("Library/" + libraryRelative, content);
    }
    QString plist(const QString &libraryRelative, const QVariantMap &values,
        FakeHome::PlistFormat format = FakeHome::PlistFormat::xml) const
    {
        return home.writePlist("Library/" + libraryRelative, values, format);
    }

    // Must stay the first member. Members are initialised in order of declaration, and the
    // variables and launchdFolders below call home.path(). Destruction runs in reverse, so the
    // environment variables are released while the home still exists.
    FakeHome home;
    ScopedEnvironmentVariable homeVariable { "HOME", home.path().toUtf8() };
    ScopedEnvironmentVariable dataHome { "XDG_DATA_HOME", home.path(".local/share").toUtf8() };
    ScopedEnvironmentVariable dataDirs { "XDG_DATA_DIRS", home.path("xdg-data").toUtf8() };
    // Shared with the scanners, so a test can hide or block a path here before it scans.
    std::shared_ptr<Testing::FakeFileManager> files = std::make_shared<Testing::FakeFileManager>();
    std::shared_ptr<TestSupport::FakeApplicationRegister> knownApplications
        = std::make_shared<TestSupport::FakeApplicationRegister>();
    // No test creates System/Missing. Each scan with these folders therefore also meets an absent
    // launchd folder, and the tests that expect no warnings show that it is passed over silently.
    QStringList launchdFolders { home.path("System/LaunchAgents"), home.path("System/LaunchDaemons"),
        home.path("System/Missing") };
    std::vector<InstalledApp> apps;
};

// Identifiers match without regard to case, and so do the endings that are cut off first:
// "org.acme.Editor.PLIST" gives "org.acme.Editor" and "org.acme.editor.BinaryCookies" gives
// "org.acme.editor". The item keeps the spelling found on disk, while ownerBundleID() keeps the
// application's own.
TEST_F(ResidueScannerTest, TiesEveryKindToItsApplicationByIdentifier)
{
    addApp("Editor", "org.acme.Editor");
    folder("Caches/org.acme.editor");
    // Adds 2000 bytes to the 3000 that folder() wrote, which gives the lower bound of 5000 checked
    // at the end. The link below leads to a file of 1 MiB, the upper bound, so following it would
    // fail the test.
    home.writeFile("Library/Caches/org.acme.editor/.hidden", QByteArray(2000, 'h'));
    home.writeFile("Outside/big.bin", QByteArray(1 << 20, 'b'));
    home.makeSymlink("Library/Caches/org.acme.editor/link", home.path("Outside/big.bin"));
    folder("Application Support/ORG.ACME.EDITOR");
    file("Preferences/org.acme.Editor.PLIST");
    folder("Logs/org.acme.editor");
    folder("Saved Application State/org.acme.editor.SavedState");
    folder("WebKit/org.acme.editor");
    folder("HTTPStorages/org.acme.editor");
    file("HTTPStorages/org.acme.editor.binarycookies");
    folder("Containers/org.acme.editor");
    file("Cookies/org.acme.editor.BinaryCookies");
    plist("LaunchAgents/org.acme.editor.plist", { { "Label", "org.acme.editor" } });
    folder("Application Scripts/org.acme.editor");

    const ResiduesResult result = scan();

    const std::optional<QString> owner = QString("Editor");
    // All items share one owner and one confidence, so kind decides the order, and name decides
    // between the two entries of HTTPStorages.
    const std::vector<Found> expected {
        { ResidueKind::caches, "org.acme.editor", byIdentifier, "org.acme.editor", owner },
        { ResidueKind::applicationSupport, "ORG.ACME.EDITOR", byIdentifier, "ORG.ACME.EDITOR", owner },
        { ResidueKind::preferences, "org.acme.Editor.PLIST", byIdentifier, "org.acme.Editor", owner },
        { ResidueKind::logs, "org.acme.editor", byIdentifier, "org.acme.editor", owner },
        { ResidueKind::savedApplicationState, "org.acme.editor.SavedState", byIdentifier, "org.acme.editor",
            owner },
        { ResidueKind::webKit, "org.acme.editor", byIdentifier, "org.acme.editor", owner },
        { ResidueKind::httpStorages, "org.acme.editor", byIdentifier, "org.acme.editor", owner },
        { ResidueKind::httpStorages, "org.acme.editor.binarycookies", byIdentifier, "org.acme.editor",
            owner },
        { ResidueKind::containers, "org.acme.editor", byIdentifier, "org.acme.editor", owner },
        { ResidueKind::cookies, "org.acme.editor.BinaryCookies", byIdentifier, "org.acme.editor", owner },
        { ResidueKind::launchAgents, "org.acme.editor.plist", byIdentifier, "org.acme.editor", owner },
        { ResidueKind::applicationScripts, "org.acme.editor", byIdentifier, "org.acme.editor", owner },
    };
    EXPECT_EQ(summary(result), expected);
    EXPECT_TRUE(result.warnings().isEmpty()) << result.warnings().join('\n').toStdString();
    for (const ResidueItem &item : result.items()) {
        SCOPED_TRACE(item.path().toStdString());
        // Rebuilds the path from the kind and the name, which ties the folder that each kind
        // stands for to the place where the entry was really found.
        EXPECT_EQ(item.path(), home.path("Library/" + relativeLibraryPath(item.kind()) + "/" + item.name()));
        EXPECT_EQ(item.ownerBundleID(), QString("org.acme.Editor"));
        EXPECT_EQ(item.sizeBytes(), PathSafety::allocatedSize(item.path()));
        EXPECT_TRUE(item.modificationDate().has_value());
        EXPECT_FALSE(item.isOrphan());
    }
    // The cache folder counts its hidden file but not the large file behind the link.
    EXPECT_GE(result.items().front().sizeBytes(), 5000);
    EXPECT_LT(result.items().front().sizeBytes(), 1 << 20);
}

// Each entry resembles one that would match but breaks one condition: a wrong ending in
// Preferences and LaunchAgents, a missing ".SavedState", nothing left before ".plist", a link
// instead of a real folder, or a folder that belongs to no kind.
TEST_F(ResidueScannerTest, PassesOverEntriesThatNoRuleConsiders)
{
    addApp("Editor", "org.acme.editor");
    file("Preferences/org.acme.editor.txt");
    folder("Preferences/ByHost");
    folder("Saved Application State/org.acme.editor");
    file("LaunchAgents/org.acme.editor.sh");
    file("Preferences/.plist");
    folder("Outside/org.acme.editor");
    home.makeSymlink("Library/Logs/org.acme.editor", home.path("Library/Outside/org.acme.editor"));
    // "Editor" would match the application by name. With its values hidden the entry is dropped,
    // and the test expects no warning for it.
    const QString unreadable = folder("Caches/Editor");
    files->hideValues(unreadable);

    const ResiduesResult result = scan();

    EXPECT_EQ(summary(result), std::vector<Found> {});
    EXPECT_TRUE(result.warnings().isEmpty());
}

// Name matching compares nameKey() of both sides, and just for caches, application support and
// logs. The same names under WebKit, Containers and Application Scripts yield nothing, because
// there an identifier is needed.
TEST_F(ResidueScannerTest, MatchesCachesDataAndLogsByApplicationName)
{
    addApp("Acme Editor", "org.acme.editor");
    addApp("Café", "org.cafe.menu");
    addApp("Twin", "org.one.twin");
    // Reduces to the key "twin", the same as the application above. A name shared by two
    // applications points to neither, so Caches/Twin is not reported.
    addApp(" twin.app", "org.two.twin");
    folder("Caches/ACME EDITOR.APP");
    folder("Application Support/Cafe\u0301");
    // Trimming and lowercasing give "acme.app editor", and dropping ".app" gives "acme editor",
    // the key of "Acme Editor".
    folder("Logs/  Acme.app Editor ");
    folder("Caches/Twin");
    folder("WebKit/Acme Editor");
    folder("Containers/Acme Editor");
    folder("Application Scripts/Café");

    const ResiduesResult result = scan();

    // A match by name has no identifier to report, so the identifier field holds the entry's name
    // exactly as it stands on disk, spaces and accents included.
    const std::vector<Found> expected {
        { ResidueKind::caches, "ACME EDITOR.APP", byName, "ACME EDITOR.APP", QString("Acme Editor") },
        { ResidueKind::logs, "  Acme.app Editor ", byName, "  Acme.app Editor ", QString("Acme Editor") },
        { ResidueKind::applicationSupport, "Cafe\u0301", byName, "Cafe\u0301", QString("Café") },
    };
    EXPECT_EQ(summary(result), expected);
    ASSERT_EQ(result.items().size(), 3u);
    EXPECT_EQ(result.items()[2].ownerBundleID(), QString("org.cafe.menu"));
}

// ".app" is removed wherever it occurs, not just at the end: "My.app.Helper" becomes "my.helper"
// and "x.appx" becomes "xx". Text made of nothing but spaces or ".app" leaves an empty key. A
// letter with a combining accent ends up composed, so both spellings of "Café" share one key.
TEST(ResidueScannerNameKey, TrimsLowerCasesDropsAppAndComposes)
{
    const std::vector<std::pair<QString, QString>> cases {
        { " Foo.APP \n", "foo" },
        { "My.app.Helper", "my.helper" },
        { "Cafe\u0301", "caf\u00e9" },
        { "ÉCOLE", "école" },
        { "  \t", "" },
        { ".app", "" },
        { "x.appx", "xx" },
    };
    for (const auto &[text, key] : cases)
        EXPECT_EQ(ResidueScanner::nameKey(text), key) << text.toStdString();
}

// The two identifiers differ only in case and so count as one. The application added last owns the
// folder, and both its name and its own spelling of the identifier are reported.
TEST_F(ResidueScannerTest, LaterApplicationWinsASharedIdentifier)
{
    addApp("First", "org.dup.tool");
    addApp("Second", "ORG.DUP.TOOL");
    folder("Caches/org.Dup.Tool");

    const ResiduesResult result = scan();

    ASSERT_EQ(result.items().size(), 1u);
    EXPECT_EQ(result.items()[0].ownerName(), QString("Second"));
    EXPECT_EQ(result.items()[0].ownerBundleID(), QString("ORG.DUP.TOOL"));
    EXPECT_EQ(result.items()[0].confidence(), byIdentifier);
}

// An entry without an owner is offered if its identifier looks like a reverse DNS name. Launch
// agents are the exception: org.gone.agent has a well-formed label, yet it is neither reported nor
// asked about.
TEST_F(ResidueScannerTest, OffersUnknownReverseDnsNamesAsPossibleLeftovers)
{
    folder("Application Support/org.gone.tool");
    folder("WebKit/org.gone.tool");
    folder("Containers/org.gone.tool");
    folder("Application Scripts/org.gone.tool");
    file("Preferences/org.gone.tool.plist");
    // ".cookiejar" is not an ending that gets cut off, so the whole file name serves as the
    // identifier, here and in the question to the register.
    file("Cookies/org.gone.tool.cookiejar");
    plist("LaunchAgents/org.gone.agent.plist", { { "Label", "org.gone.agent" } });
    // Each name fails the reverse DNS form in its own way: no dot, an empty part in the middle, at
    // the start or at the end, a space, or a leading hyphen.
    for (const char *name :
        { "nodots", "two..dots", ".org.hidden.thing", "org.trailing.", "org.with space", "-org.dash" })
        folder(QString("Caches/") + name);

    const ResiduesResult result = scan();

    const std::vector<Found> expected {
        { ResidueKind::applicationSupport, "org.gone.tool", orphan, "org.gone.tool", std::nullopt },
        { ResidueKind::preferences, "org.gone.tool.plist", orphan, "org.gone.tool", std::nullopt },
        { ResidueKind::webKit, "org.gone.tool", orphan, "org.gone.tool", std::nullopt },
        { ResidueKind::containers, "org.gone.tool", orphan, "org.gone.tool", std::nullopt },
        { ResidueKind::applicationScripts, "org.gone.tool", orphan, "org.gone.tool", std::nullopt },
        { ResidueKind::cookies, "org.gone.tool.cookiejar", orphan, "org.gone.tool.cookiejar", std::nullopt },
    };
    EXPECT_EQ(summary(result), expected);
    for (const ResidueItem &item : result.items()) {
        EXPECT_TRUE(item.isOrphan());
        EXPECT_EQ(item.ownerBundleID(), std::nullopt);
    }
    // The register is asked last, only for names that passed every other test.
    QStringList asked = knownApplications->questions();
    // Sorting leaves the order of the questions open but still checks their number. The tool is
    // asked about five times, once for each entry bearing its identifier, so answers are not
    // remembered between entries.
    asked.sort();
    EXPECT_EQ(asked,
        (QStringList { "org.gone.tool", "org.gone.tool", "org.gone.tool", "org.gone.tool", "org.gone.tool",
            "org.gone.tool.cookiejar" }));
}

// An identifier is withheld if a system launchd folder or the application register knows it. Of
// the ten folders, six are known through launchd and one through the register, which leaves three
// orphans.
TEST_F(ResidueScannerTest, NeverOffersIdentifiersThatTheSystemKnows)
{
    // Both the file name and the label are registered, in lower case: this one list accounts for
    // "org.label.file" and "org.daemon.label".
    home.writePlist("System/LaunchAgents/org.label.file.plist", { { "Label", "Org.Daemon.Label" } });
    home.writeFile("System/LaunchAgents/org.damaged.agent.plist", "<plist><dict><key>Label");
    // Opening a FIFO that has no writer normally blocks, so a scanner that waited for data would
    // hang here. The file name is registered even though no label can be read, as with the damaged
    // list above.
    ASSERT_FALSE(home.makeFifo("System/LaunchAgents/org.piped.agent.plist").isEmpty());
    // In the launchd folders the ending must be lower case. This file is skipped, so neither its
    // name nor its label is known and both are offered below, although ".PLIST" is accepted in the
    // user's Preferences.
    home.writePlist("System/LaunchAgents/org.caps.agent.PLIST", { { "Label", "org.caps.label" } });
    home.writePlist("System/LaunchDaemons/org.daemon.two.plist", { { "Label", "org.daemon.two" } },
        FakeHome::PlistFormat::binary);
    // A label that is not a string is ignored, and the file name alone is registered.
    home.writePlist("System/LaunchDaemons/org.listlabel.plist", { { "Label", QVariantList { "x" } } });
    knownApplications->add("org.registered.app", "/opt/registered/Registered.app");
    for (const char *name :
        { "ORG.DAEMON.LABEL", "org.label.FILE", "org.damaged.agent", "org.piped.agent", "org.daemon.two",
            "org.listlabel", "Org.Registered.App", "org.caps.agent", "org.caps.label", "org.unknown.app" })
        folder(QString("Application Support/") + name);

    const ResidueScanner scanner = makeScanner();
    const ResiduesResult result = scanner.scan(apps);

    EXPECT_EQ(scanner.registeredAgentLabels(),
        (QSet<QString> { "org.daemon.label", "org.label.file", "org.damaged.agent", "org.piped.agent",
            "org.daemon.two", "org.listlabel" }));
    QStringList orphans;
    for (const ResidueItem &item : result.items())
        orphans.append(item.identifier());
    EXPECT_EQ(orphans, (QStringList { "org.caps.agent", "org.caps.label", "org.unknown.app" }));
    // The register gets the name as spelled on disk, not a lower-case form.
    EXPECT_TRUE(knownApplications->questions().contains("Org.Registered.App"));
    EXPECT_TRUE(result.warnings().isEmpty());
}

// The list is on disk, but the fake file manager refuses to list its folder. Labels then come from
// LaunchDaemons alone, which shows that the scanner goes through its file manager to find them.
TEST_F(ResidueScannerTest, ALaunchdFolderItsFileManagerCannotListIsPassedOver)
{
    home.writePlist("System/LaunchAgents/org.hidden.agent.plist", { { "Label", "org.hidden.label" } });
    home.writePlist("System/LaunchDaemons/org.seen.daemon.plist", { { "Label", "org.seen.label" } });
    folder("Application Support/org.hidden.agent");
    files->makeUnreadable(home.path("System/LaunchAgents"));

    const ResidueScanner scanner = makeScanner();
    EXPECT_EQ(scanner.registeredAgentLabels(), (QSet<QString> { "org.seen.daemon", "org.seen.label" }));
    // Its agents are no longer known, so their data is offered, and no warning names the folder.
    const ResiduesResult result = scanner.scan(apps);
    const std::vector<Found> expected {
        { ResidueKind::applicationSupport, "org.hidden.agent", orphan, "org.hidden.agent", std::nullopt },
    };
    EXPECT_EQ(summary(result), expected);
    EXPECT_TRUE(result.warnings().isEmpty());
}

TEST_F(ResidueScannerTest, DefaultRegisterKnowsDesktopEntriesAndInstalledBundles)
{
    home.writeFile(".local/share/applications/org.desktop.tool.desktop", desktopEntry("Tool"));
    home.writeFile("xdg-data/applications/org.shared.viewer.desktop", desktopEntry("Viewer"));
    home.makeBundle("Applications/Bundled.app", { { "CFBundleIdentifier", "org.bundled.app" } });
    for (const char *name :
        { "org.desktop.tool", "org.shared.viewer", "org.bundled.app", "org.nowhere.tool" })
        folder(QString("Application Support/") + name);

    // Leaving out the third argument gives the scanner its default register. That one takes
    // identifiers from the names of desktop files in both XDG data locations, so
    // "org.desktop.tool.desktop" covers "org.desktop.tool", and from the CFBundleIdentifier of
    // bundles in the home's Applications folder.
    ResidueScanner scanner(files, home.path());
    scanner.setLaunchdFolders(launchdFolders);
    const ResiduesResult result = scanner.scan(apps);

    const std::vector<Found> expected {
        { ResidueKind::applicationSupport, "org.nowhere.tool", orphan, "org.nowhere.tool", std::nullopt },
    };
    EXPECT_EQ(summary(result), expected);
}

// Apple identifiers are left out in any case of letters, even when the application is in the list,
// as Safari is here. The prefix has to end at a dot or at the end of the name: "Com.Apple" is left
// out, while "com.applesoft.thing" is an ordinary orphan.
TEST_F(ResidueScannerTest, NeverReportsAppleData)
{
    addApp("Safari", "com.apple.Safari");
    folder("Caches/com.apple.Safari");
    file("Preferences/COM.APPLE.Safari.plist");
    folder("Application Support/Com.Apple");
    plist("LaunchAgents/helper.plist", { { "Label", "com.apple.helper" } });
    folder("Caches/com.applesoft.thing");

    const ResiduesResult result = scan();

    const std::vector<Found> expected {
        { ResidueKind::caches, "com.applesoft.thing", orphan, "com.applesoft.thing", std::nullopt },
    };
    EXPECT_EQ(summary(result), expected);
}

// The label is tried as well as the file name, and either can tie an agent to an application. An
// agent tied to neither, such as org.nobody, is not reported.
TEST_F(ResidueScannerTest, MatchesLaunchAgentsByLabelOrFileName)
{
    addApp("Editor", "org.acme.editor");
    addApp("Helper", "org.acme.helper");
    addApp("Syncer", "org.acme.syncer");
    addApp("Piped", "org.acme.piped");
    plist("LaunchAgents/agent-file.plist", { { "Label", "org.acme.helper" } }, FakeHome::PlistFormat::binary);
    // No application has the identifier in this label, so the file name makes the match. The item
    // still reports the label "org.acme.editor.updater" as its identifier.
    plist("LaunchAgents/org.acme.editor.plist", { { "Label", "org.acme.editor.updater" } });
    // No label can be read from this content, so the file name stands in for it, both for the
    // match and as the reported identifier.
    file("LaunchAgents/org.acme.syncer.plist", "bplist00 damaged");
    ASSERT_FALSE(home.makeFifo("Library/LaunchAgents/org.acme.piped.plist").isEmpty());
    plist("LaunchAgents/org.nobody.plist", { { "Label", "org.nobody" } });

    const ResiduesResult result = scan();

    const std::vector<Found> expected {
        { ResidueKind::launchAgents, "org.acme.editor.plist", byIdentifier, "org.acme.editor.updater",
            QString("Editor") },
        { ResidueKind::launchAgents, "agent-file.plist", byIdentifier, "org.acme.helper", QString("Helper") },
        // Read without waiting: a FIFO is an unreadable list, named by its file.
        { ResidueKind::launchAgents, "org.acme.piped.plist", byIdentifier, "org.acme.piped",
            QString("Piped") },
        { ResidueKind::launchAgents, "org.acme.syncer.plist", byIdentifier, "org.acme.syncer",
            QString("Syncer") },
    };
    EXPECT_EQ(summary(result), expected);
}

// Launch agents that ended the program while libplist read them: one is no property list, so its
// file name stands in for its label; the other is read, NUL in a key and all.
TEST_F(ResidueScannerTest, LaunchAgentsWithNulBytesAreMatchedLikeAnyOther)
{
    addApp("Syncer", "org.acme.syncer");
    addApp("Helper", "org.acme.helper");
    file("LaunchAgents/org.acme.syncer.plist", TestSupport::nulInStringXml());
    // "agent" belongs to no application, so this file can be tied to Helper only if its label is
    // really read.
    file("LaunchAgents/agent.plist", TestSupport::nulInKeyBinary("Label", "org.acme.helper"));

    const ResiduesResult result = scan();

    const std::vector<Found> expected {
        { ResidueKind::launchAgents, "agent.plist", byIdentifier, "org.acme.helper", QString("Helper") },
        { ResidueKind::launchAgents, "org.acme.syncer.plist", byIdentifier, "org.acme.syncer",
            QString("Syncer") },
    };
    EXPECT_EQ(summary(result), expected);
}

// A folder that cannot be listed costs only its own entries; the scan goes on, and Application
// Support is still reported. Kind folders that do not exist, such as WebKit here, give no warning.
TEST_F(ResidueScannerTest, UnreadableKindFolderBecomesAWarning)
{
    addApp("Editor", "org.acme.editor");
    // Drops the last part of the path: ".../Library/Caches/org.acme.editor" becomes
    // ".../Library/Caches".
    const QString caches = folder("Caches/org.acme.editor").section('/', 0, -2);
    files->makeUnreadable(caches, EACCES);
    file("Logs", "a file where the folder should be");
    folder("Application Support/org.acme.editor");

    const ResiduesResult result = scan();

    EXPECT_EQ(result.warnings(),
        (QStringList { "Нет доступа к ~/Library/Caches: " + ErrorText::description(EACCES),
            "Нет доступа к ~/Library/Logs: " + ErrorText::description(ENOTDIR) }));
    const std::vector<Found> expected {
        { ResidueKind::applicationSupport, "org.acme.editor", byIdentifier, "org.acme.editor",
            QString("Editor") },
    };
    EXPECT_EQ(summary(result), expected);
}

// A user whose home is the root folder: the folders are "/Library/...", written without "~".
TEST_F(ResidueScannerTest, BuildsTheLibraryFoldersOfARootHome)
{
    ScopedEnvironmentVariable rootHome { "HOME", "/" };
    // The fake answers for this path, so the test needs nothing written below the real root
    // folder.
    files->setExists("/Library/Caches", true, true);
    files->makeUnreadable("/Library/Caches", EACCES);

    ResidueScanner scanner(files, "/", knownApplications);
    scanner.setLaunchdFolders(launchdFolders);
    const ResiduesResult result = scanner.scan(apps);

    ASSERT_FALSE(result.warnings().isEmpty());
    // Only the first warning is fixed. The loop then checks every warning for a double slash,
    // which joining "/" and "/Library" without care would produce.
    EXPECT_EQ(result.warnings().front(), "Нет доступа к /Library/Caches: " + ErrorText::description(EACCES));
    for (const QString &warning : result.warnings())
        EXPECT_FALSE(warning.contains("//")) << warning.toStdString();
}

// Confidence comes first, so "Player 9", matched by name, stands after Zed's folder, matched by
// identifier. Then comes the owner, with numbers compared by value, so Player 9 precedes Player
// 10. Kind goes before name: the orphan org.orphan.9 in Caches precedes both in Application
// Support, where 9 again precedes 10.
TEST_F(ResidueScannerTest, OrdersByConfidenceOwnerKindAndName)
{
    addApp("Zed", "org.z.zed");
    addApp("Player 10", "org.p.ten");
    addApp("Player 9", "org.p.nine");
    folder("Application Support/org.orphan.10");
    folder("Caches/org.orphan.9");
    folder("Logs/org.p.ten");
    folder("Caches/Player 9");
    folder("Application Support/org.z.zed");
    file("HTTPStorages/org.p.ten.binarycookies");
    folder("HTTPStorages/org.p.ten");
    folder("Caches/org.p.ten");
    file("Preferences/org.p.nine.plist");
    folder("Caches/org.p.nine");
    folder("Application Support/org.orphan.9");

    const ResiduesResult result = scan();

    const std::vector<Found> expected {
        { ResidueKind::caches, "org.p.nine", byIdentifier, "org.p.nine", QString("Player 9") },
        { ResidueKind::preferences, "org.p.nine.plist", byIdentifier, "org.p.nine", QString("Player 9") },
        { ResidueKind::caches, "org.p.ten", byIdentifier, "org.p.ten", QString("Player 10") },
        { ResidueKind::logs, "org.p.ten", byIdentifier, "org.p.ten", QString("Player 10") },
        { ResidueKind::httpStorages, "org.p.ten", byIdentifier, "org.p.ten", QString("Player 10") },
        { ResidueKind::httpStorages, "org.p.ten.binarycookies", byIdentifier, "org.p.ten",
            QString("Player 10") },
        { ResidueKind::applicationSupport, "org.z.zed", byIdentifier, "org.z.zed", QString("Zed") },
        { ResidueKind::caches, "Player 9", byName, "Player 9", QString("Player 9") },
        { ResidueKind::caches, "org.orphan.9", orphan, "org.orphan.9", std::nullopt },
        { ResidueKind::applicationSupport, "org.orphan.9", orphan, "org.orphan.9", std::nullopt },
        { ResidueKind::applicationSupport, "org.orphan.10", orphan, "org.orphan.10", std::nullopt },
    };
    EXPECT_EQ(summary(result), expected);
}

} // namespace

// The stop is requested before the scan starts, so the scan must throw rather than return a
// partial or empty result. The second scan uses a token that was never stopped and finds the one
// folder, which shows that the exception came from the stop.
TEST_F(ResidueScannerTest, AStoppedScanEndsBeforeTheNextItem)
{
    addApp("Editor", "org.acme.Editor");
    folder("Caches/org.acme.editor");
    StopSource stop;
    stop.requestStop();
    EXPECT_THROW(makeScanner().scan(apps, stop.token()), CancellationError);
    EXPECT_EQ(makeScanner().scan(apps, StopSource().token()).items().size(), 1u);
}

TEST_F(ResidueScannerTest, KeepsTheIdentityAndTypeOfEachItemItSaw)
{
    addApp("Editor", "org.example.editor");
    const QString cacheFolder = folder("Caches/org.example.editor");
    const QString preferences = file("Preferences/org.example.editor.plist");

    const ResiduesResult result = scan();
    ASSERT_EQ(result.items().size(), 2u);
    // Nothing changes the files between the scan and this loop, so the identity read now must
    // equal the one stored in the item. The type separates the cache folder from the preferences
    // file.
    for (const ResidueItem &item : result.items()) {
        const bool isFolder = item.path() == cacheFolder;
        EXPECT_TRUE(isFolder || item.path() == preferences) << item.path().toStdString();
        const std::optional<FileIdentity> expected = FileIdentity::of(item.path());
        // Both optionals are dereferenced below, so a missing one has to end the test here.
        ASSERT_TRUE(expected && item.identity());
        EXPECT_EQ(item.identity()->inode, expected->inode);
        EXPECT_EQ(item.identity()->device, expected->device);
        EXPECT_EQ(item.identity()->type, quint32(isFolder ? S_IFDIR : S_IFREG));
    }
}
