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
    enum class KillPoint { beforeTrash, beforeMoveBack, afterMoveBack };

    void runKilled(int killAt, bool killOnUndo, std::chrono::milliseconds interval,
        const std::function<void(CleanupService &)> &work)
    {
        runKilledAt(killOnUndo ? KillPoint::beforeMoveBack : KillPoint::beforeTrash, killAt, interval, work);
    }

    // The same, the child stopped just before (or just after) the given move.
    void runKilledAt(KillPoint point, int killAt, std::chrono::milliseconds interval,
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
            const auto at = [&](KillPoint which) {
                return point == which ? std::function<void()>(countAndKill) : nullptr;
            };
            auto files = std::make_shared<InterruptingFileManager>(fixture.files,
                at(KillPoint::beforeMoveBack), at(KillPoint::beforeTrash), at(KillPoint::afterMoveBack));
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
    // next move, in a journal write or between the two. The record is synced at the given interval. The
    // child goes no further than the move after that one, however late the kill comes on a busy machine.
    void runKilledFromOutside(int killAfter, bool killOnUndo,
        const std::function<void(CleanupService &)> &work,
        std::chrono::milliseconds interval = std::chrono::milliseconds(0))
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
            service->setJournalInterval(interval);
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
    // Whatever the interval between syncs and however large the journal, a kill takes only the move in
    // flight: each move is in the batch's own record before the next one starts.
    struct Case {
        const char *name;
        std::chrono::milliseconds interval;
        int earlierEntries;
    };
    const Case cases[] = {
        { "every change synced", std::chrono::milliseconds(0), 0 },
        { "a second between syncs, a large journal", std::chrono::milliseconds(1000), 3000 },
    };
    constexpr int kItems = 40;
    constexpr int kKillAfter = 25;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<JournalEntry> earlier;
        for (int i = 0; i < c.earlierEntries; ++i)
            earlier.emplace_back(QUuid::createUuid(), fixedClockTime(), CleanupKind::residue,
                QStringLiteral("Очистка остатков"),
                std::vector<JournalItem> { JournalItem(QUuid::createUuid(),
                    QStringLiteral("/home/someone/Library/Caches/old.%1").arg(i), std::nullopt,
                    QStringLiteral("old"), 4096) });
        ASSERT_TRUE(writeFileAt(fixture.journalFile(), JournalStore::encode(earlier)));
        const QStringList paths = makeCaches(kItems);
        runKilledFromOutside(
            kKillAfter, false, [&](CleanupService &service) { service.trashResidues(residues(paths)); },
            c.interval);

        const std::vector<JournalEntry> entries = fixture.journal()->load();
        ASSERT_EQ(entries.size(), size_t(c.earlierEntries) + 1);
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
        for (const QString &path : paths)
            QFile::remove(path);
    }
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
    // The item in flight, if it came back, is known by what lay in the Trash, and stamped.
    EXPECT_EQ(backUnstamped, 0);

    const UndoReport finished = fixture.service()->undo(id);
    EXPECT_TRUE(finished.failures().empty());
    EXPECT_EQ(finished.restored().size(), qsizetype(kItems - stamped));
    for (const QString &path : paths)
        EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
}

TEST_F(CleanupCutOffTest, AnUndoCutOffRightAfterAMoveIsFinishedWithoutFalseFailures)
{
    // Killed after its third move back and before stamping it: the next undo finds that item at its place.
    struct Case {
        const char *name;
        bool anotherFileTookItsPlace;
    };
    const Case cases[] = { { "the item itself is back", false }, { "another file took its place", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(QFile::encodeName(fixture.journalFile()).constData());
        const QStringList paths = makeCaches(5);
        ASSERT_EQ(fixture.service()->trashResidues(residues(paths)).moved().size(), 5u);
        const QUuid id = fixture.journal()->load().at(0).id();

        runKilledAt(KillPoint::afterMoveBack, 3, std::chrono::milliseconds(1000),
            [&](CleanupService &service) { service.undo(id); });
        ASSERT_TRUE(QFileInfo::exists(paths[2]));
        const QString elsewhere = fixture.home() + QStringLiteral("/moved-away");
        if (c.anotherFileTookItsPlace) {
            ASSERT_TRUE(QFile::rename(paths[2], elsewhere));
            ASSERT_TRUE(writeFileAt(paths[2], "another"));
        }

        const UndoReport finished = fixture.service()->undo(id);
        EXPECT_EQ(finished.restored(), (QStringList { paths[3], paths[4] }));
        const JournalEntry entry = fixture.journal()->load().at(0);
        if (c.anotherFileTookItsPlace) {
            ASSERT_EQ(finished.failures().size(), 1u);
            EXPECT_EQ(finished.failures()[0].path(), paths[2]);
            EXPECT_EQ(finished.failures()[0].message(),
                QStringLiteral("Не удалось вернуть: по исходному пути уже есть объект."));
            EXPECT_FALSE(entry.items()[2].restoredAt().has_value());
            EXPECT_FALSE(entry.isFullyRestored());
        } else {
            EXPECT_TRUE(finished.failures().empty());
            EXPECT_EQ(entry.items()[2].restoredAt(), fixedClockTime());
            EXPECT_TRUE(entry.isFullyRestored());
        }
        for (const QString &path : paths)
            QFile::remove(path);
        QFile::remove(elsewhere);
    }
}

TEST_F(CleanupCutOffTest, AJournalGoneOrReplacedMidBatchGetsTheEntryAgainOrTheReportSaysWhy)
{
    const JournalEntry other(QUuid::createUuid(), fixedClockTime(), CleanupKind::applications,
        QStringLiteral("Удаление приложений"), {});
    struct Case {
        const char *name;
        // Done to the journal file just before the third move.
        std::function<void(const QString &journal)> change;
        // The entries expected before the batch's own (which comes first), or a damaged file left as it was.
        std::optional<size_t> othersAfter;
    };
    const Case cases[] = {
        { "renamed away",
            [](const QString &journal) {
                ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".old")));
            },
            0 },
        { "replaced by another journal",
            [&](const QString &journal) {
                ASSERT_TRUE(writeFileAt(journal + QStringLiteral(".new"), JournalStore::encode({ other })));
                ASSERT_TRUE(::rename(QFile::encodeName(journal + QStringLiteral(".new")).constData(),
                                QFile::encodeName(journal).constData())
                    == 0);
            },
            1 },
        { "replaced by a damaged file",
            [](const QString &journal) { ASSERT_TRUE(writeFileAt(journal, "[{\"date\": oops")); },
            std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = fixture.journalFile();
        fixture.journal()->append(other);
        const QStringList paths = makeCaches(6);
        int moves = 0;
        auto files = std::make_shared<InterruptingFileManager>(fixture.files, nullptr, [&] {
            if (++moves == 3)
                c.change(journal);
        });
        const TrashReport report = fixture.service(std::nullopt, files)->trashResidues(residues(paths));
        ASSERT_EQ(report.moved().size(), 6u);

        if (c.othersAfter) {
            EXPECT_FALSE(report.journalError()) << report.journalError()->toStdString();
            const std::vector<JournalEntry> entries = fixture.journal()->load();
            ASSERT_EQ(entries.size(), 1 + *c.othersAfter);
            ASSERT_EQ(entries[0].items().size(), 6u);
            for (size_t i = 0; i < 6; ++i)
                EXPECT_EQ(entries[0].items()[i].originalPath(), paths[qsizetype(i)]);
            if (*c.othersAfter) {
                EXPECT_EQ(entries[1].id(), other.id());
            }
        } else {
            ASSERT_TRUE(report.journalError());
            EXPECT_TRUE(report.journalError()->startsWith(QStringLiteral("файл журнала повреждён")));
            EXPECT_EQ(readFileAt(journal), QByteArray("[{\"date\": oops"));
        }
        QFile::remove(journal);
        QFile::remove(journal + QStringLiteral(".old"));
    }
}

TEST_F(CleanupCutOffTest, AJournalGoneMidUndoGetsTheStampsAgainOrTheUndoSaysWhy)
{
    struct Case {
        const char *name;
        bool damaged;
    };
    const Case cases[] = { { "renamed away", false }, { "replaced by a damaged file", true } };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString journal = fixture.journalFile();
        QFile::remove(journal);
        const QStringList paths = makeCaches(4);
        ASSERT_EQ(fixture.service()->trashResidues(residues(paths)).moved().size(), 4u);
        const QUuid id = fixture.journal()->load().at(0).id();
        int moves = 0;
        auto files = std::make_shared<InterruptingFileManager>(fixture.files, [&] {
            if (++moves != 2)
                return;
            if (c.damaged)
                ASSERT_TRUE(writeFileAt(journal, "[{\"date\": oops"));
            else
                ASSERT_TRUE(QFile::rename(journal, journal + QStringLiteral(".old")));
        });
        const UndoReport report = fixture.service(std::nullopt, files)->undo(id);
        EXPECT_EQ(report.restored().size(), 4);

        if (c.damaged) {
            ASSERT_EQ(report.failures().size(), 1u);
            EXPECT_EQ(report.failures()[0].path(), QStringLiteral("/"));
            EXPECT_TRUE(report.failures()[0].message().startsWith(
                QStringLiteral("Не удалось прочитать журнал: файл журнала повреждён")));
        } else {
            EXPECT_TRUE(report.failures().empty());
            const std::vector<JournalEntry> entries = fixture.journal()->load();
            ASSERT_EQ(entries.size(), 1u);
            EXPECT_EQ(entries[0].id(), id);
            EXPECT_TRUE(entries[0].isFullyRestored());
        }
        for (const QString &path : paths)
            QFile::remove(path);
        QFile::remove(journal + QStringLiteral(".old"));
    }
}
