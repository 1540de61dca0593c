// The item moved is the item checked: the file manager's hook changes the disk after every check and
// just before the move, as another program could.

#include "CleanupTestHome.h"

#include "Hashing.h"

#include "TableCases.h"

#include <gtest/gtest.h>

#include <QDir>

#include <functional>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

const QString kCopyChanged = QStringLiteral("Пропущено: содержимое файла изменилось после сканирования.");
const QString kItemChanged = QStringLiteral("Пропущено: объект изменился после проверки.");

// How the folder of the checked item is changed between the check and the move.
enum class Swap {
    folderByLink, // the folder becomes a link to a folder outside, holding an item of the same name
    folderByFolder, // the folder is renamed away and a new real folder with such an item takes its place
    itemByItem, // the item itself is renamed away and another takes its name
};

struct SwapCase {
    const char *name;
    Swap swap;
};

void PrintTo(const SwapCase &c, std::ostream *os)
{
    *os << c.name;
}

class CheckedItem : public ::testing::TestWithParam<SwapCase> {
protected:
    CleanupTestHome fixture;
    std::unique_ptr<CleanupService> service = fixture.service();
    QString outside = fixture.home() + QStringLiteral("/Outside");

    // Changes `folder` (which holds `name`) once, when the move of `moving` is asked for. What now
    // answers at the item's path is a file with `bait` as its content.
    void swapBeforeMove(
        const QString &moving, const QString &folder, const QString &name, const QByteArray &bait)
    {
        fixture.files->setBeforeTrash(onceFor(moving, [=, this] {
            switch (GetParam().swap) {
            case Swap::folderByLink:
                ASSERT_TRUE(writeFileAt(outside + QLatin1Char('/') + name, bait));
                ASSERT_TRUE(renamePath(folder, folder + QStringLiteral(".real")));
                ASSERT_TRUE(QFile::link(outside, folder));
                break;
            case Swap::folderByFolder:
                ASSERT_TRUE(renamePath(folder, folder + QStringLiteral(".real")));
                ASSERT_TRUE(writeFileAt(folder + QLatin1Char('/') + name, bait));
                break;
            case Swap::itemByItem:
                ASSERT_TRUE(
                    renamePath(folder + QLatin1Char('/') + name, folder + QStringLiteral("/moved-away")));
                ASSERT_TRUE(writeFileAt(folder + QLatin1Char('/') + name, bait));
                break;
            }
        }));
    }

    void expectNothingMoved(const QString &baitPath)
    {
        EXPECT_EQ(readFileAt(baitPath), QByteArray("bait"));
        EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
        EXPECT_TRUE(sortedNamesIn(fixture.trashInfo()).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(fixture.journalFile()));
    }

    // Where the bait lies after the swap.
    QString baitPath(const QString &folder, const QString &name) const
    {
        return (GetParam().swap == Swap::folderByLink ? outside : folder) + QLatin1Char('/') + name;
    }
};

} // namespace

TEST_P(CheckedItem, ADuplicateCopyMovesOnlyAsTheFileThatWasHashed)
{
    const QString root = fixture.home() + QStringLiteral("/Photos");
    const QString folder = root + QStringLiteral("/sub");
    const QByteArray content(4000, 'p');
    const QString keep = root + QStringLiteral("/keep.jpg");
    const QString copy = folder + QStringLiteral("/copy.jpg");
    ASSERT_TRUE(writeFileAt(keep, content) && writeFileAt(copy, content));
    ASSERT_TRUE(QDir().mkpath(outside));
    const QString hash = FileHashing::sha256Hex(keep);
    swapBeforeMove(copy, folder, QStringLiteral("copy.jpg"), "bait");

    const TrashReport report
        = service->trashDuplicates({ DuplicateCleanupGroup(keep, { copy }, hash, content.size()) }, { root });
    EXPECT_TRUE(report.moved().empty());
    EXPECT_EQ(failuresOf(report), (Failures { { copy, kCopyChanged } }));
    expectNothingMoved(baitPath(folder, QStringLiteral("copy.jpg")));
    EXPECT_EQ(readFileAt(keep), content);
}

TEST_P(CheckedItem, ALeftoverMovesOnlyAsTheItemThatWasChecked)
{
    const QString folder = fixture.libraryFolder(ResidueKind::caches);
    const QString item = folder + QStringLiteral("/org.example.cache");
    ASSERT_TRUE(writeFileAt(item + QStringLiteral("/data"), "cache"));
    ASSERT_TRUE(QDir().mkpath(outside));
    swapBeforeMove(item, folder, QStringLiteral("org.example.cache"), "bait");

    const TrashReport report
        = service->trashResidues({ CleanupTestHome::residue(item, ResidueKind::caches) });
    EXPECT_TRUE(report.moved().empty());
    EXPECT_EQ(failuresOf(report), (Failures { { item, kItemChanged } }));
    expectNothingMoved(baitPath(folder, QStringLiteral("org.example.cache")));
}

TEST_P(CheckedItem, AnApplicationMovesOnlyAsTheBundleThatWasChecked)
{
    const QString folder = fixture.applications() + QStringLiteral("/Tools");
    const QString bundle
        = fixture.makeApp(folder, QStringLiteral("Editor.app"), QStringLiteral("org.example.editor"));
    ASSERT_TRUE(QDir().mkpath(outside));
    swapBeforeMove(bundle, folder, QStringLiteral("Editor.app"), "bait");

    const TrashReport report
        = service->trashApplications({ CleanupTestHome::app(bundle, QStringLiteral("org.example.editor")) });
    EXPECT_TRUE(report.moved().empty());
    EXPECT_EQ(failuresOf(report), (Failures { { bundle, kItemChanged } }));
    expectNothingMoved(baitPath(folder, QStringLiteral("Editor.app")));
}

INSTANTIATE_TEST_SUITE_P(CleanupService, CheckedItem,
    ::testing::Values(SwapCase { "folderByLink", Swap::folderByLink },
        SwapCase { "folderByFolder", Swap::folderByFolder }, SwapCase { "itemByItem", Swap::itemByItem }),
    CaseName());

TEST(CleanupServiceCheckedItem, ACopyWhoseFolderBecomesALinkDuringItsCheckIsNotHashedThroughIt)
{
    // In the middle of the copy's check its folder turns into a link to the kept copy's folder, inside the
    // chosen folder too: the copy is read where it was, never through the link, so the kept copy stays.
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString root = fixture.home() + QStringLiteral("/Photos");
    const QString keep = root + QStringLiteral("/kept/copy.jpg");
    const QString folder = root + QStringLiteral("/sub");
    const QString copy = folder + QStringLiteral("/copy.jpg");
    const QByteArray content(4000, 'k');
    ASSERT_TRUE(writeFileAt(keep, content) && writeFileAt(copy, content));
    const QString hash = FileHashing::sha256Hex(keep);
    fixture.files->setOnExistenceTest(onceFor(copy, [=] {
        ASSERT_TRUE(renamePath(folder, folder + QStringLiteral(".real")));
        ASSERT_TRUE(QFile::link(root + QStringLiteral("/kept"), folder));
    }));

    const TrashReport report
        = service->trashDuplicates({ DuplicateCleanupGroup(keep, { copy }, hash, content.size()) }, { root });
    EXPECT_TRUE(report.moved().empty());
    EXPECT_EQ(failuresOf(report), (Failures { { copy, kCopyChanged } }));
    EXPECT_EQ(readFileAt(keep), content);
    EXPECT_EQ(readFileAt(folder + QStringLiteral(".real/copy.jpg")), content);
    EXPECT_TRUE(fixture.files->trashRequests().isEmpty());
    EXPECT_TRUE(sortedNamesIn(fixture.trashFiles()).isEmpty());
}

TEST(CleanupServiceCheckedItem, AnItemReachedThroughALinkedFolderStillMoves)
{
    // A link that was there at the check is no change: the move goes by the folder it leads to.
    CleanupTestHome fixture;
    const std::unique_ptr<CleanupService> service = fixture.service();
    const QString real = fixture.home() + QStringLiteral("/Real");
    const QString linked = fixture.home() + QStringLiteral("/Linked");
    const QByteArray content(4000, 'l');
    ASSERT_TRUE(writeFileAt(real + QStringLiteral("/keep.bin"), content));
    ASSERT_TRUE(writeFileAt(real + QStringLiteral("/copy.bin"), content));
    ASSERT_TRUE(QFile::link(real, linked));
    const QString hash = FileHashing::sha256Hex(real + QStringLiteral("/keep.bin"));

    const TrashReport report
        = service->trashDuplicates({ DuplicateCleanupGroup(linked + QStringLiteral("/keep.bin"),
                                       { linked + QStringLiteral("/copy.bin") }, hash, content.size()) },
            { linked });
    EXPECT_TRUE(report.failures().empty());
    ASSERT_EQ(report.moved().size(), 1u);
    EXPECT_EQ(report.moved()[0].originalPath(), linked + QStringLiteral("/copy.bin"));
    EXPECT_FALSE(QFileInfo::exists(real + QStringLiteral("/copy.bin")));
    EXPECT_EQ(fixture.files->trashRequests(), QStringList { real + QStringLiteral("/copy.bin") });
    EXPECT_TRUE(readFileAt(fixture.trashInfo() + QStringLiteral("/copy.bin.trashinfo"))
                    .contains("\nPath=" + QFile::encodeName(real).toPercentEncoding("/") + "/copy.bin\n"));
}
