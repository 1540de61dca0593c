#include "CleanupTestHome.h"
#include "InterruptingFileManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

// A batch or an undo stopped by SIGKILL in the middle, as a crash or `kill -9` would stop it: the
// work runs in a child process whose file manager kills it just before a given move.
class CleanupCutOffTest : public ::testing::Test {
protected:
    CleanupTestHome fixture;

    QStringList makeCaches(int count)
    {
        QStringList paths;
        for (int i = 0; i < count; ++i) {
            paths.append(
                fixture.libraryFolder(ResidueKind::caches) + QStringLiteral("/org.example.%1").arg(i));
            EXPECT_TRUE(writeFileAt(paths.last(), "cache"));
        }
        return paths;
    }

    static std::vector<ResidueItem> residues(const QStringList &paths)
    {
        std::vector<ResidueItem> items;
        for (const QString &path : paths)
            items.push_back(CleanupTestHome::residue(path, ResidueKind::caches));
        return items;
    }

    // Runs the work in a child whose moves into the Trash (or back out of it) stop it for good just
    // before move number killAt (from 1); returns once the child is gone.
    void runKilled(int killAt, bool killOnUndo, std::chrono::milliseconds interval,
        const std::function<void(CleanupService &)> &work)
    {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int moves = 0;
            const auto countAndKill = [&] {
                if (++moves == killAt)
                    ::kill(::getpid(), SIGKILL);
            };
            auto files = std::make_shared<InterruptingFileManager>(fixture.files,
                killOnUndo ? std::function<void()>(countAndKill) : nullptr,
                killOnUndo ? nullptr : std::function<void()>(countAndKill));
            std::unique_ptr<CleanupService> service = fixture.service(std::nullopt, files);
            service->setJournalInterval(interval);
            work(*service);
            ::_exit(0); // not killed: the test below sees too many moves
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    }
};

} // namespace

TEST_F(CleanupCutOffTest, ABatchKilledMidwayKeepsTheRecordOfWhatItMovedAndItsUndo)
{
    // Without a pause the first move is written at once; with every change written, all of them.
    struct Case {
        const char *name;
        std::chrono::milliseconds interval;
        size_t fewestRecorded;
    };
    const Case cases[] = {
        { "every change written", std::chrono::milliseconds(0), 3 },
        { "the usual second between writes", std::chrono::milliseconds(1000), 1 },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(QFile::encodeName(fixture.journalFile()).constData());
        const QStringList paths = makeCaches(6);
        runKilled(
            4, false, c.interval, [&](CleanupService &service) { service.trashResidues(residues(paths)); });

        const std::vector<JournalEntry> entries = fixture.journal()->load();
        ASSERT_EQ(entries.size(), 1u);
        const JournalEntry &entry = entries[0];
        EXPECT_EQ(entry.title(), QStringLiteral("Очистка остатков"));
        EXPECT_GE(entry.items().size(), c.fewestRecorded);
        EXPECT_LE(entry.items().size(), 3u);
        for (size_t i = 0; i < entry.items().size(); ++i)
            EXPECT_EQ(entry.items()[i].originalPath(), paths[qsizetype(i)]);

        // What the journal holds can be put back from it; what the kill spared never moved.
        const UndoReport undone = fixture.service()->undo(entry.id());
        EXPECT_TRUE(undone.failures().empty());
        EXPECT_EQ(undone.restored().size(), qsizetype(entry.items().size()));
        for (qsizetype i = 0; i < 3; ++i)
            EXPECT_EQ(QFileInfo::exists(paths[i]), size_t(i) < entry.items().size()) << i;
        for (qsizetype i = 3; i < paths.size(); ++i)
            EXPECT_TRUE(QFileInfo::exists(paths[i])) << i;
        for (const QString &path : paths)
            QFile::remove(path);
    }
}

TEST_F(CleanupCutOffTest, AnUndoKilledMidwayHasStampedWhatItPutBackAndCanBeFinished)
{
    const QStringList paths = makeCaches(4);
    ASSERT_EQ(fixture.service()->trashResidues(residues(paths)).moved().size(), 4u);
    const QUuid id = fixture.journal()->load().at(0).id();

    runKilled(3, true, std::chrono::milliseconds(0), [&](CleanupService &service) { service.undo(id); });

    const JournalEntry halfway = fixture.journal()->load().at(0);
    ASSERT_EQ(halfway.items().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(halfway.items()[i].restoredAt().has_value(), i < 2) << i;
        EXPECT_EQ(QFileInfo::exists(paths[qsizetype(i)]), i < 2) << i;
    }

    // The rest comes back without "already there" for the two that came back before the kill.
    const UndoReport finished = fixture.service()->undo(id);
    EXPECT_TRUE(finished.failures().empty());
    EXPECT_EQ(finished.restored(), (QStringList { paths[2], paths[3] }));
    EXPECT_TRUE(fixture.journal()->load().at(0).isFullyRestored());
}
