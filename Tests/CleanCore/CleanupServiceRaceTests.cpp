// A second thread swaps folders for links, or folders for folders, as fast as it can while a batch or an
// undo runs. Whatever the interleaving, only the listed items move, only from where they were listed,
// and an undo puts nothing anywhere else. Each test repeats its batch for about a second.

#include "CleanupTestHome.h"
#include "DuplicatePairs.h"
#include "Platform/FileIdentity.h"

#include <gtest/gtest.h>

#include <QDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <thread>

using namespace CleanCore;
using namespace CleanCore::Testing;

namespace {

constexpr int kItems = 150;
constexpr auto kRunFor = std::chrono::milliseconds(1000);

// Exchanges two names (each a folder or a link) again and again until stopped; both are as they were
// when it stops.
class Swapper {
public:
    Swapper(const QString &first, const QString &second)
        : m_first(QFile::encodeName(first))
        , m_second(QFile::encodeName(second))
        , m_thread([this](std::stop_token stop) { run(stop); })
    { }
    ~Swapper() { stop(); }

    void stop()
    {
        if (m_thread.joinable()) {
            m_thread.request_stop();
            m_thread.join();
        }
    }
    qint64 swaps() const { return m_swaps.load(); }

private:
    void run(std::stop_token stop)
    {
        while (!stop.stop_requested()) {
            for (int i = 0; i < 2; ++i) {
                if (::renameat2(
                        AT_FDCWD, m_first.constData(), AT_FDCWD, m_second.constData(), RENAME_EXCHANGE)
                    == 0)
                    ++m_swaps;
            }
        }
    }

    QByteArray m_first;
    QByteArray m_second;
    std::atomic<qint64> m_swaps { 0 };
    std::jthread m_thread;
};

bool runsOn(const std::chrono::steady_clock::time_point &start)
{
    return std::chrono::steady_clock::now() - start < kRunFor;
}

// kItems leftovers r000… in the Caches, listed with their identities, and twins of the same names in
// ~/precious; each holds a file "owner" that says whose it is.
struct Twins {
    CleanupTestHome fixture;
    std::unique_ptr<CleanupService> service = fixture.service();
    QString caches = fixture.libraryFolder(ResidueKind::caches);
    QString precious = fixture.home() + QStringLiteral("/precious");
    std::vector<ResidueItem> items;

    Twins()
    {
        service->setJournalInterval(std::chrono::milliseconds(0));
        for (int i = 0; i < kItems; ++i) {
            const QString name = QStringLiteral("r%1").arg(i, 3, 10, QLatin1Char('0'));
            EXPECT_TRUE(writeFileAt(caches + '/' + name + "/owner", "cache"));
            EXPECT_TRUE(writeFileAt(precious + '/' + name + "/owner", "precious"));
            items.emplace_back(name, ResidueKind::caches, caches + '/' + name, 0, std::nullopt,
                ResidueConfidence::orphanIdentifier, name, std::nullopt, std::nullopt,
                FileIdentity::of(caches + '/' + name));
        }
    }

    // Every twin is in ~/precious, nothing else is, and the Trash holds only items of the Caches.
    void expectPreciousUntouched(const QString &preciousFolder) const
    {
        EXPECT_EQ(sortedNamesIn(preciousFolder).size(), kItems);
        for (const ResidueItem &item : items)
            EXPECT_EQ(readFileAt(preciousFolder + '/' + item.name() + "/owner"), "precious")
                << item.name().toStdString();
        for (const QString &name : sortedNamesIn(fixture.trashFiles())) {
            EXPECT_FALSE(QFileInfo(fixture.trashFiles() + '/' + name).isSymLink()) << name.toStdString();
            EXPECT_EQ(readFileAt(fixture.trashFiles() + '/' + name + "/owner"), "cache")
                << name.toStdString();
        }
    }
};

} // namespace

TEST(CleanupServiceRace, LeftoversMoveOnlyFromTheirOwnFolderWhileItIsSwappedForALink)
{
    for (const auto start = std::chrono::steady_clock::now(); runsOn(start);) {
        Twins twins;
        const QString link = twins.fixture.home() + QStringLiteral("/link");
        ASSERT_TRUE(QFile::link(twins.precious, link));
        TrashReport report({}, {});
        {
            Swapper swapper(twins.caches, link);
            report = twins.service->trashResidues(twins.items);
        }
        EXPECT_EQ(report.moved().size() + report.failures().size(), size_t(kItems));
        twins.expectPreciousUntouched(twins.precious);
        EXPECT_EQ(sortedNamesIn(twins.fixture.trashFiles()).size(), report.moved().size());
    }
}

TEST(CleanupServiceRace, LeftoversMoveOnlyFromTheirOwnFolderWhileAnotherIsRenamedIntoItsPlace)
{
    for (const auto start = std::chrono::steady_clock::now(); runsOn(start);) {
        Twins twins;
        TrashReport report({}, {});
        {
            Swapper swapper(twins.caches, twins.precious);
            report = twins.service->trashResidues(twins.items);
        }
        EXPECT_EQ(report.moved().size() + report.failures().size(), size_t(kItems));
        twins.expectPreciousUntouched(twins.precious);
    }
}

TEST(CleanupServiceRace, ALeftoverSwappedForALinkToItsTwinNeverGoesAsTheLink)
{
    for (const auto start = std::chrono::steady_clock::now(); runsOn(start);) {
        Twins twins;
        // Every item in turn trades places with a link to its twin, then trades back.
        std::atomic<bool> done { false };
        std::jthread swapper([&] {
            for (int i = 0; !done.load(); i = (i + 1) % kItems) {
                const QString item = twins.items[size_t(i)].path();
                const QString link = item + QStringLiteral(".link");
                if (!QFile::link(twins.precious + '/' + twins.items[size_t(i)].name(), link))
                    continue;
                const QByteArray a = QFile::encodeName(item);
                const QByteArray b = QFile::encodeName(link);
                if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE) == 0)
                    ::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_EXCHANGE);
                ::unlink(b.constData());
            }
        });
        const TrashReport report = twins.service->trashResidues(twins.items);
        done = true;
        swapper.join();
        twins.expectPreciousUntouched(twins.precious);
        for (const MovedItem &moved : report.moved())
            EXPECT_FALSE(QFileInfo(*moved.trashedPath()).isSymLink());
    }
}

TEST(CleanupServiceRace, AnUndoPutsNothingIntoTheFolderALinkLeadsTo)
{
    for (const auto start = std::chrono::steady_clock::now(); runsOn(start);) {
        Twins twins;
        const TrashReport report = twins.service->trashResidues(twins.items);
        ASSERT_EQ(report.moved().size(), size_t(kItems));
        // The twins' folder is emptied: every name the undo could use there is free.
        ASSERT_TRUE(QDir(twins.precious).removeRecursively() && QDir().mkpath(twins.precious));
        const QString link = twins.fixture.home() + QStringLiteral("/link");
        ASSERT_TRUE(QFile::link(twins.precious, link));
        UndoReport undo({}, {});
        {
            Swapper swapper(twins.caches, link);
            undo = twins.service->undo(twins.fixture.journal()->load().at(0).id());
        }
        EXPECT_EQ(undo.restored().size() + qsizetype(undo.failures().size()), kItems);
        EXPECT_TRUE(sortedNamesIn(twins.precious).isEmpty());
        EXPECT_EQ(sortedNamesIn(twins.caches).size(), undo.restored().size());
        for (const QString &restored : undo.restored())
            EXPECT_EQ(readFileAt(restored + "/owner"), "cache");
    }
}

TEST(CleanupServiceRace, EveryDuplicateGroupKeepsACopyWhileAFolderIsSwappedForALinkToTheKeptOnes)
{
    for (const auto start = std::chrono::steady_clock::now(); runsOn(start);) {
        DuplicatePairs pairs(kItems);
        const QString link = pairs.root + QStringLiteral("/link");
        ASSERT_TRUE(QFile::link(pairs.a, link));
        TrashReport report({}, {});
        {
            Swapper swapper(pairs.b, link);
            report = pairs.service->trashDuplicates(pairs.groups, { pairs.root });
        }
        for (int i = 0; i < kItems; ++i)
            EXPECT_TRUE(QFileInfo::exists(pairs.a + QStringLiteral("/f%1").arg(i))) << i;
        EXPECT_EQ(sortedNamesIn(pairs.b).size() + report.moved().size(), size_t(kItems));
    }
}
