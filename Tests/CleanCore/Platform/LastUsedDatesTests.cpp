/*
 * Checks how a last-used date is derived for an application bundle on Linux: the access time of
 * its main executable counts only when it is later than the modification time. The tests build
 * throwaway bundles in a temporary directory, stamp chosen times on the executables and compare
 * the returned optional date. Files have to be written before they are stamped, because writing
 * sets fresh times. The bundle path locates the executable's folder, while its name comes from the
 * property map passed in.
 */
#include "Platform/LastUsedDates.h"

#include "Platform/PropertyList.h"
#include "PlistFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

using namespace CleanCore;
using TestSupport::PlistFormat;

namespace {

// Sets both times with nanosecond precision and returns false if the call fails.
// AT_SYMLINK_NOFOLLOW makes a symbolic link receive the times itself, leaving its target
// untouched.
bool setTimes(const QString &path, timespec accessed, timespec modified)
{
    const timespec times[2] = { accessed, modified };
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

constexpr time_t kModified = 1'700'000'000; // 2023-11-14 22:13:20 UTC

} // namespace

TEST(LinuxLastUsedDates, AccessTimeOfTheMainExecutableWhenLaterThanItsModification)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The comparison needs nanoseconds, but the result holds milliseconds. An access time 1 ns
    // after the modification still yields a date, whose value then equals kModified * 1000 ms;
    // 250'000'000 ns becomes 250 ms. Equal times give no date.
    const struct {
        const char *name;
        timespec accessed;
        std::optional<QDateTime> expected;
    } cases[] = {
        { "later", { kModified + 86400, 250'000'000 },
            QDateTime::fromMSecsSinceEpoch((kModified + 86400) * 1000LL + 250, Qt::UTC) },
        { "a nanosecond later", { kModified, 1 },
            QDateTime::fromMSecsSinceEpoch(kModified * 1000LL, Qt::UTC) },
        { "equal", { kModified, 0 }, std::nullopt },
        { "earlier", { kModified - 60, 0 }, std::nullopt },
    };
    const LinuxLastUsedDates dates;
    for (PlistFormat format : { PlistFormat::xml, PlistFormat::binary }) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " " + TestSupport::plistFormatName(format));
            // The format is part of the bundle name, so the four cases in two formats get eight
            // separate bundles. Spaces and Cyrillic letters also run through the path encoding.
            const QString bundle = TestSupport::makeBundle(dir.path(),
                QStringLiteral("%1 %2 Приложение.app")
                    .arg(QString::fromLatin1(c.name), TestSupport::plistFormatName(format)),
                { { QStringLiteral("CFBundleExecutable"), QStringLiteral("Программа") } }, format);
            ASSERT_FALSE(bundle.isEmpty());
            const QString executable = bundle + QStringLiteral("/Contents/MacOS/Программа");
            ASSERT_TRUE(TestSupport::writeFile(executable, "#!/bin/sh\n"));
            ASSERT_TRUE(setTimes(executable, c.accessed, { kModified, 0 }));
            const std::optional<QVariantMap> info = PropertyList::readInfoPlist(bundle);
            ASSERT_TRUE(info.has_value());
            const std::optional<QDateTime> date = dates.lastUsedDate(bundle, *info);
            EXPECT_EQ(date, c.expected);
            if (date) {
                // QDateTime equality compares instants, so a local-time result could pass the
                // check above; the time spec needs its own check.
                EXPECT_EQ(date->timeSpec(), Qt::UTC);
            }
        }
    }
}

TEST(LinuxLastUsedDates, NoDateWithoutAUsableMainExecutable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Every executable that exists below is "used" by its times, so only the reason named can
    // explain a missing date.
    const QString outside = dir.filePath(QStringLiteral("outside"));
    ASSERT_TRUE(TestSupport::writeFile(outside, "x"));
    ASSERT_TRUE(setTimes(outside, { kModified + 100, 0 }, { kModified, 0 }));

    // In the path case, three steps up from Contents/MacOS lead out of the bundle to the stamped
    // file "outside", so following the path would produce a date. Cases marked "file" also create
    // a stamped Tool that must not serve as a fallback.
    const struct {
        const char *name;
        std::optional<QVariant> executableName; // absent: no CFBundleExecutable
        const char *createAs; // "file", "folder", "link" or nullptr
    } cases[] = {
        { "missing executable", QStringLiteral("Tool"), nullptr },
        { "no CFBundleExecutable", std::nullopt, "file" },
        { "not text", QVariant(qint64(3)), "file" },
        { "empty name", QString(), "file" },
        { "path, not a name", QStringLiteral("../../../outside"), "file" },
        { "dot-dot", QStringLiteral(".."), "file" },
        { "folder", QStringLiteral("Tool"), "folder" },
        { "symbolic link", QStringLiteral("Tool"), "link" },
    };
    const LinuxLastUsedDates dates;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString bundle = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".app"));
        QVariantMap info;
        // A nullopt leaves the key out entirely, whereas the empty QString is inserted as a value,
        // which keeps those two cases distinct.
        if (c.executableName)
            info.insert(QStringLiteral("CFBundleExecutable"), *c.executableName);
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/Tool");
        ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS")));
        const QByteArray kind = c.createAs ? QByteArray(c.createAs) : QByteArray();
        if (kind == "file") {
            ASSERT_TRUE(TestSupport::writeFile(executable, "x"));
        } else if (kind == "folder") {
            ASSERT_TRUE(QDir().mkpath(executable));
        } else if (kind == "link") {
            ASSERT_TRUE(QFile::link(outside, executable));
        }
        if (!kind.isEmpty()) {
            // For the link this stamps the link itself; its target was stamped earlier, so both
            // look used whichever one is examined.
            ASSERT_TRUE(setTimes(executable, { kModified + 100, 0 }, { kModified, 0 }));
        }
        EXPECT_FALSE(dates.lastUsedDate(bundle, info).has_value());
    }
    // This bundle is never created, so even a valid executable name must give no date.
    EXPECT_FALSE(dates
                     .lastUsedDate(dir.filePath(QStringLiteral("Nowhere.app")),
                         { { QStringLiteral("CFBundleExecutable"), QStringLiteral("Tool") } })
                     .has_value());
}

// The scan reads each Info.plist once and hands it on: the file on disk is not read again.
TEST(LinuxLastUsedDates, TakesTheExecutableFromTheGivenInfoPlist)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString bundle = TestSupport::makeBundle(dir.path(), QStringLiteral("Editor.app"),
        { { QStringLiteral("CFBundleExecutable"), QStringLiteral("OnDisk") } });
    ASSERT_FALSE(bundle.isEmpty());
    for (const char *name : { "OnDisk", "Given" }) {
        const QString executable = bundle + QStringLiteral("/Contents/MacOS/") + QLatin1String(name);
        ASSERT_TRUE(TestSupport::writeFile(executable, "x"));
        // Different offsets reveal which file was consulted: 200 seconds for Given, 100 for
        // OnDisk.
        ASSERT_TRUE(setTimes(executable, { kModified + (name[0] == 'G' ? 200 : 100), 0 }, { kModified, 0 }));
    }
    const LinuxLastUsedDates dates;
    EXPECT_EQ(
        dates.lastUsedDate(bundle, { { QStringLiteral("CFBundleExecutable"), QStringLiteral("Given") } }),
        QDateTime::fromMSecsSinceEpoch((kModified + 200) * 1000LL, Qt::UTC));
    // An empty map gives no date, although the plist on disk names OnDisk and that file looks
    // used.
    EXPECT_FALSE(dates.lastUsedDate(bundle, {}).has_value());
}
