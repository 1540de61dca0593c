// Cleanup on a second file system: small tmpfs mounts (tests run as root; skipped where mounting is
// not allowed).

#include "CleanupTestHome.h"
#include "Hashing.h"
#include "MountedTmpfs.h"
#include "Platform/ErrorText.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

struct stat statOf(const QString &path)
{
    struct stat status { };
    EXPECT_EQ(::lstat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// Writes until the file system has no room left; returns whether it really ran full.
bool fillUp(const QString &path)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    const QByteArray block(64 * 1024, 'f');
    bool full = false;
    for (qsizetype size = block.size(); size > 0 && !full;) {
        const ssize_t written = ::write(fd, block.constData(), size_t(size));
        if (written < 0) {
            if (errno != ENOSPC)
                break;
            if (size == 1)
                full = true;
            size /= 2;
        }
    }
    ::close(fd);
    return full;
}

} // namespace

TEST(CleanupMountTest, AnItemOnAnotherFileSystemGoesToThatFileSystemsTrashUncopied)
{
    CleanupTestHome fixture;
    MountedTmpfs volume;
    if (!volume.isMounted())
        GTEST_SKIP() << volume.skipReason().toStdString();

    const QString volumeApps = volume.path() + QStringLiteral("/Applications");
    const QString bundle
        = fixture.makeApp(volumeApps, QStringLiteral("Том.app"), QStringLiteral("org.example.volume"));
    const QString keep = volume.path() + QStringLiteral("/photos/keep.jpg");
    const QString copy = volume.path() + QStringLiteral("/photos/copy.jpg");
    const QByteArray content(30000, 'p');
    ASSERT_TRUE(writeFileAt(keep, content));
    ASSERT_TRUE(writeFileAt(copy, content));
    const struct stat bundleBefore = statOf(bundle);
    const struct stat copyBefore = statOf(copy);
    ASSERT_NE(bundleBefore.st_dev, statOf(fixture.home()).st_dev);

    auto service = fixture.service(QStringList { volumeApps });
    const TrashReport apps
        = service->trashApplications({ CleanupTestHome::app(bundle, QStringLiteral("org.example.volume")) });
    const TrashReport copies = service->trashDuplicates(
        { DuplicateCleanupGroup(keep, { copy }, FileHashing::sha256Hex(keep), content.size()) },
        { volume.path() + QStringLiteral("/photos") });
    ASSERT_EQ(apps.moved().size(), 1u);
    ASSERT_EQ(copies.moved().size(), 1u);

    const QString volumeTrash = volume.path() + QStringLiteral("/.Trash-%1").arg(::getuid());
    EXPECT_EQ(apps.moved()[0].trashedPath(), volumeTrash + QStringLiteral("/files/Том.app"));
    EXPECT_EQ(copies.moved()[0].trashedPath(), volumeTrash + QStringLiteral("/files/copy.jpg"));
    // Renamed within the volume: the same inodes, nothing copied to the home Trash.
    const struct stat bundleAfter = statOf(volumeTrash + QStringLiteral("/files/Том.app"));
    const struct stat copyAfter = statOf(volumeTrash + QStringLiteral("/files/copy.jpg"));
    EXPECT_EQ(bundleAfter.st_dev, bundleBefore.st_dev);
    EXPECT_EQ(bundleAfter.st_ino, bundleBefore.st_ino);
    EXPECT_EQ(copyAfter.st_ino, copyBefore.st_ino);
    EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
    EXPECT_EQ(sortedNamesIn(volumeTrash + QStringLiteral("/info")),
        (QStringList { QStringLiteral("copy.jpg.trashinfo"), QStringLiteral("Том.app.trashinfo") }));
    // A volume's Trash records paths relative to its top folder.
    EXPECT_TRUE(readFileAt(volumeTrash + QStringLiteral("/info/copy.jpg.trashinfo"))
                    .contains("\nPath=photos/copy.jpg\n"));

    for (const JournalEntry &entry : fixture.journal()->load()) {
        const UndoReport undo = service->undo(entry.id());
        EXPECT_TRUE(undo.failures().empty());
        EXPECT_EQ(undo.restored().size(), 1);
    }
    EXPECT_EQ(statOf(bundle).st_ino, bundleBefore.st_ino);
    EXPECT_EQ(readFileAt(copy), content);
    EXPECT_TRUE(sortedNamesIn(volumeTrash + QStringLiteral("/files")).isEmpty());
    EXPECT_TRUE(sortedNamesIn(volumeTrash + QStringLiteral("/info")).isEmpty());
}

TEST(CleanupMountTest, AJournalWriteWithoutSpaceKeepsThePreviousJournalAndTheMovesAreStillReported)
{
    CleanupTestHome fixture;
    MountedTmpfs volume;
    if (!volume.isMounted())
        GTEST_SKIP() << volume.skipReason().toStdString();

    auto journal = std::make_shared<JournalStore>(volume.path() + QStringLiteral("/Tavio/journal.json"));
    auto service = fixture.service(std::nullopt, nullptr, journal);
    const QString caches = fixture.libraryFolder(ResidueKind::caches);
    const auto trashCaches = [&](const QStringList &names) {
        std::vector<ResidueItem> items;
        for (const QString &name : names) {
            EXPECT_TRUE(writeFileAt(caches + QLatin1Char('/') + name, "cache"));
            items.push_back(CleanupTestHome::residue(caches + QLatin1Char('/') + name, ResidueKind::caches));
        }
        return service->trashResidues(items);
    };

    ASSERT_EQ(trashCaches({ QStringLiteral("org.example.first") }).moved().size(), 1u);
    const QByteArray before = readFileAt(journal->fileURL());
    ASSERT_TRUE(before.contains("org.example.first"));

    ASSERT_TRUE(fillUp(volume.path() + QStringLiteral("/filler")));
    const TrashReport report
        = trashCaches({ QStringLiteral("org.example.second"), QStringLiteral("org.example.third") });
    EXPECT_EQ(report.moved().size(), 2u);
    EXPECT_TRUE(report.failures().empty());
    // The report says why this batch is not in the journal.
    EXPECT_EQ(report.journalError(), std::optional<QString>(ErrorText::description(ENOSPC)));
    EXPECT_TRUE(QFileInfo::exists(fixture.trashFiles() + QStringLiteral("/org.example.third")));
    EXPECT_EQ(readFileAt(journal->fileURL()), before);
    // No temporary file is left beside the journal and its writers' lock file.
    EXPECT_EQ(sortedNamesIn(volume.path() + QStringLiteral("/Tavio")),
        (QStringList { QStringLiteral("journal.json"), QStringLiteral("journal.json.lock") }));

    // The store itself reports the cause.
    try {
        journal->append(JournalEntry(
            QUuid::createUuid(), fixedClockTime(), CleanupKind::residue, QStringLiteral("t"), {}));
        ADD_FAILURE() << "expected the write to fail";
    } catch (const JournalError &error) {
        EXPECT_EQ(error.errorCode(), ENOSPC);
    }
    EXPECT_EQ(readFileAt(journal->fileURL()), before);
}
