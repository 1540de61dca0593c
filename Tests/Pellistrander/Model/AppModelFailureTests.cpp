/*
 * Checks what AppModel says and keeps when something breaks midway: the journal cannot be written,
 * a move throws, a scan throws or an access check throws. Faults come from a full or damaged disk
 * file or from the controlled file manager, which throws when it meets a chosen path. The tests
 * share one pattern: arm the fault, start the action, wait for its flag to clear, then compare the
 * alert with what was kept. Work done before the fault must survive, and the alert must describe
 * the fault in Russian.
 */
#include <AppModelFixture.h>
#include <MountedTmpfs.h>

#include <QSignalSpy>

#include <new>

using namespace ModelTesting;
using namespace Pellistrander;
using CleanCore::ResidueConfidence;
using CleanCore::ResidueItem;
using CleanCore::ResidueKind;

namespace {

const QString kJournalHint = QStringLiteral("Вернуть перемещённое можно в разделе «Журнал».");
// The first half of a sentence that kJournalLostEnd completes; the description of the error stands
// between them. Tests match both ends and leave the middle open, because it depends on the system.
const QString kJournalLost = QStringLiteral("Запись в журнал не сохранилась: ");
const QString kJournalLostEnd
    = QStringLiteral(". Эту операцию нельзя вернуть из журнала; перемещённое лежит в "
                     "Корзине, его можно вернуть оттуда.");

// Gives the tests real leftovers to move and one call that takes them through the whole trashing
// round.
class AppModelFailures : public AppModelTest {
protected:
    // Creates a cache folder with a single file of 4096 bytes and returns the matching item. The
    // item points at the folder, not at the file, so moving it takes the folder away as a whole.
    ResidueItem cacheResidue(const QString &name)
    {
        writeFile(
            QStringLiteral("Library/Caches/") + name + QStringLiteral("/data.bin"), QByteArray(4096, 'r'));
        return ResidueItem(name, ResidueKind::caches, homePath(QStringLiteral("Library/Caches/") + name),
            4096, std::nullopt, ResidueConfidence::bundleIdentifier, name, name, QStringLiteral("Owner"));
    }

    // Replaces the model's leftovers with the given items, ticks them all by id and waits for the
    // move to end. An ASSERT leaves only this helper, so the caller continues and should check the
    // outcome itself.
    void trash(AppModel &model, const std::vector<ResidueItem> &items)
    {
        model.setResidues(items);
        PathSet ticked;
        for (const ResidueItem &item : items)
            ticked.insert(item.id());
        model.setSelectedResiduePaths(std::move(ticked));
        model.trashSelectedResidues();
        ASSERT_TRUE(waitFor([&] { return !model.isTrashing(); }));
    }

    QString journalFolder() const { return homePath(QStringLiteral("Library/Application Support/Tavio")); }

    // The last line of the alert: the journal hint or what replaces it.
    static QString lastLine(const AppModel &model)
    {
        // Section -1 is the text after the last line break: "a\nb" gives "b", and a message of one
        // line comes back whole. Without an alert the result is empty.
        return model.alert() ? model.alert()->message.section(QLatin1Char('\n'), -1) : QString();
    }
};

} // namespace

// A small file system is mounted over the journal's folder so that it can be filled without
// touching the real disk. The move itself must still succeed; only its record is lost.
TEST_F(AppModelFailures, AJournalOnAFullDiskIsSaidAndTheFormerFileStaysWhole)
{
    // The folder has to exist before the mount, as it serves as the mount point.
    makeFolder(QStringLiteral("Library/Application Support/Tavio"));
    CleanCore::Testing::MountedTmpfs disk(journalFolder());
    // Mounting may not be possible where the tests run, so the test is skipped there instead of
    // failing.
    if (!disk.isMounted())
        GTEST_SKIP() << disk.skipReason().toStdString();
    AppModel &model = makeModel();
    // A first batch with room to spare creates a good journal, whose bytes are the reference for
    // the check after the failed write.
    trash(model, { cacheResidue(QStringLiteral("com.example.first")) });
    ASSERT_EQ(model.journalEntries().size(), 1u);
    EXPECT_EQ(lastLine(model), kJournalHint);
    const QString journal = model.journalFilePath();
    const QByteArray before = readBytes(journal);

    // Fill the disk up to its last byte.
    {
        // The inner scope closes the file while leaving it on the disk, so the space stays taken.
        QFile filler(journalFolder() + QStringLiteral("/filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(64 * 1024, 'f');
        // Flushing after each 64 KiB block matters: write alone may only fill QFile's buffer and
        // report success. The loop ends when a block is cut short or cannot be flushed.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }

    trash(model, { cacheResidue(QStringLiteral("com.example.second")) });
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Остатки перемещены в Корзину"));
    EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("В Корзину перемещено: 1 объект на ")));
    const QString last = lastLine(model);
    EXPECT_TRUE(last.startsWith(kJournalLost)) << last.toStdString();
    EXPECT_TRUE(last.endsWith(kJournalLostEnd)) << last.toStdString();
    // The line must be longer than its two fixed parts together, which proves that some
    // description stands between them.
    EXPECT_GT(last.size(), kJournalLost.size() + kJournalLostEnd.size());
    EXPECT_FALSE(model.alert()->message.contains(kJournalHint));
    // The leftover has left its place although the journal failed; the entry count and the bytes
    // checked next remain those of the first batch.
    EXPECT_FALSE(QFileInfo::exists(homePath(QStringLiteral("Library/Caches/com.example.second"))));
    EXPECT_EQ(readBytes(journal), before);
    EXPECT_EQ(model.journalEntries().size(), 1u);
}

// The journal exists but is not valid JSON. Appending must refuse and leave the bytes alone, since
// writing a new journal over it would destroy whatever could still be recovered.
TEST_F(AppModelFailures, AnUnreadableJournalThatTheAppendRefusedIsSaid)
{
    const QString journal
        = writeFile(QStringLiteral("Library/Application Support/Tavio/journal.json"), "{ broken");
    const QByteArray damaged = readBytes(journal);
    AppModel &model = makeModel();
    trash(model, { cacheResidue(QStringLiteral("com.example.item")) });

    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Остатки перемещены в Корзину"));
    const QString last = lastLine(model);
    EXPECT_TRUE(last.startsWith(kJournalLost)) << last.toStdString();
    EXPECT_TRUE(last.endsWith(kJournalLostEnd)) << last.toStdString();
    // One period between the description and the rest, whatever the description ends with.
    EXPECT_FALSE(last.contains(QStringLiteral("..")));
    EXPECT_EQ(readBytes(journal), damaged);
}

// One item of three throws while being moved. The items before and after it still go to the Trash,
// so 2 are reported as moved and only the faulty one stays listed.
TEST_F(AppModelFailures, AFaultInTheMiddleOfABatchKeepsWhatMovedBeforeIt)
{
    struct Case {
        const char *name;
        std::function<void()> raise;
        QString description;
    };
    // Running out of memory has a description of its own, while another exception gets the general
    // one.
    const std::vector<Case> cases {
        { "memory", [] { throw std::bad_alloc(); }, QStringLiteral("Недостаточно памяти.") },
        { "other", [] { throw std::logic_error("index out of range"); },
            QStringLiteral("Внутренняя ошибка: непредвиденный сбой программы.") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppModel &model = makeModel();
        // The case name is part of the item names, so the second round does not meet folders or
        // armed faults from the first.
        const ResidueItem first = cacheResidue(QStringLiteral("com.example.first.") + c.name);
        const ResidueItem faulty = cacheResidue(QStringLiteral("com.example.faulty.") + c.name);
        const ResidueItem last = cacheResidue(QStringLiteral("com.example.last.") + c.name);
        m_fileManager->throwOn(faulty.path(), c.raise);
        trash(model, { first, faulty, last });

        EXPECT_FALSE(model.isTrashing());
        ASSERT_TRUE(model.alert());
        EXPECT_EQ(model.alert()->title, QStringLiteral("Готово частично"));
        EXPECT_TRUE(model.alert()->message.startsWith(QStringLiteral("В Корзину перемещено: 2 объекта на ")));
        EXPECT_TRUE(model.alert()->message.contains(
            QStringLiteral("• ") + faulty.name() + QStringLiteral(": ") + c.description))
            << model.alert()->message.toStdString();
        ASSERT_EQ(model.residues().size(), 1u);
        EXPECT_EQ(model.residues()[0].id(), faulty.id());
        // The tick stays on the item that failed, so the move can be tried again without choosing
        // it anew.
        EXPECT_EQ(model.selectedResiduePaths(), PathSet { faulty.id() });
        // The journal holds the batch, so it can be put back from there.
        ASSERT_FALSE(model.journalEntries().empty());
        EXPECT_EQ(model.journalEntries()[0].items().size(), 2u);
    }
}

// The scan first lists applications and then looks for leftovers. The alert begins with what is
// known at the point of failure: neither list was updated, or the applications were but the
// leftovers were not.
TEST_F(AppModelFailures, AScanThatFailsEndsWithItsFlagsClearedAndSaysSo)
{
    makeApp(QStringLiteral("Alpha"), QStringLiteral("com.example.alpha"));
    makeFolder(QStringLiteral("Library/Caches"));
    struct Case {
        const char *name;
        QString faultyFolder;
        QString known;
    };
    const std::vector<Case> cases {
        { "applications", homePath(QStringLiteral("Applications")),
            QStringLiteral("Списки приложений и остатков не обновлены: ") },
        { "leftovers", homePath(QStringLiteral("Library/Caches")),
            QStringLiteral("Список приложений обновлён, но остатки не проверены: ") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AppModel &model = makeModel();
        m_fileManager->throwOn(c.faultyFolder, [] { throw std::bad_alloc(); });
        model.scanInstalled();
        ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
        // An empty function disarms the fault, so the second scan below can run to its end.
        m_fileManager->throwOn(c.faultyFolder, {});
        EXPECT_EQ(model.installedScanStage(), QString());
        ASSERT_TRUE(model.alert());
        EXPECT_EQ(model.alert()->title, QStringLiteral("Сканирование прервано"));
        EXPECT_EQ(model.alert()->message, c.known + QStringLiteral("Недостаточно памяти."));
        // A scan can start again.
        model.scanInstalled();
        // Shows that the failed scan left no flag behind that would block a new start; the
        // finished scan then finds the one application created above.
        EXPECT_TRUE(model.isScanningInstalled());
        ASSERT_TRUE(waitFor([&] { return !model.isScanningInstalled(); }));
        EXPECT_EQ(model.apps().size(), 1u);
    }
}

// Downloads is checked before the fault and keeps its result. Documents throws, and Desktop comes
// after it and is not reached, so both stay unknown.
TEST_F(AppModelFailures, AnAccessCheckThatFailsKeepsTheRowsCheckedBeforeAndSaysSo)
{
    const QString downloads = makeFolder(QStringLiteral("Downloads"));
    const QString documents = makeFolder(QStringLiteral("Documents"));
    makeFolder(QStringLiteral("Desktop"));
    AppModel &model = makeModel();
    m_fileManager->throwOn(documents, [] { throw std::runtime_error("listing exploded"); });

    model.startFolderAccessCheck();
    ASSERT_TRUE(waitFor([&] { return !model.isCheckingAccess(); }));
    const auto &rows = model.folderAccessRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].state, FolderAccessState::granted);
    EXPECT_EQ(rows[1].state, FolderAccessState::unknown);
    EXPECT_EQ(rows[2].state, FolderAccessState::unknown);
    // The time of the check is set even though the check was cut short.
    EXPECT_TRUE(model.folderAccessCheckedAt());
    ASSERT_TRUE(model.alert());
    EXPECT_EQ(model.alert()->title, QStringLiteral("Проверка доступа прервана"));
    // The message names the folder that failed and uses the general description; the exception's
    // own text does not appear.
    EXPECT_EQ(model.alert()->message,
        QStringLiteral(
            "Не удалось проверить папку «Документы»: Внутренняя ошибка: непредвиденный сбой программы."));
}
