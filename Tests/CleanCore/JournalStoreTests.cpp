/*
 * Exercises a journal store that keeps its entries as a JSON array in one file under a home
 * folder. The fixture gives a test its own temporary home and store; small helpers build dates,
 * items and entries with fixed values, and two more read or plant raw bytes behind the store's
 * back. A typical test plants or appends something, then checks both the loaded entries and the
 * bytes on disk, while the purely textual rules go through the static encode and decode. Where
 * separate writers matter, a test opens a second store on the same path or starts another process,
 * so that the parties share nothing but files.
 */
#include "JournalStore.h"

#include "Platform/PathBytes.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtPrinters.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace CleanCore;

namespace {

// The text must carry its own "Z". Milliseconds are kept, which the tests on dropped fractions
// depend on. Text that Qt cannot parse gives an invalid QDateTime instead of a failure here, so a
// mistyped date shows up later, in the comparison.
QDateTime utc(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODateWithMs);
}

// The display name is cut from the path, "/Applications/B.app" giving "B.app", and nothing is
// looked up on disk, so the path need not exist. The size is fixed at 4096, a number the
// exact-bytes test spells out in its expected text.
JournalItem item(const char *uuid, const QString &path, std::optional<QString> trashed = std::nullopt,
    std::optional<QDateTime> restoredAt = std::nullopt)
{
    return JournalItem(
        QUuid::fromString(QLatin1String(uuid)), path, trashed, QFileInfo(path).fileName(), 4096, restoredAt);
}

// Date and kind are fixed, so two entries made here differ in nothing but id, items and title.
// Calling it twice with one uuid gives two entries with the same id, which the update and
// recording tests need.
JournalEntry entry(const char *uuid, std::vector<JournalItem> items = {},
    const QString &title = QStringLiteral("Очистка остатков"))
{
    return JournalEntry(QUuid::fromString(QLatin1String(uuid)), utc("2026-12-31T10:15:30Z"),
        CleanupKind::residue, title, std::move(items));
}

// An unopenable file comes back as a marker text, so that a comparison can tell a missing file
// from an empty one.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// Plants a file without going through the store, creating its folders first and cutting off old
// content. It has to return void because ASSERT_TRUE leaves the function with a bare return; a
// failed open therefore ends this helper, while the calling test runs on. The bytes are flushed
// when the QFile goes out of scope.
void writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// GoogleTest builds a new fixture object for each test, so no journal, lock file or temporary
// carries over from one test to the next.
class JournalStoreTest : public ::testing::Test {
protected:
    QTemporaryDir home;
    // Must stay declared after home: members are initialised in order of declaration and this
    // initialiser already uses the path of the temporary folder. On destruction the order
    // reverses, so the fixture lets go of the store before the folder is deleted.
    std::shared_ptr<JournalStore> store = JournalStore::defaultStore(home.path());
    // Only computes the path and creates nothing; tests that need the folder itself call mkpath.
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
    // The fixture has already built the store by now, so the absent folder shows that constructing
    // one and asking for its path write nothing.
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Library"))));
}

TEST_F(JournalStoreTest, MissingFileIsAnEmptyJournalAndOnlyAppendCreatesIt)
{
    EXPECT_TRUE(store->load().empty());
    // With no journal there is no entry to replace, so update has nothing to do and must not
    // create folders on the way to finding that out.
    store->update(entry("11111111-2222-3333-4444-555555555555"));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Library"))));
    // Not even a lock file when only the folder is there.
    QDir().mkpath(journalFolder());
    store->update(entry("11111111-2222-3333-4444-555555555555"));
    // Hidden is needed because the store's temporary names begin with a dot and would otherwise go
    // unnoticed. Without NoDotAndDotDot the folder could not count as empty at all.
    EXPECT_TRUE(QDir(journalFolder()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));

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
    // The layout is four-space indentation, keys in alphabetical order and a newline after the
    // closing bracket, with Cyrillic left as plain UTF-8. The ids were given in lower case and
    // come out in upper case. The second item has neither trashedPath nor restoredAt, so those
    // keys are missing from it altogether rather than written as null.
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
    // The entry went in with 10:15:30.750, so what is read back equals the written second and not
    // the original value. Comparing whole entries with the one appended would fail for that
    // reason.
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
    // Append puts entries at the front, so the file now holds "first" (a), "other" (b), "second"
    // (a). The update has to stop at index 0: the older entry with the same id at index 2 keeps
    // its title, and nothing moves.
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
    // Comparing contents would not do here, because a needless rewrite would produce the same
    // bytes. The inode number tells the two apart.
    ASSERT_EQ(::stat(QFile::encodeName(store->fileURL()).constData(), &before), 0);
    store->update(entry("00000000-0000-0000-0000-00000000000f"));
    ASSERT_EQ(::stat(QFile::encodeName(store->fileURL()).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino); // an atomic rewrite would have replaced the inode
}

TEST_F(JournalStoreTest, UnreadableFilesFailEveryReadingOperationAndStayUntouched)
{
    // The starting point for most cases below: a case swaps one fragment of this text, so a single
    // thing is wrong with it. If a fragment ever stops matching, replace changes nothing, the text
    // stays valid and the case fails with "expected a decoding error" instead of passing
    // unnoticed.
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
            // Code 0 marks content that could not be decoded. Failures of the system carry an
            // errno instead, such as EISDIR or ENOSPC in the tests below, so callers can tell the
            // two kinds apart.
            EXPECT_EQ(error.errorCode(), 0);
            EXPECT_TRUE(error.description().startsWith(QStringLiteral("файл журнала повреждён")))
                << error.what();
        }
        // Both writers have to read the present entries before they can add or replace one. If
        // they took an unreadable file for an empty journal, the rewrite would wipe out whatever
        // could still be rescued from it by hand.
        EXPECT_THROW(store->append(entry("00000000-0000-0000-0000-00000000000c")), JournalError);
        EXPECT_THROW(store->update(entry("00000000-0000-0000-0000-000000000001")), JournalError);
        EXPECT_EQ(readAll(store->fileURL()), c.bytes);
    }
    // Proves that the unchanged starting text is readable. Otherwise the derived cases could be
    // failing for some reason they all share, and not for the one they are named after.
    EXPECT_NO_THROW(JournalStore::decode(valid));
}

TEST_F(JournalStoreTest, ClearReplacesEvenAnUnreadableFile)
{
    writeAll(store->fileURL(), QByteArray());
    // Unlike append and update, clear does not depend on the old content, which makes it the way
    // out of a journal that no longer decodes. The zero-byte file planted here is one that load
    // refuses.
    store->clear();
    EXPECT_TRUE(store->load().empty());
}

TEST_F(JournalStoreTest, AFolderInPlaceOfTheFileIsAReadError)
{
    // The path of the journal file itself is made into a folder.
    QDir().mkpath(store->fileURL());
    try {
        store->load();
        FAIL() << "expected an error";
    } catch (const JournalError &error) {
        // Linux lets a folder be opened for reading and reports EISDIR at the first read, so an
        // error met after a successful open must also reach the caller with its errno.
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
    // 13:15:30 at +03:00 is 10:15:30 in UTC, and the nine digits of the fraction are dropped.
    EXPECT_EQ(entries[0].date(), utc("2026-12-31T10:15:30Z"));
    EXPECT_EQ(entries[1].id(), QUuid::fromString(QLatin1String("0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9")));

    // Putting back an unchanged entry still rewrites the file, which shows the normal form of both
    // entries: UTC dates without fractions and upper-case ids, also for the second entry, which
    // was planted in lower case and not updated. The first entry has the nil uuid, so this also
    // shows that it is matched like any other id.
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
    // 23:59:59.500 is 500 ms before the epoch. Dividing -500 by 1000 rounds towards zero and would
    // give 1970-01-01T00:00:00, a second too late; the fraction has to be dropped downwards, to -1
    // s, which is 23:59:59.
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
    // An explicit null means the same as a missing key for the two optional members. The rewrite
    // below then leaves the keys out instead of writing null back.
    EXPECT_FALSE(read.restoredAt().has_value());
    EXPECT_FALSE(read.trashedPath().has_value());
    EXPECT_EQ(read.sizeBytes(), 9007199254740993LL); // above 2^53: kept exactly
    EXPECT_EQ(entries[0].date(), utc("2026-12-31T10:00:00Z"));

    store->update(entries[0]);
    const QByteArray rewritten = readAll(store->fileURL());
    // Unknown keys are tolerated on reading but not carried along, so a rewrite loses "extra" and
    // "note". The last fragment stands for the fraction of the date.
    for (const char *gone : { "extra", "note", "restoredAt", "trashedPath", ".9" })
        EXPECT_FALSE(rewritten.contains(gone)) << gone;
    // The number is 2^53 + 1, which a double cannot hold: had it passed through one on reading or
    // writing, the file would now say 9007199254740992.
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
    // The first five are not valid UTF-8, and one escape stands for one byte. ED B2 80 is what
    // U+DC80 would look like if encoded; taken as one character it could not be told from the
    // escape of a lone byte 80, so its three bytes are escaped separately. EF BF BD is the real
    // character U+FFFD and valid, so it must not be mistaken for the sign of a failed decoding.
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
        // Counting from 1 gives the items distinct ids, none of them nil.
        items.emplace_back(QUuid(quint32(items.size() + 1), 0, 0, 0, 0, 0, 0, 0, 0, 0, 0),
            PathBytes::decoded("/home/u/Library/Caches/" + name),
            PathBytes::decoded("/home/u/.local/share/Trash/files/" + name), PathBytes::decoded(name), 4096);
    }
    store->append(JournalEntry(QUuid::fromString(QLatin1String("00000000-0000-0000-0000-000000000001")),
        utc("2026-12-31T10:15:30Z"), CleanupKind::residue, QStringLiteral("Очистка остатков"), items));

    const QByteArray file = readAll(store->fileURL());
    // QString puts U+FFFD in place of invalid sequences, so the round trip gives the same bytes
    // only if the file was valid UTF-8 to begin with.
    EXPECT_EQ(QString::fromUtf8(file).toUtf8(), file) << "the file is UTF-8";
    for (const Case &c : cases) {
        // The closing quote is part of the searched text, so the name must end right after the
        // expected escapes, with nothing added behind them.
        const QByteArray original
            = "\"originalPath\": \"/home/u/Library/Caches/com.victim.app" + c.written + '"';
        EXPECT_TRUE(file.contains(original)) << original.constData();
    }
    const std::vector<JournalEntry> back = store->load();
    ASSERT_EQ(back.size(), 1u);
    ASSERT_EQ(back[0].items().size(), items.size());
    // The items were built from the cases in the same order, so one index serves both. The bytes
    // are compared as well as the items, since equal strings alone would not show that they turn
    // back into the original file name.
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
    // The folders cannot be made because a regular file stands where one of them belongs. The
    // failure has to arrive as a JournalError, and the obstacle must not be cleared away to make
    // room.
    EXPECT_THROW(store->append(entry("00000000-0000-0000-0000-000000000001")), JournalError);
    EXPECT_EQ(readAll(home.filePath(QStringLiteral("Library"))), QByteArray("x"));
}

TEST_F(JournalStoreTest, ConcurrentAppendsLoseNoEntry)
{
    // An append reads the whole list, adds one entry and writes the list back. If two threads read
    // the same list, the later write would drop the other's entry, so anything below 4 × 10 = 40
    // means that the steps were not kept together.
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

TEST_F(JournalStoreTest, ALoadWhileAnotherThreadAppendsSeesEachFileWhole)
{
    // A reload off the window thread can meet a batch's append: it reads the old file or the new one,
    // never a half-written one. Its own store, so that only the file stands between them.
    constexpr int kAppends = 60;
    // Set by the writer and polled by the reader's loop, so it has to be atomic.
    std::atomic<bool> done { false };
    std::thread writer([&] {
        for (int i = 0; i < kAppends; ++i)
            store->append(JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                CleanupKind::residue, QString::number(i),
                { item("00000000-0000-0000-0000-00000000000A",
                    QStringLiteral("/home/user/Library/Caches/org.example.%1").arg(i)) }));
        done = true;
    });
    JournalStore reader(store->fileURL());
    size_t seen = 0;
    int loads = 0;
    int shrank = 0;
    QStringList errors;
    while (!done) {
        try {
            const size_t count = reader.load().size();
            // The writer only adds entries, so a load with fewer than the one before it saw a
            // state the journal was not in at that moment. Equal counts are fine: the reader may
            // come round twice between two appends.
            shrank += count < seen ? 1 : 0;
            seen = count;
            ++loads;
        } catch (const JournalError &error) {
            // Collected and checked after the join. An exception that left the test here would
            // destroy a thread that is still joinable, and that ends the whole process through
            // std::terminate.
            errors.append(error.description());
        }
    }
    writer.join();
    EXPECT_EQ(errors, QStringList());
    EXPECT_EQ(shrank, 0);
    // Guards against an empty proof: if the writer were done before the loop first ran, the checks
    // above would hold without a single load having competed with it.
    EXPECT_GT(loads, 0);
    EXPECT_EQ(reader.load().size(), size_t(kAppends));
}

TEST_F(JournalStoreTest, FullDiskLeavesThePreviousJournalWhole)
{
    QTemporaryDir mountPoint;
    const QByteArray target = QFile::encodeName(mountPoint.path());
    // A file system of 64 KiB can be filled quickly and without touching the real disk. Mounting
    // needs privileges, so the test is skipped where it is refused.
    if (::mount("tmpfs", target.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here (needs root): " << strerror(errno);
    // Declared after the temporary folder, so it is destroyed first and the mount is gone before
    // the folder gets removed. MNT_DETACH takes the mount out of the tree even if something in it
    // is still open, and the destructor also runs when an assertion ends the test early.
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
        // QFile buffers small writes, so write alone could go on succeeding on a full disk; flush
        // makes each block reach the file system. The loop ends at the first one refused, and the
        // file stays in place to keep the space taken.
        while (filler.write(block) == block.size() && filler.flush()) { }
    }
    // Two hundred items need far more than the part of a 4096-byte block that may still be free,
    // so the write cannot fit by chance.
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
    // The new text must be written in full somewhere else before it takes the journal's place.
    // Writing over the journal itself would have destroyed it by the time the disk turned out to
    // be full.
    EXPECT_EQ(readAll(small.fileURL()), before);
    // No temporary left: the journal, its writers' lock file and the filler.
    EXPECT_EQ(QDir(mountPoint.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

TEST_F(JournalStoreTest, EveryDateThatReadsSurvivesAnAppendAndAReload)
{
    // Offsets carry the first and last years over into the years 0 and 10000 in UTC; those are written
    // with their own year and read back like any other.
    struct Case {
        const char *written;
        const char *utc;
    };
    // A negative offset is added to reach UTC: 9999-12-31T23:59:59 at -01:00 is
    // 10000-01-01T00:59:59. The widest offset, 23:59, sets the outer limits, 10000-01-01T23:58:59
    // at the top and 0000-12-31T00:01:00 at the bottom. Both also appear in their written-out UTC
    // form, since that is what the store will have to read the next time.
    const Case accepted[] = {
        { "9999-12-31T23:59:59-01:00", "10000-01-01T00:59:59Z" },
        { "9999-12-31T23:59:59-23:59", "10000-01-01T23:58:59Z" },
        { "10000-01-01T23:58:59Z", "10000-01-01T23:58:59Z" },
        { "0001-01-01T00:00:00+23:59", "0000-12-31T00:01:00Z" },
        { "0000-12-31T00:01:00Z", "0000-12-31T00:01:00Z" },
        { "0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z" },
        { "2024-02-29T12:00:00.5+03:00", "2024-02-29T09:00:00Z" },
        { "1969-12-31T23:59:59.999Z", "1969-12-31T23:59:59Z" },
    };
    for (const Case &c : accepted) {
        SCOPED_TRACE(c.written);
        const QByteArray date(c.written);
        writeAll(store->fileURL(),
            R"([{"date":")" + date + R"(","id":"00000000-0000-0000-0000-000000000001","kind":"residue",
            "title":"t","items":[{"displayName":"a","id":"00000000-0000-0000-0000-000000000002",
            "originalPath":"/a","sizeBytes":1,"restoredAt":")"
                + date + R"("}]}])");
        const std::vector<JournalEntry> first = store->load();
        ASSERT_EQ(first.size(), 1u);
        // Appending an unrelated entry makes the store decode the planted one and write it out
        // again. The newest comes first, so the planted entry is at index 1 afterwards.
        store->append(entry("00000000-0000-0000-0000-000000000003"));
        const QByteArray bytes = readAll(store->fileURL());
        EXPECT_TRUE(bytes.contains(QByteArray(R"("date": ")") + c.utc + '"')) << bytes.constData();
        EXPECT_TRUE(bytes.contains(QByteArray(R"("restoredAt": ")") + c.utc + '"'));
        const std::vector<JournalEntry> again = store->load();
        ASSERT_EQ(again.size(), 2u);
        // Compared with the first load and not with the planted text: a date may lose its fraction
        // when it is first read, but must not change any more from then on.
        EXPECT_EQ(again[1].date(), first[0].date());
        EXPECT_EQ(again[1].items(), first[0].items());
    }

    // The first three lie outside the limits above; 23:59:59 at -00:01, for one, is already 2
    // January in UTC. Then come values no clock or calendar has here: hour 24, 29 February of a
    // common year, second 60 and an offset of 24 hours. The last four are spellings a looser
    // parser might let through: a point without digits, a leading sign, lower-case letters and a
    // space for the T.
    const char *refused[] = { "10000-01-02T00:00:00Z", "0000-12-30T23:59:59Z", "10000-01-01T23:59:59-00:01",
        "9999-12-31T24:00:00Z", "2023-02-29T00:00:00Z", "2026-12-31T10:00:60Z", "2026-12-31T10:00:00+24:00",
        "2026-12-31T10:00:00.Z", "+2026-12-31T10:00:00Z", "2026-12-31t10:00:00z", "2026-12-31 10:00:00Z" };
    for (const char *date : refused) {
        SCOPED_TRACE(date);
        writeAll(store->fileURL(),
            R"([{"date":")" + QByteArray(date)
                + R"(","id":"00000000-0000-0000-0000-000000000001","kind":"residue","title":"t","items":[]}])");
        EXPECT_THROW(store->load(), JournalError);
    }
}

TEST_F(JournalStoreTest, AnEntryWhoseDateCouldNotBeReadBackIsNotWritten)
{
    store->append(entry("00000000-0000-0000-0000-000000000001"));
    const QByteArray before = readAll(store->fileURL());
    for (const QDateTime &date : { utc("10000-01-02T00:00:00Z"), QDateTime() }) {
        const JournalEntry late(QUuid::createUuid(), date, CleanupKind::residue, QStringLiteral("t"), {});
        // If such an entry reached the file, the next load would refuse the whole journal and not
        // just this entry. The date must therefore be rejected before anything is written, which
        // the comparison of the bytes confirms.
        EXPECT_THROW(store->append(late), JournalError);
        EXPECT_EQ(readAll(store->fileURL()), before);
    }
}

TEST_F(JournalStoreTest, AFifoInPlaceOfTheJournalOrItsLockIsAReadErrorNotAHang)
{
    QDir().mkpath(journalFolder());
    // Two rounds: first the pipe takes the place of the journal, then that of the lock file beside
    // it.
    for (const QString &fifo : { store->fileURL(), store->fileURL() + QStringLiteral(".lock") }) {
        SCOPED_TRACE(fifo.toStdString());
        ::unlink(QFile::encodeName(fifo).constData()); // the lock file a writer left
        // The round with the lock needs a real journal, because an update without one ends before
        // it makes or needs a lock file, and the expected error would not appear.
        if (fifo != store->fileURL())
            writeAll(store->fileURL(), "[]"); // a journal to update
        ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
        // Opening a pipe for reading normally waits until somebody opens it for writing, and
        // nobody does here, so a plain open would hang the test. The operation has to notice the
        // file type and report ESPIPE with its own wording.
        const auto expectNotRegular = [](const std::function<void()> &operation) {
            try {
                operation();
                ADD_FAILURE() << "expected an error";
            } catch (const JournalError &error) {
                EXPECT_EQ(error.errorCode(), ESPIPE);
                EXPECT_EQ(error.description(), QStringLiteral("это не обычный файл."));
            }
        };
        // Load is tried with the pipe as the journal only; with the pipe as the lock, the test
        // makes demands on the two writing operations alone.
        if (fifo == store->fileURL())
            expectNotRegular([this] { store->load(); });
        expectNotRegular([this] { store->append(entry("00000000-0000-0000-0000-000000000001")); });
        expectNotRegular([this] { store->update(entry("00000000-0000-0000-0000-000000000001")); });
        struct stat info { };
        // lstat looks at the name itself. An append that replaced the file by renaming would have
        // left a regular file here.
        ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode)); // not replaced
        ::unlink(QFile::encodeName(fifo).constData());
    }
}

TEST_F(JournalStoreTest, TwoProgramsAppendingAtOnceLoseNoEntry)
{
    // Two separate programs, each with a store of its own: only the lock file beside the journal is shared.
    constexpr int kAppends = 300;
    const QStringList tags { QStringLiteral("first"), QStringLiteral("second") };
    std::vector<std::unique_ptr<QProcess>> programs;
    for (const QString &tag : tags) {
        programs.push_back(std::make_unique<QProcess>());
        programs.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // start does not wait for the program to finish, so both are under way before the loop
        // below waits for the first. Waiting inside this loop would run them one after the other
        // and they would not compete.
        programs.back()->start(
            QStringLiteral(TAVIO_JOURNAL_APPENDER), { store->fileURL(), tag, QString::number(kAppends) });
    }
    for (const auto &program : programs) {
        // The limit is 240000 ms, four minutes for each wait, so that programs blocking each other
        // fail the test instead of stalling it.
        ASSERT_TRUE(program->waitForFinished(240000)) << program->errorString().toStdString();
        EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program->exitCode(), 0);
    }

    const std::vector<JournalEntry> entries = store->load();
    EXPECT_EQ(entries.size(), size_t(tags.size() * kAppends));
    for (const QString &tag : tags) {
        SCOPED_TRACE(tag.toStdString());
        // Each program's entries are all there, newest first.
        QStringList names;
        QStringList expected;
        // The two programs' entries are interleaved in an order that differs from run to run, so
        // they are separated by title first. Prepending turns newest-first into the order of
        // writing, which must be first.0, first.1 and so on up to first.299.
        for (const JournalEntry &entry : entries)
            if (entry.title() == tag)
                names.prepend(entry.items().at(0).displayName());
        for (int i = 0; i < kAppends; ++i)
            expected.append(QStringLiteral("%1.%2").arg(tag).arg(i));
        EXPECT_EQ(names, expected);
    }
}

TEST_F(JournalStoreTest, NamesAreWrittenAsQtsJsonWriterWritesThemAndReadBackUnchanged)
{
    // Journals written before keep their bytes: each name is escaped exactly as QJsonDocument does.
    QString controls;
    // Takes in all 32 control characters, U+0000 included, so the name also shows that a null
    // character does not cut a string short.
    for (char16_t c = 0; c < 0x20; ++c)
        controls += QChar(c);
    // Besides the quoting rules these cover surrogates without a partner, which names do contain
    // because bytes that are not UTF-8 are kept as such, and a leading U+FEFF, which a decoder
    // might drop as a byte-order mark.
    const QString names[] = {
        controls,
        QStringLiteral("\"quoted\" back\\slash /slash \x7f"),
        QStringLiteral("Тест – приложение\u2028\uFFFE"),
        QString::fromUtf16(u"astral \U0001F600 pair"),
        QString::fromUtf16(u"lone \xDC80 low and high \xD800 then text"),
        QString::fromUtf16(u"high at the end \xDBFF"),
        QString::fromUtf16(u"\xDC80\xD800 reversed pair"),
        QString::fromUtf16(u"\uFEFF\uFEFFbyte-order marks, also after an escape \"\uFEFF\uFEFF"),
    };
    for (const QString &name : names) {
        SCOPED_TRACE(name.toStdString());
        JournalItem named(
            QUuid::createUuid(), QStringLiteral("/x/") + name, QStringLiteral("/t/") + name, name, 1);
        const JournalEntry e(
            QUuid::createUuid(), utc("2026-12-31T10:15:30Z"), CleanupKind::residue, name, { named });
        const QByteArray ours = JournalStore::encode({ e });

        // QJsonObject keeps its keys sorted, so the order in which they are inserted here does not
        // matter. The item has no restoredAt, which is why that key is left out.
        QJsonObject item { { QStringLiteral("displayName"), name }, { QStringLiteral("id"), QString() },
            { QStringLiteral("originalPath"), QStringLiteral("/x/") + name },
            { QStringLiteral("sizeBytes"), 1 },
            { QStringLiteral("trashedPath"), QStringLiteral("/t/") + name } };
        item[QStringLiteral("id")] = named.id().toString(QUuid::WithoutBraces).toUpper();
        const QJsonObject object { { QStringLiteral("date"), QStringLiteral("2026-12-31T10:15:30Z") },
            { QStringLiteral("id"), e.id().toString(QUuid::WithoutBraces).toUpper() },
            { QStringLiteral("items"), QJsonArray { item } },
            { QStringLiteral("kind"), QStringLiteral("residue") }, { QStringLiteral("title"), name } };
        // toJson indents by default, so this compares layout, key order and escaping in one go
        // with what the store writes.
        EXPECT_EQ(ours.toStdString(), QJsonDocument(QJsonArray { object }).toJson().toStdString());

        const std::vector<JournalEntry> back = JournalStore::decode(ours);
        ASSERT_EQ(back.size(), 1u);
        EXPECT_EQ(back[0].title(), name);
        EXPECT_EQ(back[0].items(), e.items());
    }
}

TEST_F(JournalStoreTest, ReadingIsStrictJson)
{
    // What Qt's parser lets through but JSON does not is refused; valid forms of every kind are read.
    const QByteArray head
        = R"([{"date":"2026-12-31T10:00:00Z","id":"00000000-0000-0000-0000-000000000001","kind":"residue","items":[],"title":)";
    // The title text follows directly after "title": in the head, so it must bring its own quotes.
    // It may also go on with further members, which is how the cases reach the parsing of values
    // that the journal itself does not use.
    struct Case {
        const char *title;
        bool valid;
    };
    // C0 80 is a two-byte form of U+0000, ED A0 80 would be U+D800, F4 90 80 80 would be U+110000,
    // and a D1 right before the quote lacks its second byte. The "extra" cases show that an
    // unknown member is still checked for its syntax although its value is thrown away.
    const Case cases[] = {
        { R"("a\u00e9\/\"\\\b\f\n\r\t")", true },
        { "\"\xD1\x82\xD0\xB5\xD1\x81\xD1\x82\"", true },
        { R"("unknown escape \x")", false },
        { "\"raw control \x01\"", false },
        { "\"overlong \xC0\x80\"", false },
        { "\"encoded surrogate \xED\xA0\x80\"", false },
        { "\"beyond U+10FFFF \xF4\x90\x80\x80\"", false },
        { "\"cut \xD1\"", false },
        { R"("short \u12")", false },
        { R"("t","extra":[1,-0.5e+3,{"a":[true,false,null]},{}])", true },
        { R"("t","extra":.5)", false },
        { R"("t","extra":01)", false },
        { R"("t","extra":nul)", false },
        { R"("t",})", false },
        { R"("t"}],)", false },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.title);
        const QByteArray bytes = head + c.title + "}]";
        if (c.valid)
            EXPECT_NO_THROW(JournalStore::decode(bytes));
        else
            EXPECT_THROW(JournalStore::decode(bytes), JournalError);
    }
    // Nesting in an unknown member is bounded, not followed into a stack overflow.
    EXPECT_THROW(JournalStore::decode(head + R"("t","x":)" + QByteArray(100000, '[') + "}]"), JournalError);
    // A byte-order mark before the document is accepted, but a second document after the first one
    // or a comma before the closing bracket is not.
    EXPECT_NO_THROW(JournalStore::decode("\xEF\xBB\xBF[]"));
    EXPECT_THROW(JournalStore::decode("[] []"), JournalError);
    EXPECT_THROW(JournalStore::decode("[1,]"), JournalError);
}

TEST_F(JournalStoreTest, SizesAreTheExactIntegersOfTheSignedRange)
{
    const QByteArray head
        = R"([{"date":"2026-12-31T10:00:00Z","id":"00000000-0000-0000-0000-000000000001","kind":"residue","title":"t","items":[{"displayName":"a","id":"00000000-0000-0000-0000-000000000002","originalPath":"/a","sizeBytes":)";
    struct Case {
        const char *size;
        std::optional<qint64> value;
    };
    // A case without a value must be refused. What counts is the number and not its spelling: 1.0
    // and 4e3 are whole and pass, 1.5 is not. 9.3e18 lies just above the largest qint64, about
    // 9.22e18, and must be refused rather than cut down to it; 1e400 is beyond even a double.
    const Case cases[] = {
        { "-9223372036854775808", std::numeric_limits<qint64>::min() },
        { "9223372036854775807", std::numeric_limits<qint64>::max() },
        { "-9223372036854775809", std::nullopt }, // Qt's parser turned this into the minimum
        { "1.0", 1 },
        { "4e3", 4000 },
        { "-0", 0 },
        { "1.5", std::nullopt },
        { "1e400", std::nullopt },
        { "9.3e18", std::nullopt },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        const QByteArray bytes = head + c.size + "}]}]";
        if (c.value)
            EXPECT_EQ(JournalStore::decode(bytes).at(0).items().at(0).sizeBytes(), *c.value);
        else
            EXPECT_THROW(JournalStore::decode(bytes), JournalError);
    }
}

TEST_F(JournalStoreTest, TheTemporaryFileOfAWriteCutOffIsRemovedByTheNextWrite)
{
    // The 3000 entries make each append rewrite a large file, so that its temporary file exists
    // long enough to be seen and the writer can be killed while it is there.
    std::vector<JournalEntry> entries;
    for (int i = 0; i < 3000; ++i)
        entries.emplace_back(QUuid::createUuid(), utc("2026-12-31T10:15:30Z"), CleanupKind::residue,
            QStringLiteral("Очистка остатков"),
            std::vector<JournalItem> { JournalItem(QUuid::createUuid(),
                QStringLiteral("/home/someone/Library/Caches/org.example.%1").arg(i), std::nullopt,
                QStringLiteral("org.example"), 4096) });
    writeAll(store->fileURL(), JournalStore::encode(entries));
    const QRegularExpression temporaryName(QStringLiteral("^\\.journal\\.json\\.[A-Za-z0-9]{6}$"));
    // Hidden is needed for names with a leading dot. Links and folders are filtered out, so the
    // link and the folder planted further down do not count as leftovers although their names fit
    // the pattern.
    const auto temporaries = [&] {
        QStringList found;
        const QFileInfoList listed
            = QDir(journalFolder())
                  .entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QFileInfo &info : listed) {
            if (temporaryName.match(info.fileName()).hasMatch())
                found.append(info.fileName());
        }
        return found;
    };

    // Another program appends again and again and is killed in the middle of a write, until one kill
    // leaves the write's temporary file behind.
    QStringList left;
    // A kill may come too late, after the temporary file has already become the journal. Then
    // nothing is left behind and another writer is started, at most 50 times.
    for (int attempt = 0; attempt < 50 && left.isEmpty(); ++attempt) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must not leave this block, or it would carry on with the test as a second
        // copy. It loops until SIGKILL, which runs no destructors, so it also cannot delete the
        // temporary home that the parent still uses.
        if (child == 0) {
            JournalStore writer(store->fileURL());
            for (;;)
                writer.append(entry("00000000-0000-0000-0000-000000000001"));
        }
        // Polls without a pause, since the file may be gone again within a moment.
        while (temporaries().isEmpty()) { }
        ::kill(child, SIGKILL);
        int status = 0;
        // The child has to be gone before the folder is listed again. Until then it could still
        // finish the write, and the list would not be final.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        left = temporaries();
    }
    ASSERT_FALSE(left.isEmpty());

    // Only our own temporary name, only a regular file, never through a link.
    const QString outside = home.filePath(QStringLiteral("outside.txt"));
    writeAll(outside, "not ours");
    const QString folder = journalFolder() + QLatin1Char('/');
    // The planted names differ from a real leftover in one respect each: this one fits the pattern
    // but is a link, the next is a folder, "Longer7" has seven characters in place of six, and the
    // last lacks the leading dot.
    ASSERT_TRUE(QFile::link(outside, folder + QStringLiteral(".journal.json.Link12")));
    ASSERT_TRUE(QDir().mkdir(folder + QStringLiteral(".journal.json.Dir123")));
    writeAll(folder + QStringLiteral(".journal.json.Longer7"), "not ours");
    writeAll(folder + QStringLiteral("journal.json.Abc123"), "not ours");

    store->append(entry("00000000-0000-0000-0000-000000000002"));
    EXPECT_TRUE(temporaries().isEmpty()) << temporaries().join(u' ').toStdString();
    for (const char *name :
        { ".journal.json.Link12", ".journal.json.Dir123", ".journal.json.Longer7", "journal.json.Abc123" })
        EXPECT_TRUE(QFileInfo(folder + QLatin1String(name)).isSymLink()
            || QFileInfo::exists(folder + QLatin1String(name)))
            << name;
    // The link's target is checked too, since a removal that followed the link would have hit a
    // file outside the journal's folder.
    EXPECT_EQ(readAll(outside), QByteArray("not ours"));
    EXPECT_EQ(
        store->load().front().id(), QUuid::fromString(QLatin1String("00000000-0000-0000-0000-000000000002")));
}

TEST_F(JournalStoreTest, ARunningRecordIsShownAndOneCutOffIsFoldedInOnce)
{
    store->append(entry("00000000-0000-0000-0000-0000000000AA"));
    const QByteArray before = readAll(store->fileURL());
    // The batch is recorded in two calls with one item each and the same id, so a correct reading
    // joins them into a single entry with both items.
    const JournalEntry batch = entry("00000000-0000-0000-0000-0000000000BB",
        { item("00000000-0000-0000-0000-000000000001", QStringLiteral("/home/someone/Library/Caches/a")),
            item("00000000-0000-0000-0000-000000000002", QStringLiteral("/home/someone/Library/Caches/b")) });
    const auto recordNames = [&] {
        return QDir(journalFolder())
            .entryList({ QStringLiteral(".journal.json.run-*") }, QDir::Files | QDir::Hidden | QDir::System);
    };
    // Sums up an entry as the last two digits of its id and its number of items, so the batch
    // reads "bb:2". The letters are lower case because QUuid writes them that way, whatever the
    // case of the text it was made from.
    const auto ids = [](const std::vector<JournalEntry> &entries) {
        QStringList out;
        for (const JournalEntry &e : entries)
            out.append(e.id().toString(QUuid::WithoutBraces).right(2) + QLatin1Char(':')
                + QString::number(e.items().size()));
        return out;
    };
    {
        // The scope stands for the life of the writing program: leaving it destroys the recording
        // without a commit, as if the program had ended in the middle of its work.
        std::unique_ptr<JournalRecording> recording = store->startRecording();
        recording->addMoved(entry("00000000-0000-0000-0000-0000000000BB", { batch.items()[0] }));
        recording->addMoved(entry("00000000-0000-0000-0000-0000000000BB", { batch.items()[1] }));
        // Running: shown by every load, written to the journal file by none.
        EXPECT_EQ(ids(store->load()), (QStringList { QStringLiteral("bb:2"), QStringLiteral("aa:0") }));
        // While the recording is alive, load joins its items into the result in memory alone.
        // Folding them into the file now would interfere with a batch that is still growing.
        EXPECT_EQ(readAll(store->fileURL()), before);
        // Cut off: its writer goes without a commit.
    }
    ASSERT_EQ(recordNames().size(), 1);
    // This load does more than read: it finds a record whose writer is gone, moves the entry into
    // the journal file and deletes the record. The record's name must therefore be checked before
    // it, and the file's own content after it.
    EXPECT_EQ(ids(store->load()), (QStringList { QStringLiteral("bb:2"), QStringLiteral("aa:0") }));
    EXPECT_TRUE(recordNames().isEmpty());
    EXPECT_EQ(ids(JournalStore::decode(readAll(store->fileURL()))),
        (QStringList { QStringLiteral("bb:2"), QStringLiteral("aa:0") }));

    // A commit cut off after its journal write and before the record went: the entry stays one entry.
    {
        std::unique_ptr<JournalRecording> recording = store->startRecording();
        recording->addMoved(entry("00000000-0000-0000-0000-0000000000CC", { batch.items()[0] }));
        // The plain append plays the part of the commit's journal write, while the record with the
        // same id is still there. The next load must recognise the id and just drop the record,
        // giving one "cc:1" and neither a second entry nor a doubled item.
        store->append(entry("00000000-0000-0000-0000-0000000000CC", { batch.items()[0] }));
    }
    EXPECT_EQ(ids(store->load()),
        (QStringList { QStringLiteral("cc:1"), QStringLiteral("bb:2"), QStringLiteral("aa:0") }));
    EXPECT_TRUE(recordNames().isEmpty());
}
