#include <AppModelFixture.h>
#include <TableCases.h>

#include <thread>

using namespace ModelTesting;
using namespace Pellistrander;

namespace {

struct DestroyCase {
    const char *name;
    // What the worker is held in when the model goes.
    QString heldFolder;
    std::function<void(AppModel &)> start;
};

void PrintTo(const DestroyCase &destroyCase, std::ostream *os)
{
    *os << destroyCase.name;
}

class DestroyedMidWork : public AppModelTest, public ::testing::WithParamInterface<DestroyCase> { };

} // namespace

TEST_P(DestroyedMidWork, NoWorkerRunsAfterTheModelIsGone)
{
    makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    const QString dups = makeFolder(QStringLiteral("Dups"));
    for (const char *name : { "one", "two" })
        writeFile(QStringLiteral("Dups/") + name, QByteArray(1048576, 'd'));
    makeFolder(QStringLiteral("Downloads"));
    writeSetting(QStringLiteral("duplicateFolders"), QStringList { dups });
    AppModel &model = makeModel();

    m_fileManager->hold(homePath(GetParam().heldFolder));
    GetParam().start(model);
    ASSERT_TRUE(waitFor([&] { return m_fileManager->isHolding(); }));

    // The worker may go on from the held call at any moment from here; the model's end waits for it.
    std::thread releaser([this] { m_fileManager->release(); });
    destroyLastModel();
    // Every worker held the file manager; none is left, without waiting.
    EXPECT_EQ(m_fileManager.use_count(), 1);
    releaser.join();
    // Whatever they queued went with the model.
    QCoreApplication::processEvents();
}

INSTANTIATE_TEST_SUITE_P(Workers, DestroyedMidWork,
    ::testing::Values(DestroyCase { "InstalledScan", QStringLiteral("Applications"),
                          [](AppModel &model) { model.scanInstalled(); } },
        DestroyCase {
            "DuplicateSearch", QStringLiteral("Dups"), [](AppModel &model) { model.scanDuplicates(); } },
        DestroyCase { "AccessCheck", QStringLiteral("Downloads"),
            [](AppModel &model) { model.startFolderAccessCheck(); } }),
    CaseName());

using AppModelWorkers = AppModelTest;

TEST_F(AppModelWorkers, AModelGoneBeforeItsJournalReadLandsLeavesNothingBehind)
{
    writeFile(QStringLiteral("Library/Application Support/Tavio/journal.json"), "[]");
    for (int i = 0; i < 20; ++i) {
        auto model = std::make_unique<AppModel>(environment());
        model->reloadJournal();
        model.reset();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(m_fileManager.use_count(), 1);
}
