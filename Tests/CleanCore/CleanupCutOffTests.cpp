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

    // Runs the work in a child slowed a little before each move (into the Trash, or back out of it on
    // an undo); this process kills it once it has done `killAfter` moves, wherever it then is: in the
    // next move, in a journal write or between the two. Every change is written. The child goes no
    // further than the move after that one, however late the kill comes on a busy machine.
    void runKilledFromOutside(
        int killAfter, bool killOnUndo, const std::function<void(CleanupService &)> &work)
    {
        int moves[2];
        ASSERT_EQ(::pipe(moves), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(moves[0]);
            int told = 0;
            const auto tellAndWait = [&] {
                if (++told > killAfter + 1) {
                    for (;;)
                        ::pause();
                }
                const char move = 1;
                if (::write(moves[1], &move, 1) != 1)
                    ::_exit(3);
                ::usleep(2000);
            };
            auto files = std::make_shared<InterruptingFileManager>(fixture.files,
                killOnUndo ? std::function<void()>(tellAndWait) : nullptr,
                killOnUndo ? nullptr : std::function<void()>(tellAndWait));
            std::unique_ptr<CleanupService> service = fixture.service(std::nullopt, files);
            service->setJournalInterval(std::chrono::milliseconds(0));
            work(*service);
            ::_exit(0);
        }
        ::close(moves[1]);
        // The word of move killAfter + 1 says that the first killAfter are done.
        int heard = 0;
        char move = 0;
        while (heard <= killAfter && ::read(moves[0], &move, 1) == 1)
            ++heard;
        ::kill(child, SIGKILL);
        ::close(moves[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_EQ(heard, killAfter + 1);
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

TEST_F(CleanupCutOffTest, ABatchKilledFromOutsideLeavesAReadableEntryWithAllButTheMoveInFlight)
{
    constexpr int kItems = 40;
    constexpr int kKillAfter = 25;
    const QStringList paths = makeCaches(kItems);
    runKilledFromOutside(
        kKillAfter, false, [&](CleanupService &service) { service.trashResidues(residues(paths)); });

    const std::vector<JournalEntry> entries = fixture.journal()->load();
    ASSERT_EQ(entries.size(), 1u);
    const std::vector<JournalItem> &recorded = entries[0].items();
    qsizetype gone = 0;
    while (gone < paths.size() && !QFileInfo::exists(paths[gone]))
        ++gone;
    for (qsizetype i = gone; i < paths.size(); ++i)
        EXPECT_TRUE(QFileInfo::exists(paths[i])) << i; // moved in order, none skipped
    EXPECT_GE(recorded.size(), size_t(kKillAfter));
    EXPECT_LE(recorded.size(), size_t(gone));
    EXPECT_LE(size_t(gone) - recorded.size(), 1u);
    for (size_t i = 0; i < recorded.size(); ++i)
        EXPECT_EQ(recorded[i].originalPath(), paths[qsizetype(i)]);

    const UndoReport undone = fixture.service()->undo(entries[0].id());
    EXPECT_TRUE(undone.failures().empty());
    EXPECT_EQ(undone.restored().size(), qsizetype(recorded.size()));
}

TEST_F(CleanupCutOffTest, AnUndoKilledFromOutsideHasStampedAllButTheItemInFlight)
{
    constexpr int kItems = 40;
    constexpr int kKillAfter = 25;
    const QStringList paths = makeCaches(kItems);
    ASSERT_EQ(fixture.service()->trashResidues(residues(paths)).moved().size(), size_t(kItems));
    const QUuid id = fixture.journal()->load().at(0).id();

    runKilledFromOutside(kKillAfter, true, [&](CleanupService &service) { service.undo(id); });

    const JournalEntry halfway = fixture.journal()->load().at(0);
    ASSERT_EQ(halfway.items().size(), size_t(kItems));
    int stamped = 0;
    int backUnstamped = 0;
    for (int i = 0; i < kItems; ++i) {
        const bool back = QFileInfo::exists(paths[i]);
        const bool isStamped = halfway.items()[size_t(i)].restoredAt().has_value();
        EXPECT_TRUE(back || !isStamped) << i; // a stamp only for an item that came back
        stamped += isStamped ? 1 : 0;
        backUnstamped += back && !isStamped ? 1 : 0;
    }
    EXPECT_GE(stamped, kKillAfter);
    EXPECT_LE(backUnstamped, 1);

    // Finishing puts back the rest; only an item back but unstamped can meet itself at its path.
    const UndoReport finished = fixture.service()->undo(id);
    EXPECT_EQ(finished.failures().size(), size_t(backUnstamped));
    EXPECT_EQ(finished.restored().size(), qsizetype(kItems - stamped - backUnstamped));
    for (const QString &path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}
