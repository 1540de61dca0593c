#include "JournalStore.h"

#include "Platform/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <thread>

using namespace CleanCore;

namespace {

QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

JournalItem item(const char *uuid, const QString &path, std::optional<QString> trashed = std::nullopt,
    std::optional<QDateTime> restoredAt = std::nullopt)
{
    return JournalItem(
        QUuid::fromString(QLatin1String(uuid)), path, trashed, QFileInfo(path).fileName(), 4096, restoredAt);
}

JournalEntry entry(const char *uuid, std::vector<JournalItem> items = {},
    const QString &title = QStringLiteral("Очистка остатков"))
{
    return JournalEntry(QUuid::fromString(QLatin1String(uuid)), utc("2026-12-31T10:15:30Z"),
        CleanupKind::residue, title, std::move(items));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class JournalStoreTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    std::shared_ptr<JournalStore> store = JournalStore::defaultStore(home.path());
    QString journalFolder() const
    {
        return home.filePath(QStringLiteral("Library/Application Support/Tavio"));
    }
};

} // namespace

TEST_F(JournalStoreTest, DefaultLocationUnderTheHomeFolderTouchesNothing)
{
    EXPECT_EQ(
        store->fileURL(), home.filePath(QStringLiteral("Library/Application Support/Tavio/journal.json")));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Library"))));
}

TEST_F(JournalStoreTest, MissingFileIsAnEmptyJournalAndOnlyAppendCreatesIt)
{
    EXPECT_TRUE(store->load().empty());
    store->update(entry("11111111-2222-3333-4444-555555555555"));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Library"))));

    store->append(entry("11111111-2222-3333-4444-555555555555"));
    ASSERT_EQ(store->load().size(), 1u);
}

TEST_F(JournalStoreTest, ExactBytesPrettyPrintedWithSortedKeysAndUpperCaseIds)
{
    // Fractions of a second are dropped on writing; absent members are left out.
    JournalEntry e(QUuid::fromString(QLatin1String("0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9")),
        utc("2026-12-31T10:15:30.750Z"), CleanupKind::applications, QStringLiteral("Удаление приложений"),
        { item("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", QStringLiteral("/Applications/Тест.app"),
              QStringLiteral("/root/.local/share/Trash/files/Тест.app"), utc("2027-01-02T03:04:05Z")),
            item("ffffffff-0000-1111-2222-333333333333", QStringLiteral("/Applications/B.app")) });
    store->append(e);
    const QByteArray expected = QStringLiteral(R"([
    {
        "date": "2026-12-31T10:15:30Z",
        "id": "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9",
        "items": [
            {
                "displayName": "Тест.app",
                "id": "AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE",
                "originalPath": "/Applications/Тест.app",
                "restoredAt": "2027-01-02T03:04:05Z",
                "sizeBytes": 4096,
                "trashedPath": "/root/.local/share/Trash/files/Тест.app"
            },
            {
                "displayName": "B.app",
                "id": "FFFFFFFF-0000-1111-2222-333333333333",
                "originalPath": "/Applications/B.app",
                "sizeBytes": 4096
            }
        ],
        "kind": "applications",
        "title": "Удаление приложений"
    }
]
)")
                                    .toUtf8();
    EXPECT_EQ(readAll(store->fileURL()).toStdString(), expected.toStdString());

    const std::vector<JournalEntry> back = store->load();
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].date(), utc("2026-12-31T10:15:30Z"));
    EXPECT_EQ(back[0].items(),
        (std::vector<JournalItem> {
            item("aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee", QStringLiteral("/Applications/Тест.app"),
                QStringLiteral("/root/.local/share/Trash/files/Тест.app"), utc("2027-01-02T03:04:05Z")),
            item("ffffffff-0000-1111-2222-333333333333", QStringLiteral("/Applications/B.app")) }));
}

TEST_F(JournalStoreTest, AppendPutsTheNewestFirst)
{
    store->append(entry("00000000-0000-0000-0000-000000000001"));
    store->append(entry("00000000-0000-0000-0000-000000000002"));
    const auto entries = store->load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id(), QUuid::fromString(QLatin1String("00000000-0000-0000-0000-000000000002")));
    EXPECT_EQ(entries[1].id(), QUuid::fromString(QLatin1String("00000000-0000-0000-0000-000000000001")));
}

TEST_F(JournalStoreTest, UpdateReplacesOnlyTheFirstEntryWithThatIdAndKeepsItsPlace)
{
    store->append(entry("00000000-0000-0000-0000-00000000000a", {}, QStringLiteral("second")));
    store->append(entry("00000000-0000-0000-0000-00000000000b", {}, QStringLiteral("other")));
    store->append(entry("00000000-0000-0000-0000-00000000000a", {}, QStringLiteral("first")));
    store->update(entry("00000000-0000-0000-0000-00000000000a", {}, QStringLiteral("changed")));
    const auto entries = store->load();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].title(), QStringLiteral("changed"));
    EXPECT_EQ(entries[1].title(), QStringLiteral("other"));
    EXPECT_EQ(entries[2].title(), QStringLiteral("second"));
}

TEST_F(JournalStoreTest, UpdateOfAnUnknownIdDoesNotRewriteTheFile)
{
    store->append(entry("00000000-0000-0000-0000-00000000000a"));
    struct stat before, after;
    ASSERT_EQ(::stat(QFile::encodeName(store->fileURL()).constData(), &before), 0);
    store->update(entry("00000000-0000-0000-0000-00000000000f"));
    ASSERT_EQ(::stat(QFile::encodeName(store->fileURL()).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino); // an atomic rewrite would have replaced the inode
}

TEST_F(JournalStoreTest, UnreadableFilesFailEveryReadingOperationAndStayUntouched)
{
    const QByteArray valid = R"([{"date":"2026-12-31T10:00:00Z","id":"00000000-0000-0000-0000-000000000001",
        "items":[],"kind":"residue","title":"t"}])";
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "zero bytes", QByteArray() },
        { "not JSON", "{oops" },
        { "top level not an array", R"({"a":1})" },
        { "missing title", QByteArray(valid).replace(R"(,"title":"t")", "") },
        { "kind in another case", QByteArray(valid).replace(R"("residue")", R"("Residue")") },
        { "unknown kind", QByteArray(valid).replace(R"("residue")", R"("trash")") },
        { "bad uuid", QByteArray(valid).replace("00000000-0000-0000-0000-000000000001", "not-a-uuid") },
        { "bad date", QByteArray(valid).replace("2026-12-31T10:00:00Z", "yesterday") },
        { "date without a UTC offset",
            QByteArray(valid).replace("2026-12-31T10:00:00Z", "2026-12-31T10:00:00") },
        { "date only", QByteArray(valid).replace("2026-12-31T10:00:00Z", "2026-12-31") },
        { "impossible date", QByteArray(valid).replace("2026-12-31T10:00:00Z", "2026-02-30T10:00:00Z") },
        { "uuid in braces",
            QByteArray(valid).replace(
                "00000000-0000-0000-0000-000000000001", "{00000000-0000-0000-0000-000000000001}") },
        { "date a number", QByteArray(valid).replace(R"("2026-12-31T10:00:00Z")", "1") },
        { "restoredAt a number",
            QByteArray(valid).replace(R"("items":[])",
                R"("items":[{"displayName":"a","id":"00000000-0000-0000-0000-000000000002","originalPath":"/a","sizeBytes":1,"restoredAt":5}])") },
        { "size beyond 64 bits",
            QByteArray(valid).replace(R"("items":[])",
                R"("items":[{"displayName":"a","id":"00000000-0000-0000-0000-000000000002","originalPath":"/a","sizeBytes":9223372036854775808}])") },
        { "entry not an object", "[1]" },
        { "items not an array", QByteArray(valid).replace(R"("items":[])", R"("items":{})") },
        { "size not a number",
            QByteArray(valid).replace(R"("items":[])",
                R"("items":[{"displayName":"a","id":"00000000-0000-0000-0000-000000000002","originalPath":"/a","sizeBytes":"1"}])") },
        { "size not whole",
            QByteArray(valid).replace(R"("items":[])",
                R"("items":[{"displayName":"a","id":"00000000-0000-0000-0000-000000000002","originalPath":"/a","sizeBytes":1.5}])") },
        { "item without originalPath",
            QByteArray(valid).replace(R"("items":[])",
                R"("items":[{"displayName":"a","id":"00000000-0000-0000-0000-000000000002","sizeBytes":1}])") },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writeAll(store->fileURL(), c.bytes);
        try {
            store->load();
            ADD_FAILURE() << "expected a decoding error";
        } catch (const JournalError &error) {
            EXPECT_EQ(error.errorCode(), 0);
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("файл журнала повреждён")))
                << error.what();
        }
        EXPECT_THROW(store->append(entry("00000000-0000-0000-0000-00000000000c")), JournalError);
        EXPECT_THROW(store->update(entry("00000000-0000-0000-0000-000000000001")), JournalError);
        EXPECT_EQ(readAll(store->fileURL()), c.bytes);
    }
    EXPECT_NO_THROW(JournalStore::decode(valid));
}

TEST_F(JournalStoreTest, ClearReplacesEvenAnUnreadableFile)
{
    writeAll(store->fileURL(), QByteArray());
    store->clear();
    EXPECT_TRUE(store->load().empty());
}

TEST_F(JournalStoreTest, AFolderInPlaceOfTheFileIsAReadError)
{
    QDir().mkpath(store->fileURL());
    try {
        store->load();
        FAIL() << "expected an error";
    } catch (const JournalError &error) {
        EXPECT_EQ(error.errorCode(), EISDIR);
        EXPECT_FALSE(error.description().isEmpty());
    }
}

TEST_F(JournalStoreTest, ReadingAcceptsEitherCaseOffsetsFractionsAndTheNilUuid)
{
    writeAll(store->fileURL(), R"([
        {"date":"2026-12-31T13:15:30.123456789+03:00","id":"00000000-0000-0000-0000-000000000000",
         "items":[],"kind":"applications","title":"a"},
        {"date":"2026-12-31T10:15:30Z","id":"0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9",
         "items":[],"kind":"residue","title":"b"}])");
    const auto entries = store->load();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(entries[0].id().isNull());
    EXPECT_EQ(entries[0].date(), utc("2026-12-31T10:15:30Z"));
    EXPECT_EQ(entries[1].id(), QUuid::fromString(QLatin1String("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")));

    store->update(entries[0]);
    const QByteArray rewritten = readAll(store->fileURL());
    EXPECT_TRUE(rewritten.contains(R"("date": "2026-12-31T10:15:30Z")"));
    EXPECT_TRUE(rewritten.contains(R"("id": "00000000-0000-0000-0000-000000000000")"));
    EXPECT_TRUE(rewritten.contains(R"("id": "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")"));
}

TEST_F(JournalStoreTest, DatesBefore1970KeepTheirWholeSecond)
{
    JournalEntry old(
        QUuid::createUuid(), utc("1969-12-31T23:59:59.500Z"), CleanupKind::residue, QStringLiteral("t"), {});
    store->append(old);
    EXPECT_TRUE(readAll(store->fileURL()).contains(R"("date": "1969-12-31T23:59:59Z")"));
    EXPECT_EQ(store->load().at(0).date(), utc("1969-12-31T23:59:59Z"));
}

TEST_F(JournalStoreTest, OptionalMembersAndUnknownKeysOnRewrite)
{
    writeAll(
        store->fileURL(), R"([{"date":"2026-12-31T10:00:00.9Z","id":"00000000-0000-0000-0000-000000000001",
        "extra":true,"kind":"duplicates","title":"t","items":[
        {"displayName":"a","id":"00000000-0000-0000-0000-000000000002","originalPath":"/a","sizeBytes":9007199254740993,
         "restoredAt":null,"trashedPath":null,"note":"x"}]}])");
    auto entries = store->load();
    ASSERT_EQ(entries.size(), 1u);
    const JournalItem &read = entries[0].items().at(0);
    EXPECT_FALSE(read.restoredAt().has_value());
    EXPECT_FALSE(read.trashedPath().has_value());
    EXPECT_EQ(read.sizeBytes(), 9007199254740993LL); // above 2^53: kept exactly
    EXPECT_EQ(entries[0].date(), utc("2026-12-31T10:00:00Z"));

    store->update(entries[0]);
    const QByteArray rewritten = readAll(store->fileURL());
    for (const char *gone : { "extra", "note", "restoredAt", "trashedPath", ".9" })
        EXPECT_FALSE(rewritten.contains(gone)) << gone;
    EXPECT_TRUE(rewritten.contains("9007199254740993"));
}

TEST_F(JournalStoreTest, NamesThatAreNotUtf8ReadBackByteForByte)
{
    // Each byte of a name that is not UTF-8 is written as its \udcXX escape and read back as that byte,
    // beside names that are valid UTF-8.
    struct Case {
        QByteArray bytes;
        QByteArray written; // how the name's last bytes appear in the file
    };
    const Case cases[] = {
        { "\xFF", "\\udcff" },
        { "\xC3", "\\udcc3" },
        { "\xC0\xAF", "\\udcc0\\udcaf" },
        { "\xE0\x80\xAF", "\\udce0\\udc80\\udcaf" },
        { "\xED\xB2\x80", "\\udced\\udcb2\\udc80" },
        { "caf\xC3\xA9", "café" },
        { "\xEF\xBF\xBD", "\xEF\xBF\xBD" },
    };
    std::vector<JournalItem> items;
    for (const Case &c : cases) {
        const QByteArray name = "com.victim.app" + c.bytes;
        items.emplace_back(QUuid(quint32(items.size() + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
            PathBytes::decoded("/home/u/Library/Caches/" + name),
            PathBytes::decoded("/home/u/.local/share/Trash/files/" + name), PathBytes::decoded(name), 4096);
    }
    store->append(JournalEntry(QUuid::fromString(QLatin1String("00000000-0000-0000-0000-000000000001")),
        utc("2026-12-31T10:15:30Z"), CleanupKind::residue, QStringLiteral("Очистка остатков"), items));

    const QByteArray file = readAll(store->fileURL());
    EXPECT_EQ(QString::fromUtf8(file).toUtf8(), file) << "the file is UTF-8";
    for (const Case &c : cases) {
        const QByteArray original
            = "\"originalPath\": \"/home/u/Library/Caches/com.victim.app" + c.written + '"';
        EXPECT_TRUE(file.contains(original)) << original.constData();
    }
    const std::vector<JournalEntry> back = store->load();
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].items().size(), items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const JournalItem &read = back[0].items()[i];
        const QByteArray name = "com.victim.app" + cases[i].bytes;
        EXPECT_EQ(read, items[i]);
        EXPECT_EQ(PathBytes::encoded(read.originalPath()), "/home/u/Library/Caches/" + name);
        ASSERT_TRUE(read.trashedPath());
        EXPECT_EQ(PathBytes::encoded(*read.trashedPath()), "/home/u/.local/share/Trash/files/" + name);
        EXPECT_EQ(PathBytes::encoded(read.displayName()), name);
    }

    // Escapes written by hand read the same way, in either case.
    writeAll(store->fileURL(), R"([{"date":"2026-12-31T10:00:00Z","id":"00000000-0000-0000-0000-000000000001",
        "kind":"residue","title":"t","items":[{"displayName":"a\uDCFF","id":"00000000-0000-0000-0000-000000000002",
        "originalPath":"/a/b\udcC3","sizeBytes":1}]}])");
    const std::vector<JournalEntry> edited = store->load();
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(PathBytes::encoded(edited[0].items().at(0).displayName()), QByteArray("a\xFF"));
    EXPECT_EQ(PathBytes::encoded(edited[0].items().at(0).originalPath()), QByteArray("/a/b\xC3"));
}

TEST_F(JournalStoreTest, FolderThatCannotBeCreatedFailsAndWritesNothing)
{
    // A file where the "Library" folder should be.
    writeAll(home.filePath(QStringLiteral("Library")), "x");
    EXPECT_THROW(store->append(entry("00000000-0000-0000-0000-000000000001")), JournalError);
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("Library"))), QByteArray("x"));
}

TEST_F(JournalStoreTest, ConcurrentAppendsLoseNoEntry)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < 10; ++i)
                store->append(JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                    CleanupKind::residue, QString::number(t), {}));
        });
    for (auto &thread : threads)
        thread.join();
    EXPECT_EQ(store->load().size(), 40u);
}

TEST_F(JournalStoreTest, FullDiskLeavesThePreviousJournalWhole)
{
    QTemporaryDir mountPoint;
    const QByteArray target = QFile::encodeName(mountPoint.path());
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << strerror(errno);
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount { target };

    JournalStore small(mountPoint.filePath(QStringLiteral("journal.json")));
    small.append(entry("00000000-0000-0000-0000-000000000001"));
    const QByteArray before = readAll(small.fileURL());
    // Fill the rest of the file system.
    {
        QFile filler(mountPoint.filePath(QStringLiteral("filler")));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    std::vector<JournalItem> many;
    for (int i = 0; i < 200; ++i)
        many.push_back(JournalItem(QUuid::createUuid(), QStringLiteral("/a/very/long/path/%1").arg(i),
            std::nullopt, QStringLiteral("name"), i));
    try {
        small.append(JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), CleanupKind::residue,
            QStringLiteral("t"), many));
        FAIL() << "expected the write to fail";
    } catch (const JournalError &error) {
        EXPECT_EQ(error.errorCode(), ENOSPC);
    }
    EXPECT_EQ(readAll(small.fileURL()), before);
    EXPECT_EQ(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden).size(), 2); // no temporary left
}
