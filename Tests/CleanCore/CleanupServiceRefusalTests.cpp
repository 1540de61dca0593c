#include "CleanupTestHome.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <functional>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

const QString kMoved = QStringLiteral("<moved>");
const QString kApple = QStringLiteral("Приложения Apple защищены.");
const QString kOutside = QStringLiteral("Пропущено: приложение находится вне папок «Программы».");
const QString kRunning = QStringLiteral("Приложение запущено. Завершите его и повторите очистку.");

// What became of one item: kMoved, or the text of its one failure.
QString outcome(const TrashReport &report)
{
    if (report.moved().size() == 1 && report.failures().empty())
        return kMoved;
    if (report.moved().empty() && report.failures().size() == 1)
        return report.failures()[0].message();
    return QStringLiteral("<%1 moved, %2 failed>").arg(report.moved().size()).arg(report.failures().size());
}

class CleanupRefusalTest : public ::testing::Test {
protected:
    CleanupTestHome fixture;
};

} // namespace

TEST_F(CleanupRefusalTest, ApplicationChecksInTheirOrder)
{
    struct Case {
        const char *name;
        // Builds the item on disk and returns the path and identifier to hand over.
        std::function<std::pair<QString, QString>(CleanupTestHome &)> make;
        QString expected;
        std::vector<RunningApplication> running = {};
    };
    const QString apps = fixture.applications();
    const auto bundleWith = [](const QString &folder, const QString &name, const QString &recorded,
                                const QString &current) {
        return [=](CleanupTestHome &f) { return std::make_pair(f.makeApp(folder, name, current), recorded); };
    };
    const Case cases[] = {
        { "plain application", bundleWith(apps, "Plain.app", "org.example.plain", "org.example.plain"),
            kMoved },
        { "upper-case extension", bundleWith(apps, "Upper.APP", "org.example.upper", "org.example.upper"),
            kMoved },
        { "in a sub-folder",
            bundleWith(apps + "/Tools/Deeper", "Deep.app", "org.example.deep", "org.example.deep"), kMoved },
        { "not a bundle",
            [&](CleanupTestHome &f) {
                writeFileAt(apps + "/Tool/file", "x");
                return std::make_pair(apps + "/Tool", QStringLiteral("org.example.tool"));
            },
            QStringLiteral("Пропущено: это не пакет приложения.") },
        { "hidden name without extension",
            [&](CleanupTestHome &f) {
                return std::make_pair(
                    f.makeApp(apps, ".app", "org.example.dot"), QStringLiteral("org.example.dot"));
            },
            QStringLiteral("Пропущено: это не пакет приложения.") },
        { "missing",
            [&](CleanupTestHome &) {
                return std::make_pair(apps + "/Gone.app", QStringLiteral("org.example.gone"));
            },
            QStringLiteral("Приложение уже отсутствует.") },
        { "broken link",
            [&](CleanupTestHome &f) {
                QFile::link(f.home() + "/nowhere.app", apps + "/Broken.app");
                return std::make_pair(apps + "/Broken.app", QStringLiteral("org.example.broken"));
            },
            QStringLiteral("Приложение уже отсутствует.") },
        { "link to a bundle",
            [&](CleanupTestHome &f) {
                const QString real = f.makeApp(f.home() + "/Elsewhere", "Real.app", "org.example.real");
                QFile::link(real, apps + "/Linked.app");
                return std::make_pair(apps + "/Linked.app", QStringLiteral("org.example.real"));
            },
            QStringLiteral("Пропущено: символическая ссылка вместо приложения.") },
        { "outside the application folders",
            bundleWith(fixture.home() + "/Downloads", "Out.app", "org.example.out", "org.example.out"),
            kOutside },
        { "outside, with an Apple identifier",
            bundleWith(fixture.home() + "/Downloads", "Notes.app", "com.apple.Notes", "com.apple.Notes"),
            kOutside },
        { "recorded Apple identifier in any case",
            bundleWith(apps, "Notes.app", "COM.Apple.Notes", "org.example.notes"), kApple },
        { "recorded Apple identifier, no Info.plist",
            [&](CleanupTestHome &) {
                QDir().mkpath(apps + "/Bare.app/Contents");
                return std::make_pair(apps + "/Bare.app", QStringLiteral("com.apple.bare"));
            },
            kApple },
        { "recorded com.apple alone is not enough",
            bundleWith(apps, "Odd.app", "com.apple", "org.example.odd"), kMoved },
        { "recorded com.apple with an Apple Info.plist",
            bundleWith(apps, "Odd2.app", "com.apple", "com.apple.odd"), kApple },
        { "current Info.plist names Apple",
            bundleWith(apps, "Swapped.app", "org.example.swapped", "com.apple.Safari"), kApple },
        { "current Info.plist is exactly COM.APPLE",
            bundleWith(apps, "Exact.app", "org.example.exact", "COM.APPLE"), kApple },
        { "com.applesauce is not Apple",
            bundleWith(apps, "Sauce.app", "com.applesauce.x", "com.applesauce.x"), kMoved },
        { "a damaged Info.plist refuses nothing",
            [&](CleanupTestHome &f) {
                const QString bundle = f.makeApp(apps, "Damaged.app", "org.example.damaged");
                writeFileAt(bundle + "/Contents/Info.plist", "<?xml broken");
                return std::make_pair(bundle, QStringLiteral("org.example.damaged"));
            },
            kMoved },
        { "a non-dictionary Info.plist refuses nothing",
            [&](CleanupTestHome &f) {
                const QString bundle = f.makeApp(apps, "Array.app", "org.example.array");
                TestSupport::writePlist(
                    bundle + "/Contents/Info.plist", QVariantList { QStringLiteral("com.apple.x") });
                return std::make_pair(bundle, QStringLiteral("org.example.array"));
            },
            kMoved },
        { "running, by identifier in another case",
            bundleWith(apps, "Busy.app", "org.example.busy", "org.example.busy"), kRunning,
            { { std::nullopt, QStringLiteral("ORG.example.BUSY") } } },
        { "running, by bundle path through a link",
            [&](CleanupTestHome &f) {
                return std::make_pair(
                    f.makeApp(apps, "Busy2.app", "org.example.busy2"), QStringLiteral("org.example.busy2"));
            },
            kRunning,
            { { QStringLiteral("%1/../AppsAlias/Busy2.app").arg(fixture.applications()), std::nullopt } } },
        { "other applications running", bundleWith(apps, "Idle.app", "org.example.idle", "org.example.idle"),
            kMoved,
            { { QStringLiteral("%1/Other.app").arg(fixture.applications()),
                  QStringLiteral("org.example.other") },
                { std::nullopt, std::nullopt } } },
    };
    ASSERT_TRUE(QFile::link(fixture.applications(), fixture.home() + QStringLiteral("/AppsAlias")));

    auto service = fixture.service();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto [path, identifier] = c.make(fixture);
        fixture.running->setApplications(c.running);
        const bool existed = existsNoFollow(path);
        const TrashReport report = service->trashApplications({ CleanupTestHome::app(path, identifier) });
        EXPECT_EQ(outcome(report).toStdString(), c.expected.toStdString());
        EXPECT_EQ(existsNoFollow(path), existed && c.expected != kMoved);
        if (!report.failures().empty()) {
            EXPECT_EQ(report.failures()[0].path(), path);
        }
    }
}

TEST_F(CleanupRefusalTest, ApplicationFoldersThemselvesAndSystemApplicationsAreRefused)
{
    // A folder that is itself an application folder (even one named like a bundle) is never removed.
    const QString rootBundle
        = fixture.makeApp(fixture.home(), QStringLiteral("Root.app"), QStringLiteral("org.example.root"));
    // "/System" cannot be made here; the file manager says the bundle exists, and nothing may move it.
    const QString system = QStringLiteral("/System/Applications/Tool.app");
    fixture.files->setExists(system, true, true);
    fixture.files->failTrash(system, EIO);

    auto service = fixture.service(
        QStringList { fixture.applications(), rootBundle, QStringLiteral("/System/Applications") });
    EXPECT_EQ(outcome(service->trashApplications(
                  { CleanupTestHome::app(rootBundle, QStringLiteral("org.example.root")) })),
        kOutside);
    EXPECT_EQ(outcome(service->trashApplications(
                  { CleanupTestHome::app(system, QStringLiteral("org.example.tool")) })),
        QStringLiteral("Системные приложения защищены."));
    EXPECT_TRUE(fixture.files->trashRequests().isEmpty());
}

TEST_F(CleanupRefusalTest, LeftoverChecksInTheirOrder)
{
    struct Case {
        const char *name;
        ResidueKind kind;
        QString path; // relative to the home folder
        std::function<void(const QString &path)> make;
        QString expected;
    };
    const QString home = fixture.home();
    const auto file = [](const QString &path) { writeFileAt(path, "data"); };
    const auto folder
        = [](const QString &path) { writeFileAt(path + QStringLiteral("/inner/file"), "data"); };
    const QString outside = QStringLiteral("Пропущено: объект находится вне разрешённой папки этого типа.");
    const QString apple = QStringLiteral("Системные данные Apple защищены.");
    const Case cases[] = {
        { "cache folder", ResidueKind::caches, "Library/Caches/org.example.a", folder, kMoved },
        { "preferences file", ResidueKind::preferences, "Library/Preferences/org.example.a.plist", file,
            kMoved },
        { "cookies", ResidueKind::cookies, "Library/Cookies/org.example.a.binarycookies", file, kMoved },
        { "container", ResidueKind::containers, "Library/Containers/org.example.a", folder, kMoved },
        { "application scripts", ResidueKind::applicationScripts, "Library/Application Scripts/org.example.a",
            folder, kMoved },
        { "http storage", ResidueKind::httpStorages, "Library/HTTPStorages/org.example.a", folder, kMoved },
        { "webkit", ResidueKind::webKit, "Library/WebKit/org.example.a", folder, kMoved },
        { "logs", ResidueKind::logs, "Library/Logs/org.example.a", folder, kMoved },
        { "link", ResidueKind::caches, "Library/Caches/org.example.link",
            [&](const QString &path) {
                folder(home + "/Elsewhere/target");
                QFile::link(home + "/Elsewhere/target", path);
            },
            QStringLiteral("Пропущено: символическая ссылка.") },
        { "broken link", ResidueKind::caches, "Library/Caches/org.example.broken",
            [&](const QString &path) { QFile::link(home + "/nowhere", path); },
            QStringLiteral("Пропущено: символическая ссылка.") },
        { "missing", ResidueKind::caches, "Library/Caches/org.example.gone", [](const QString &) {},
            QStringLiteral("Объект уже отсутствует.") },
        { "one level too deep", ResidueKind::caches, "Library/Caches/org.example.b/org.example.c", folder,
            outside },
        { "folder of another kind", ResidueKind::caches, "Library/Logs/org.example.d", folder, outside },
        { "outside the library", ResidueKind::preferences, "Documents/org.example.e.plist", file, outside },
        { "the kind's folder itself", ResidueKind::logs, "Library/Logs", folder, outside },
        { "Apple preferences", ResidueKind::preferences, "Library/Preferences/com.apple.Safari.plist", file,
            apple },
        { "Apple name in mixed case", ResidueKind::caches, "Library/Caches/COM.Apple.Music", folder, apple },
        { "exactly com.apple", ResidueKind::applicationSupport, "Library/Application Support/com.apple",
            folder, apple },
        { "com.applesauce", ResidueKind::caches, "Library/Caches/com.applesauce", folder, kMoved },
        { "Apple, but in the wrong folder", ResidueKind::caches, "Library/Caches/x/com.apple.y", folder,
            outside },
    };
    auto service = fixture.service();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = home + QLatin1Char('/') + c.path;
        c.make(path);
        const bool existed = existsNoFollow(path);
        const TrashReport report = service->trashResidues({ CleanupTestHome::residue(path, c.kind) });
        EXPECT_EQ(outcome(report).toStdString(), c.expected.toStdString());
        EXPECT_EQ(existsNoFollow(path), existed && c.expected != kMoved);
    }
}

TEST_F(CleanupRefusalTest, ALeftoverFolderReachedThroughALinkedLibraryIsJudgedWhereItLies)
{
    // ~/Library/Caches is itself a link to a folder elsewhere: its direct children are still leftovers.
    const QString real = fixture.home() + QStringLiteral("/RealCaches");
    QDir().mkpath(real);
    QDir().mkpath(fixture.home() + QStringLiteral("/Library"));
    ASSERT_TRUE(QFile::link(real, fixture.libraryFolder(ResidueKind::caches)));
    const QString item = fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.z");
    ASSERT_TRUE(writeFileAt(item, "z"));
    auto service = fixture.service();
    EXPECT_EQ(
        outcome(service->trashResidues({ CleanupTestHome::residue(item, ResidueKind::caches) })), kMoved);
    EXPECT_FALSE(existsNoFollow(real + QStringLiteral("/org.example.z")));
}

TEST_F(CleanupRefusalTest, AReallyRunningApplicationIsRefusedUntilItEnds)
{
    const QString bundle = fixture.makeApp(
        fixture.applications(), QStringLiteral("Sleeper.app"), QStringLiteral("org.example.sleeper"));
    const QString executable = bundle + QStringLiteral("/Contents/MacOS/main");
    ASSERT_TRUE(QFile::remove(executable));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), executable));
    ASSERT_TRUE(QFile::setPermissions(executable, QFile::permissions(executable) | QFile::ExeOwner));

    QProcess process;
    process.start(executable, { QStringLiteral("600") });
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();

    // The real list of running applications, read from /proc.
    CleanupService service(fixture.files, fixture.home(), fixture.journal(),
        QStringList { fixture.applications() }, [] { return fixedClockTime(); });
    // Recorded under another identifier (unique, so no other process on the machine matches it): found
    // by its path.
    const InstalledApp app = CleanupTestHome::app(
        bundle, QStringLiteral("org.example.recorded-") + QUuid::createUuid().toString(QUuid::Id128));
    EXPECT_EQ(outcome(service.trashApplications({ app })), kRunning);
    EXPECT_TRUE(existsNoFollow(bundle));

    process.kill();
    ASSERT_TRUE(process.waitForFinished());
    EXPECT_EQ(outcome(service.trashApplications({ app })), kMoved);
    EXPECT_FALSE(existsNoFollow(bundle));
}
