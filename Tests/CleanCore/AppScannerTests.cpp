/*
 * Checks which application bundles AppScanner finds, what it takes from their Info.plist and which
 * warnings it gives. The fixture lays out bundles below a fake home and passes the scanner fakes
 * for the file manager, the running applications and the last-used dates. A test builds its
 * folders and sets the fakes first, then scans and compares names, fields and warnings. Two tests
 * leave a fake out, so that the scanner falls back on its own source: one works with file times,
 * the other with real processes.
 */
#include "AppScanner.h"

#include "FakeFileManager.h"
#include "FakeHome.h"
#include "FakeLastUsedDates.h"
#include "FakeRunningApplications.h"
#include "HostilePlists.h"
#include "PathSafety.h"
#include "Platform/ErrorText.h"
#include "Platform/LastUsedDates.h"
#include "Platform/PropertyList.h"
#include "Platform/RunningApplications.h"
#include "QtPrinters.h"
#include "ScopedEnvironmentVariable.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

using namespace CleanCore;

namespace {

// A null string leaves its key out of the plist, while an empty but non-null one would still be
// written. The defaults are null, so info("id") gives a plist with the identifier alone.
QVariantMap info(const QString &identifier, const QString &name = {}, const QString &version = {})
{
    QVariantMap map;
    if (!identifier.isNull())
        map.insert("CFBundleIdentifier", identifier);
    if (!name.isNull())
        map.insert("CFBundleName", name);
    if (!version.isNull())
        map.insert("CFBundleShortVersionString", version);
    return map;
}

// Keeps the order of the result, so comparing the list checks the sorting as well as the contents.
QStringList namesOf(const InstalledAppsResult &result)
{
    QStringList names;
    for (const InstalledApp &app : result.apps())
        names.append(app.name());
    return names;
}

// The pointer leads into the result's own list, so the result must be kept in a variable for as
// long as the pointer is used. With equal names the first one is returned.
const InstalledApp *findByName(const InstalledAppsResult &result, const QString &name)
{
    for (const InstalledApp &app : result.apps()) {
        if (app.name() == name)
            return &app;
    }
    return nullptr;
}

class AppScannerTest : public ::testing::Test {
protected:
    // A new scanner for each call, but the fakes are shared: what a test sets on them before the
    // scan is seen, and what they recorded can be read afterwards.
    AppScanner makeScanner() const { return AppScanner(files, home.path(), running, lastUsed); }
    InstalledAppsResult scanApplications() const { return makeScanner().scan(QStringList { applications }); }
    QString bundle(const QString &relative, const QVariantMap &values,
        FakeHome::PlistFormat format = FakeHome::PlistFormat::xml) const
    {
        return home.makeBundle("Applications/" + relative, values, format);
    }

    // Must stay the first member. Those below are initialised in order of declaration and use its
    // path, and it is destroyed after them.
    FakeHome home;
    // Warnings write paths below the user's home as "~": the fake home is the user's home here.
    ScopedEnvironmentVariable homeVariable { "HOME", home.path().toUtf8() };
    QString applications = home.makeFolder("Applications");
    std::shared_ptr<Testing::FakeFileManager> files = std::make_shared<Testing::FakeFileManager>();
    std::shared_ptr<TestSupport::FakeRunningApplications> running
        = std::make_shared<TestSupport::FakeRunningApplications>();
    std::shared_ptr<TestSupport::FakeLastUsedDates> lastUsed
        = std::make_shared<TestSupport::FakeLastUsedDates>();
};

TEST_F(AppScannerTest, FindsBundlesUpToThreeFoldersDownInFileBrowserOrder)
{
    bundle("Zeta.app", info("org.example.zeta", "Zeta"));
    bundle("Tools/Beta.app", info("org.example.beta", "Beta"));
    bundle("Tools/More/Gamma.app", info("org.example.gamma", "Gamma"));
    // Tools, More and Deeper are three folders, the deepest level still searched. Epsilon below
    // lies in a fourth and must be missing from the result, without a warning.
    bundle("Tools/More/Deeper/Delta.app", info("org.example.delta", "Delta"));
    bundle("Tools/More/Deeper/Deepest/Epsilon.app", info("org.example.epsilon", "Epsilon"));
    bundle("Player 10.app", info("org.example.player10", "Player 10"));
    bundle("Player 9.app", info("org.example.player9", "Player 9"));

    const InstalledAppsResult result = scanApplications();

    // Digits compare as numbers, so "Player 9" precedes "Player 10"; by characters alone, "1"
    // would come before "9". The names are sorted without regard to their folders: Beta comes from
    // Tools, Zeta from the top.
    EXPECT_EQ(namesOf(result), (QStringList { "Beta", "Delta", "Gamma", "Player 9", "Player 10", "Zeta" }));
    EXPECT_TRUE(result.warnings().isEmpty()) << result.warnings().join('\n').toStdString();
    // Both ends are inclusive because the clock may not have advanced between the scan and this
    // line.
    EXPECT_LE(result.scannedAt(), QDateTime::currentDateTimeUtc());
    EXPECT_GE(result.duration(), 0.0);
}

TEST_F(AppScannerTest, LeavesOutWhatIsNotAnApplicationBundle)
{
    const QString outer = bundle("Outer.app", info("org.example.outer", "Outer"));
    // A bundle that was found is not searched further, so helpers inside it do not appear as
    // applications of their own. Frameworks, next, are not entered either.
    home.makeBundle("Applications/Outer.app/Contents/Helpers/Inner.app", info("org.example.inner", "Inner"));
    bundle("Kit.framework/Versions/Hidden.app", info("org.example.inframework", "InFramework"));
    // A folder with Contents/Info.plist is a package whatever its extension.
    bundle("Plugin.thing", info("org.example.plugin", "Plugin"));
    bundle("Plugin.thing/Nested.app", info("org.example.inplugin", "InPlugin"));
    // The extension matches in capitals too, so this one belongs in the result.
    bundle("Shout.APP", info("org.example.shout", "Shout"));
    home.writeFile("Applications/Plain.app", "not a folder");
    // The target lies outside the scanned folder, so it could only turn up through one of the two
    // links: one to the bundle itself, one to the folder around it. Neither may be followed.
    const QString elsewhere = home.makeBundle("Elsewhere/Linked.app", info("org.example.linked", "Linked"));
    home.makeSymlink("Applications/Linked.app", elsewhere);
    home.makeSymlink("Applications/LinkedFolder", home.path("Elsewhere"));
    // A leading dot hides a bundle, and a hidden folder also hides what it holds.
    bundle(".Secret.app", info("org.example.secret", "Secret"));
    bundle(".hidden/Covered.app", info("org.example.covered", "Covered"));

    const InstalledAppsResult result = scanApplications();

    EXPECT_EQ(namesOf(result), (QStringList { "Outer", "Shout" }));
    ASSERT_NE(findByName(result, "Outer"), nullptr);
    EXPECT_EQ(findByName(result, "Outer")->path(), outer);
    EXPECT_TRUE(result.warnings().isEmpty()) << result.warnings().join('\n').toStdString();
}

TEST_F(AppScannerTest, LeavesOutAppleApplicationsSilently)
{
    bundle("Safari.app", info("com.apple.Safari", "Safari"));
    // The identifier is compared without regard to case, and the bare prefix with nothing after it
    // counts as well.
    bundle("Shouting.app", info("COM.APPLE.Shouting", "Shouting"));
    bundle("Bare.app", info("Com.Apple", "Bare"));
    // The prefix has to end at a dot or at the end of the identifier: "com.applesoft" merely
    // starts with the same letters, so it stays in the list.
    bundle("Lookalike.app", info("com.applesoft.tool", "Lookalike"));
    // Spaces and line breaks around the identifier are trimmed before the comparison; otherwise
    // this one would slip into the list.
    bundle("Padded.app", info("  com.apple.padded \n", "Padded"));

    const InstalledAppsResult result = scanApplications();

    EXPECT_EQ(namesOf(result), QStringList { "Lookalike" });
    EXPECT_TRUE(result.warnings().isEmpty());
}

TEST_F(AppScannerTest, FillsMissingFieldsWithFallbacks)
{
    // The expected texts are UTF-8 literals, which is why the checks below convert them with
    // fromUtf8().
    struct Case {
        const char *bundle;
        QVariantMap info;
        FakeHome::PlistFormat format;
        const char *identifier;
        const char *name;
        const char *version;
    };
    // All keys are present, so this shows the precedence: the display name wins over CFBundleName
    // and the short version over CFBundleVersion. The padding must be gone from the results.
    const QVariantMap full { { "CFBundleIdentifier", " org.example.Full\n" },
        { "CFBundleDisplayName", " Полный " }, { "CFBundleName", "FullName" },
        { "CFBundleShortVersionString", " 2.5 " }, { "CFBundleVersion", "250" } };
    // A value of nothing but white space counts as absent, so the next key is tried. Without any
    // identifier, "unknown." and the bundle's name without its extension are used:
    // "unknown.Blanks".
    const QVariantMap blanks { { "CFBundleIdentifier", " \t " }, { "CFBundleDisplayName", "   " },
        { "CFBundleName", "Named" }, { "CFBundleShortVersionString", " " }, { "CFBundleVersion", "77" } };
    // Values of another type are not turned into text: 42 does not become the identifier "42", nor
    // true a version. With no version left, a dash is shown.
    const QVariantMap wrongTypes { { "CFBundleIdentifier", 42 },
        { "CFBundleDisplayName", QVariantList { "x" } }, { "CFBundleVersion", true } };
    const std::vector<Case> cases {
        { "Full.app", full, FakeHome::PlistFormat::xml, "org.example.Full", "Полный", "2.5" },
        { "FullBinary.app", full, FakeHome::PlistFormat::binary, "org.example.Full", "Полный", "2.5" },
        { "Blanks.app", blanks, FakeHome::PlistFormat::binary, "unknown.Blanks", "Named", "77" },
        { "Empty.app", {}, FakeHome::PlistFormat::xml, "unknown.Empty", "Empty", "—" },
        { "Wrong Types.app", wrongTypes, FakeHome::PlistFormat::xml, "unknown.Wrong Types", "Wrong Types",
            "—" },
    };
    for (const Case &c : cases)
        bundle(c.bundle, c.info, c.format);

    const InstalledAppsResult result = scanApplications();

    ASSERT_EQ(result.apps().size(), cases.size());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bundle);
        const QString path = applications + "/" + c.bundle;
        // Looked up by path, because Full.app and FullBinary.app both carry the name "Полный".
        const auto found = std::find_if(result.apps().begin(), result.apps().end(),
            [&](const InstalledApp &app) { return app.path() == path; });
        ASSERT_NE(found, result.apps().end());
        EXPECT_EQ(found->bundleIdentifier(), QString::fromUtf8(c.identifier));
        EXPECT_EQ(found->name(), QString::fromUtf8(c.name));
        EXPECT_EQ(found->version(), QString::fromUtf8(c.version));
    }
}

TEST_F(AppScannerTest, ReportsBundlesWithoutReadableInfoPlist)
{
    // The XML breaks off inside a key, so it cannot be parsed at all.
    home.makeBundleWithRawInfo("Applications/Broken.app", "<?xml version=\"1.0\"?><plist><dict><key>");
    // This one is well-formed, but its root is an array. The empty dictionary written by
    // encodePlist() is swapped for a list, since a bundle's information has to be a dictionary.
    home.makeBundleWithRawInfo("Applications/Listy.app",
        FakeHome::encodePlist({}, FakeHome::PlistFormat::xml)
            .replace("<dict/>", "<array><string>a</string></array>"));
    home.makeFolder("Applications/NoPlist.app/Contents");
    // Opening a FIFO for reading normally blocks until something writes to it. A scanner that did
    // so would hang here instead of reporting the bundle.
    ASSERT_FALSE(home.makeFifo("Applications/Piped.app/Contents/Info.plist").isEmpty());
    bundle("Fine.app", info("org.example.fine", "Fine"));

    const InstalledAppsResult result = scanApplications();

    EXPECT_EQ(namesOf(result), QStringList { "Fine" });
    EXPECT_EQ(result.warnings(),
        (QStringList { "Пропущено: Broken.app — не удалось прочитать Info.plist.",
            "Пропущено: Listy.app — не удалось прочитать Info.plist.",
            "Пропущено: NoPlist.app — не удалось прочитать Info.plist.",
            "Пропущено: Piped.app — не удалось прочитать Info.plist." }));
}

// The NUL bytes ended the program at every start while libplist read property lists; a binary list
// that refers to itself or past its objects is unreadable, as a damaged file is.
TEST_F(AppScannerTest, HostileInfoPlistsAreReadOrReportedLikeAnyOther)
{
    using TestSupport::asciiObject;
    // Builds four objects: 0 is the dictionary, 1 and 3 are its keys, 2 is the identifier's text.
    // The references list the keys first and then the values, so "Other" gets whatever object the
    // argument names: 0 is the dictionary itself, 9 lies past the last object, 3.
    const auto dictionaryWithValue = [](int reference) {
        return TestSupport::binaryPlist({ TestSupport::containerObject(0xD, { 1, 3, 2, reference }),
            asciiObject("CFBundleIdentifier"), asciiObject("org.example.hostile"), asciiObject("Other") });
    };
    home.makeBundleWithRawInfo("Applications/NulText.app", TestSupport::nulInStringXml());
    home.makeBundleWithRawInfo(
        "Applications/NulKey.app", TestSupport::nulInKeyBinary("CFBundleIdentifier", "org.example.nulkey"));
    home.makeBundleWithRawInfo("Applications/Cycle.app", dictionaryWithValue(0));
    home.makeBundleWithRawInfo("Applications/OutOfRange.app", dictionaryWithValue(9));
    // The counter-check: with a valid reference the same bytes parse, so the two bundles above
    // fail because of the reference and not because of the way they were built.
    ASSERT_TRUE(PropertyList::parse(dictionaryWithValue(2)).has_value());

    const InstalledAppsResult result = scanApplications();

    // A NUL inside a key spoils only that entry, and the identifier beside it is still read. A NUL
    // in the XML text makes the whole list unreadable, so NulText appears among the warnings.
    ASSERT_EQ(result.apps().size(), 1u);
    EXPECT_EQ(result.apps().front().bundleIdentifier(), "org.example.nulkey");
    EXPECT_EQ(result.warnings(),
        (QStringList { "Пропущено: Cycle.app — не удалось прочитать Info.plist.",
            "Пропущено: NulText.app — не удалось прочитать Info.plist.",
            "Пропущено: OutOfRange.app — не удалось прочитать Info.plist." }));
}

TEST_F(AppScannerTest, HandsTheInfoPlistItReadToTheLastUsedDates)
{
    QVariantMap values = info("org.example.editor", "Editor");
    // An entry beyond those info() writes. Comparing the whole map below shows that the plist is
    // passed on complete, filed under the bundle's path.
    values.insert("CFBundleExecutable", "editor");
    const QString editor = bundle("Editor.app", values);

    const InstalledAppsResult result = scanApplications();

    ASSERT_EQ(result.apps().size(), 1u);
    EXPECT_EQ(lastUsed->infoPlists(), (QHash<QString, QVariantMap> { { editor, values } }));
}

TEST_F(AppScannerTest, TurnsMissingAndUnreadableFoldersIntoWarnings)
{
    bundle("Locked/Hidden.app", info("org.example.hidden", "Hidden"));
    bundle("Open.app", info("org.example.open", "Open"));
    // The fake reports the error for this folder. Taking away real permissions would have no
    // effect when the tests run as root.
    files->makeUnreadable(applications + "/Locked", EACCES);
    const QString missing = home.path("Missing");

    // The absent folder is given twice, before and after the good one. It must be reported once,
    // and neither it nor the locked folder may keep Open.app from being found.
    const InstalledAppsResult result = makeScanner().scan(QStringList { missing, applications, missing });

    EXPECT_EQ(namesOf(result), QStringList { "Open" });
    EXPECT_EQ(result.warnings(),
        (QStringList { "Папка не найдена: ~/Missing",
            "Нет доступа к папке ~/Applications/Locked: " + ErrorText::description(EACCES) }));
}

TEST_F(AppScannerTest, WarnsOnceWhenThereIsNoApplicationFolder)
{
    // An explicitly empty list, unlike a call without arguments, means that there is nothing to
    // search. That gets one general warning in place of one per folder.
    const InstalledAppsResult result = makeScanner().scan(QStringList {});

    EXPECT_TRUE(result.apps().empty());
    EXPECT_EQ(
        result.warnings(), QStringList { "Папки «Программы» не найдены. Приложения не будут показаны." });
}

TEST_F(AppScannerTest, ListsABundleOnceWhenRootsOverlap)
{
    bundle("Suite/Writer.app", info("org.example.writer", "Writer"));
    // Writer.app can now be reached in three ways: from the parent, from its own folder and
    // through this link. The path expected below is the real one, not the one through the link.
    home.makeSymlink("Shortcut", applications + "/Suite");

    const InstalledAppsResult result
        = makeScanner().scan(QStringList { applications, applications + "/Suite", home.path("Shortcut") });

    EXPECT_EQ(namesOf(result), QStringList { "Writer" });
    EXPECT_EQ(result.apps().front().path(), applications + "/Suite/Writer.app");
}

TEST_F(AppScannerTest, KeepsDiscoveryOrderForEqualNames)
{
    // The folders are made in reverse order on purpose. "A" is still expected to be searched
    // before "B", so "first" precedes "second" although both are called Twin.
    bundle("B/Twin.app", info("org.example.second", "Twin"));
    bundle("A/Twin.app", info("org.example.first", "Twin"));
    bundle("A/Alpha.app", info("org.example.alpha", "alpha"));

    const InstalledAppsResult result = scanApplications();

    ASSERT_EQ(result.apps().size(), 3u);
    // The lower-case name comes first only if case is ignored; by character codes "T" would sort
    // before "a".
    EXPECT_EQ(result.apps()[0].name(), "alpha");
    EXPECT_EQ(result.apps()[1].bundleIdentifier(), "org.example.first");
    EXPECT_EQ(result.apps()[2].bundleIdentifier(), "org.example.second");
}

TEST_F(AppScannerTest, SearchesTheHomeApplicationsFolderByDefault)
{
    const QString path = bundle("Default.app", info("org.example.default", "Default"));

    const InstalledAppsResult result = makeScanner().scan();

    // Looks for this one name instead of comparing the whole list, so that other applications
    // found by default do not disturb the test.
    const InstalledApp *app = findByName(result, "Default");
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->path(), path);
}

TEST_F(AppScannerTest, MeasuresTheBundleAndReadsItsDates)
{
    const QString used = bundle("Used.app", info("org.example.used", "Used"));
    home.writeFile("Applications/Used.app/Contents/MacOS/used", QByteArray(10000, 'x'));
    // A hidden file counts towards the size too. The two files hold 10000 + 5000 bytes, which
    // gives the lower bound of 15000 below; the plist and the rounding to disk blocks may add to
    // it.
    home.writeFile("Applications/Used.app/Contents/Resources/.hidden", QByteArray(5000, 'y'));
    bundle("Unused.app", info("org.example.unused", "Unused"));
    const QDateTime date(QDate(2025, 6, 1), QTime(9, 30), Qt::UTC);
    lastUsed->set(used, date);

    const InstalledAppsResult result = scanApplications();

    const InstalledApp *usedApp = findByName(result, "Used");
    const InstalledApp *unusedApp = findByName(result, "Unused");
    ASSERT_NE(usedApp, nullptr);
    ASSERT_NE(unusedApp, nullptr);
    EXPECT_EQ(usedApp->lastUsed(), date);
    EXPECT_EQ(usedApp->lastUsedSource(), LastUsedSource::spotlight);
    // No date was set for this bundle in the fake, so both the date and its source have to be
    // empty, not some default date.
    EXPECT_EQ(unusedApp->lastUsed(), std::nullopt);
    EXPECT_EQ(unusedApp->lastUsedSource(), std::nullopt);
    EXPECT_EQ(usedApp->sizeBytes(), PathSafety::allocatedSize(used));
    EXPECT_GE(usedApp->sizeBytes(), 15000);
    ASSERT_TRUE(usedApp->modificationDate().has_value());
    // A tolerance of one millisecond, because the two sides may round the file's finer time stamp
    // differently.
    EXPECT_LE(std::abs(usedApp->modificationDate()->msecsTo(QFileInfo(used).lastModified())), 1);
}

// Without Spotlight the default stand-in reads the main executable's access time.
TEST_F(AppScannerTest, TakesTheDefaultLastUsedDateFromTheExecutable)
{
    auto withExecutable = [&](const QString &name, qint64 accessed, qint64 modified) {
        QVariantMap values = info("org.example." + name.toLower(), name);
        values.insert("CFBundleExecutable", name.toLower());
        bundle(name + ".app", values);
        const QString executable
            = home.writeFile("Applications/" + name + ".app/Contents/MacOS/" + name.toLower(), "#!");
        // The access time comes first, then the modification time. They are set after the file is
        // written, since writing would change them again.
        const struct timespec times[2] = { { accessed, 0 }, { modified, 0 } };
        utimensat(AT_FDCWD, QFile::encodeName(executable).constData(), times, 0);
    };
    const QDateTime opened(QDate(2025, 3, 4), QTime(10, 0), Qt::UTC);
    // Read 30 days after it was last written, so the access time tells of a use. For Untouched
    // both times are equal, which says no more than that the file was put there, and no date is
    // given.
    withExecutable("Opened", opened.toSecsSinceEpoch(), opened.addDays(-30).toSecsSinceEpoch());
    withExecutable("Untouched", opened.toSecsSinceEpoch(), opened.toSecsSinceEpoch());

    // The last argument is left out, so the scanner uses its default source of dates and not the
    // fixture's fake.
    const AppScanner scanner(files, home.path(), running);
    const InstalledAppsResult result = scanner.scan(QStringList { applications });

    ASSERT_EQ(result.apps().size(), 2u);
    EXPECT_EQ(findByName(result, "Opened")->lastUsed(), opened);
    EXPECT_EQ(findByName(result, "Opened")->lastUsedSource(), LastUsedSource::spotlight);
    EXPECT_EQ(findByName(result, "Untouched")->lastUsed(), std::nullopt);
    EXPECT_EQ(findByName(result, "Untouched")->lastUsedSource(), std::nullopt);
}

TEST_F(AppScannerTest, MarksRunningApplicationsByCanonicalPathOrIdentifier)
{
    const QString byPath = bundle("ByPath.app", info("org.example.bypath", "ByPath"));
    bundle("ByIdentifier.app", info("org.Example.ByIdentifier", "ByIdentifier"));
    bundle("Idle.app", info("org.example.idle", "Idle"));
    home.makeSymlink("Link", applications);
    // Three ways to match: a path through a symbolic link, which must be resolved first; an
    // identifier alone, in different case; and a bundle of the same file name in another folder
    // with another identifier, which must not match Idle.
    running->setApplications({ RunningApplication { home.path("Link/ByPath.app"), std::nullopt },
        RunningApplication { std::nullopt, QString("ORG.EXAMPLE.BYIDENTIFIER") },
        RunningApplication { home.path("Elsewhere/Idle.app"), QString("org.example.other") } });

    const InstalledAppsResult result = scanApplications();

    ASSERT_EQ(result.apps().size(), 3u);
    // The running applications are asked for once per scan, not once for each of the three
    // bundles.
    EXPECT_EQ(running->callCount(), 1);
    EXPECT_TRUE(findByName(result, "ByPath")->isRunning());
    EXPECT_EQ(findByName(result, "ByPath")->path(), byPath);
    EXPECT_TRUE(findByName(result, "ByIdentifier")->isRunning());
    EXPECT_FALSE(findByName(result, "Idle")->isRunning());
}

// A real process started from inside a fixture bundle, seen through /proc.
TEST_F(AppScannerTest, SeesARealProcessRunningFromABundle)
{
    bundle("Sleeper.app", info("org.example.Sleeper", "Sleeper"));
    // Shares its identifier, apart from case, with Sleeper.app. It is never started, yet it counts
    // as running because the identifier matches.
    bundle("Copy/Sleeper Copy.app", info("ORG.EXAMPLE.SLEEPER", "Sleeper Copy"));
    // No identifier: only its path can tell that it runs.
    bundle("Nameless.app", {});
    bundle("Resting.app", info("org.example.resting", "Resting"));
    // The program is copied, not linked, because /proc shows the resolved path of an executable
    // and a link would lead back to /bin/sleep.
    auto startFrom = [&](const QString &bundleName) {
        const QString executable = applications + "/" + bundleName + "/Contents/MacOS/sleeper";
        QDir().mkpath(QFileInfo(executable).path());
        QFile::copy("/bin/sleep", executable);
        QFile::setPermissions(executable, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        auto process = std::make_unique<QProcess>();
        // Five minutes is far longer than the scan takes, so the process cannot end by itself
        // before it is seen.
        process->start(executable, { "300" });
        return process;
    };
    const auto sleeper = startFrom("Sleeper.app");
    const auto nameless = startFrom("Nameless.app");
    ASSERT_TRUE(sleeper->waitForStarted());
    ASSERT_TRUE(nameless->waitForStarted());

    // A null source of running applications makes the scanner look at the system's real processes.
    const AppScanner scanner(files, home.path(), nullptr, lastUsed);
    const InstalledAppsResult result = scanner.scan(QStringList { applications });

    // The processes are ended before the first check, because a failing ASSERT leaves the test at
    // once.
    for (QProcess *process : { sleeper.get(), nameless.get() }) {
        process->kill();
        process->waitForFinished();
    }
    ASSERT_EQ(result.apps().size(), 4u);
    EXPECT_TRUE(findByName(result, "Sleeper")->isRunning());
    EXPECT_TRUE(findByName(result, "Sleeper Copy")->isRunning());
    EXPECT_TRUE(findByName(result, "Nameless")->isRunning());
    EXPECT_FALSE(findByName(result, "Resting")->isRunning());
}

} // namespace

TEST_F(AppScannerTest, AStoppedScanEndsBeforeTheNextBundle)
{
    bundle("Zeta.app", info("org.example.zeta", "Zeta"));
    StopSource stop;
    // The stop is requested before the scan begins, so the scan must end with the exception
    // although there is a bundle to find. The second scan, with a token that was never stopped,
    // finds it and shows that the folder itself is in order.
    stop.requestStop();
    EXPECT_THROW(makeScanner().scan(QStringList { applications }, stop.token()), CancellationError);
    EXPECT_EQ(namesOf(makeScanner().scan(QStringList { applications }, StopSource().token())),
        QStringList { "Zeta" });
}

TEST_F(AppScannerTest, KeepsTheIdentityOfEachBundleItSaw)
{
    const QString path = bundle("Tools/Beta.app", info("org.example.beta", "Beta"));

    const InstalledAppsResult result = scanApplications();
    ASSERT_EQ(result.apps().size(), 1u);
    // Read from the disk independently of the scan. Device and inode together identify the folder
    // even if another one later takes its path.
    const std::optional<FileIdentity> expected = FileIdentity::of(path);
    ASSERT_TRUE(expected);
    ASSERT_TRUE(result.apps()[0].identity());
    EXPECT_EQ(result.apps()[0].identity()->inode, expected->inode);
    EXPECT_EQ(result.apps()[0].identity()->device, expected->device);
    // Only the file type is kept, without the permission bits that st_mode also carries, so it can
    // be compared with S_IFDIR directly.
    EXPECT_EQ(result.apps()[0].identity()->type, quint32(S_IFDIR));
}
