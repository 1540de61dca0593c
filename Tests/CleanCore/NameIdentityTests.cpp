// Names as Linux file systems keep them: bytes that need not be UTF-8, and canonically equivalent
// spellings that are two files. Each item listed is the item moved, and comes back byte for byte.

#include "AppScanner.h"
#include "CleanupTestHome.h"
#include "DuplicateScanner.h"
#include "Hashing.h"
#include "Platform/PathBytes.h"
#include <RawTree.h>

#include <gtest/gtest.h>

#include <QDir>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace CleanCore;
using namespace CleanCore::Testing;
using namespace TestSupport;

namespace {

// Gives the bytes a system call would receive for a program path. encoded() returns an empty array
// for a text that no name decodes to, so comparing the result with real bytes fails instead of
// matching by accident.
QByteArray raw(const QString &path)
{
    return PathBytes::encoded(path);
}

// Lists a folder with readdir rather than through the file manager under test, so the names are
// exactly what the kernel stores. A folder that cannot be opened gives an empty list, the same as
// an empty folder.
QList<QByteArray> rawNamesIn(const QByteArray &folder)
{
    QList<QByteArray> names;
    DIR *dir = ::opendir(folder.constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        // readdir reports these two for the folder itself and its parent; they are not items in
        // it.
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    // readdir promises no order, so the names are sorted to make lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

// Keeps the report's order. QString equality compares code units, so two canonically equivalent
// spellings in the result still count as different paths.
QStringList movedOf(const TrashReport &report)
{
    QStringList out;
    for (const MovedItem &item : report.moved())
        out.append(item.originalPath());
    return out;
}

// A name that is not UTF-8, and the name the lossy decoding turned it into (the sibling that used to
// be moved in its place).
struct BadName {
    // Becomes part of the test's name below, so it must be unique and consist of ASCII letters,
    // digits or underscores, as GoogleTest requires.
    const char *label;
    QByteArray bytes;
};

// The last byte of each entry is 0x80 or above, so decoding always escapes it; the journal check
// below relies on that. None contains the byte 0x2F, so the kernel takes each as part of a single
// name, never as a separator.
const BadName kBadNames[] = {
    { "xFF", QByteArray("\xFF") },
    { "loneC3", QByteArray("\xC3") },
    { "overlongSlash2", QByteArray("\xC0\xAF") },
    { "overlongSlash3", QByteArray("\xE0\x80\xAF") },
    { "overlongSlash4", QByteArray("\xF0\x80\x80\xAF") },
    { "encodedSurrogate", QByteArray("\xED\xB2\x80") },
    { "aboveUnicode", QByteArray("\xF4\x90\x80\x80") },
    { "truncatedEuro", QByteArray("\xE2\x82") },
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BadName. Without it a failure would print the struct's own memory instead of a readable label.
void PrintTo(const BadName &name, std::ostream *os)
{
    *os << name.label;
}

} // namespace

// Covers both directions: bytes that are not UTF-8 become one escape each and return unchanged,
// while valid names decode exactly as ordinary UTF-8 and are never reported as escaped.
TEST(PathBytes, EveryNameComesBackByteForByte)
{
    // U+1F480 and U+10080 end in units that escapes use, as halves of a pair; a byte order mark at the
    // start of a name is a character of it.
    const QByteArray valid[] = { "plain", "caf\xC3\xA9", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80", "\xE2\x82\xAC",
        "\xF0\x9F\x92\x80", "\xF0\x90\x82\x80", "\xEF\xBB\xBFname", "\xEF\xBB\xBF\xEF\xBB\xBF" };
    for (const BadName &name : kBadNames) {
        SCOPED_TRACE(name.label);
        // The "/x" after the bad bytes shows that an incomplete sequence does not swallow the
        // character that follows it.
        const QByteArray bytes = "com.victim.app" + name.bytes + "/x";
        const QString text = PathBytes::decoded(bytes);
        EXPECT_EQ(PathBytes::encoded(text), bytes);
        EXPECT_TRUE(PathBytes::hasEscapedBytes(text));
        // Each byte that is not part of valid UTF-8 is one escape, never U+FFFD.
        EXPECT_FALSE(text.contains(QChar(QChar::ReplacementCharacter)));
        // The valid part has 16 characters, so a name with one bad byte decodes to 17 and one with
        // four bad bytes to 20.
        EXPECT_EQ(text.size(), qsizetype(QByteArray("com.victim.app/x").size() + name.bytes.size()));
        // The sibling's name holds what lossy decoding makes of the same bytes. If both decoded to
        // one text, an action on one file could reach the other.
        const QString sibling = PathBytes::decoded("com.victim.app" + lossyOf(name.bytes) + "/x");
        EXPECT_NE(text, sibling);
        // On screen each such byte is U+FFFD.
        const QString shown = PathBytes::displayText(text);
        EXPECT_FALSE(PathBytes::hasEscapedBytes(shown));
        // The count is per byte, not per broken sequence: three bad bytes are shown as three
        // replacement characters.
        EXPECT_EQ(shown.count(QChar(QChar::ReplacementCharacter)), name.bytes.size());
        EXPECT_TRUE(shown.startsWith(QStringLiteral("com.victim.app\uFFFD")));
    }
    // The list includes a name that really contains U+FFFD (EF BF BD). It is valid UTF-8, so it
    // must not be mistaken for an escaped byte.
    for (const QByteArray &bytes : valid) {
        const QString text = PathBytes::decoded(bytes);
        EXPECT_EQ(text.toUtf8(), bytes);
        EXPECT_EQ(PathBytes::encoded(text), bytes);
        EXPECT_FALSE(PathBytes::hasEscapedBytes(text));
        EXPECT_EQ(PathBytes::displayText(text), text);
    }
    // Shows the mapping itself: an escape is 0xDC00 plus the byte, so FF becomes U+DCFF.
    EXPECT_EQ(PathBytes::decoded(QByteArray("a\xFF")), QStringLiteral("a") + QChar(0xDCFF));
    // U+1F4FF (D83D DCFF) and then the byte FF (DCFF): only the second is an escape.
    EXPECT_EQ(PathBytes::displayText(PathBytes::decoded(QByteArray("\xF0\x9F\x93\xBF\xFF"))),
        QStringLiteral("\U0001F4FF\uFFFD"));
}

// displayText() swaps each control for one U+FFFD, but that is for the screen only: decoded() and
// encoded() keep the control, so the file can still be found.
TEST(PathBytes, BidirectionalControlsInANameAreShownAsReplacementCharacters)
{
    // Each embedding, override or isolate would reorder the text after it, the text around the name too.
    const QString controls[] = { QStringLiteral("\u202A"), QStringLiteral("\u202B"), QStringLiteral("\u202C"),
        QStringLiteral("\u202D"), QStringLiteral("\u202E"), QStringLiteral("\u2066"),
        QStringLiteral("\u2067"), QStringLiteral("\u2068"), QStringLiteral("\u2069") };
    for (const QString &control : controls) {
        // The controls are invisible, so the trace gives the code unit in hexadecimal, such as
        // 202a.
        SCOPED_TRACE(QString::number(control.at(0).unicode(), 16).toStdString());
        EXPECT_TRUE(PathBytes::isBidiControl(control.at(0)));
        EXPECT_EQ(PathBytes::displayText(QStringLiteral("RTL ") + control + QStringLiteral("evil")),
            QStringLiteral("RTL \uFFFDevil"));
    }
    // Right-to-left letters and the marks, which reorder nothing around them, stay as they are.
    for (const QString &text : { QStringLiteral("שלום.txt"), QStringLiteral("a\u200Fb\u200Ec"),
             QStringLiteral("\u2065\u206A\u2029") }) {
        // The last text holds U+2065 and U+206A, the neighbours of the range U+2066 to U+2069, and
        // U+2029, just below U+202A. A range that reached one too far on those sides would fail
        // here.
        EXPECT_EQ(PathBytes::displayText(text), text);
    }
    // The bytes of the name on disk are untouched.
    const QByteArray bytes = "RTL \xE2\x80\xAE"
                             "evil";
    // E2 80 AE is U+202E in UTF-8. The literal above is split in two because "e" is a hexadecimal
    // digit and would otherwise be read as part of the escape before it.
    EXPECT_EQ(PathBytes::encoded(PathBytes::decoded(bytes)), bytes);
}

// encoded() answers such a text with an empty array, which callers have to treat as a refusal.
// Accepting the first one would give a single file two texts: the forged pair, and the "é" that
// decoding really yields. The last one stands for the byte 41, which is plain ASCII and never
// escaped.
TEST(PathBytes, TextsNoNameDecodesToAreRefused)
{
    // Escapes that together are valid UTF-8 would name "é"; other lone surrogates name nothing at all.
    const QString forged[] = {
        QString(QChar(0xDCC3)) + QChar(0xDCA9),
        QStringLiteral("a") + QChar(0xD83D),
        QStringLiteral("a") + QChar(0xDE00) + QStringLiteral("b"),
        QStringLiteral("a") + QChar(0xDC41),
    };
    for (const QString &text : forged)
        EXPECT_TRUE(PathBytes::encoded(text).isEmpty());
    // U+1F600 is the pair D83D DE00, the same two units refused above when each stood alone. Only
    // unpaired ones are rejected.
    EXPECT_EQ(PathBytes::encoded(QStringLiteral("\U0001F600")), QByteArray("\xF0\x9F\x98\x80"));
}

namespace {

// Runs each TEST_P once for every bad name, each time with a new home, so nothing carries over
// between names.
class ByteExactNames : public ::testing::TestWithParam<BadName> {
protected:
    CleanupTestHome fixture;
    // Initialised from fixture, so it must be declared after it. This order also destroys the
    // service before the home it came from.
    std::unique_ptr<CleanupService> service = fixture.service();
};

} // namespace

// Follows one item through its whole life: listed, moved to the Trash, recorded there and in the
// journal, then restored. The lossy sibling lies beside it throughout and must never be touched.
TEST_P(ByteExactNames, ALeftoverIsListedMovedRecordedAndPutBackExactly)
{
    const QString caches = fixture.libraryFolder(ResidueKind::caches);
    ASSERT_TRUE(QDir().mkpath(caches));
    const QByteArray victim = raw(caches) + "/com.victim.app" + GetParam().bytes;
    const QByteArray sibling = raw(caches) + "/com.victim.app" + lossyOf(GetParam().bytes);
    ASSERT_TRUE(makeRawFolder(victim) && makeRawFolder(sibling));
    // Different contents reveal which of the two folders was really moved, even if the names were
    // mixed up.
    ASSERT_TRUE(writeRaw(victim + "/data", "victim") && writeRaw(sibling + "/data", "sibling"));

    const auto listing = fixture.files->contentsOfDirectory(caches, {});
    ASSERT_TRUE(listing.ok());
    QList<QByteArray> listed;
    for (const FileEntry &entry : listing.value())
        listed.append(raw(entry.path));
    // The order of the listing is not what is tested, so both sides are sorted as bytes.
    std::sort(listed.begin(), listed.end());
    QList<QByteArray> expected { victim, sibling };
    std::sort(expected.begin(), expected.end());
    // A mismatch ends the test here, before anything is moved.
    ASSERT_EQ(listed, expected);

    // Only the victim is handed to the service, as the decoded text of its bytes.
    const QString path = PathBytes::decoded(victim);
    const TrashReport report
        = service->trashResidues({ CleanupTestHome::residue(path, ResidueKind::caches) });
    EXPECT_TRUE(report.failures().empty());
    EXPECT_EQ(movedOf(report), QStringList { path });
    EXPECT_FALSE(existsRaw(victim));
    EXPECT_EQ(readRaw(sibling + "/data"), QByteArray("sibling"));

    // The Trash holds it under its own bytes, and its record names them percent-encoded.
    const QByteArray trashName = "com.victim.app" + GetParam().bytes;
    // Comparing the whole list also proves that nothing else landed in the Trash.
    EXPECT_EQ(rawNamesIn(raw(fixture.trashFiles())), QList<QByteArray> { trashName });
    EXPECT_EQ(readRaw(raw(fixture.trashFiles()) + '/' + trashName + "/data"), QByteArray("victim"));
    const QByteArray record = readRaw(raw(fixture.trashInfo()) + '/' + trashName + ".trashinfo");
    // Slashes stay unencoded, while a byte such as FF is written as %FF. Matching from newline to
    // newline means that extra text on the line would fail.
    EXPECT_TRUE(record.contains("\nPath=" + victim.toPercentEncoding("/") + '\n')) << record.constData();

    // The journal keeps the escaped bytes as \udcXX and reads them back exactly.
    const QByteArray journal = readRaw(raw(fixture.journalFile()));
    EXPECT_TRUE(journal.contains(
        QByteArray("\\udc") + QByteArray::number(static_cast<unsigned char>(GetParam().bytes.back()), 16)))
        << journal.constData();
    const std::vector<JournalEntry> entries = fixture.journal()->load();
    // The sizes are asserted because the lines below index the first entry and its first item.
    ASSERT_EQ(entries.size(), 1u);
    ASSERT_EQ(entries[0].items().size(), 1u);
    EXPECT_EQ(raw(entries[0].items()[0].originalPath()), victim);
    // The Trash path is optional, so it is checked before being dereferenced.
    ASSERT_TRUE(entries[0].items()[0].trashedPath());
    EXPECT_EQ(raw(*entries[0].items()[0].trashedPath()), raw(fixture.trashFiles()) + '/' + trashName);

    // The journal entry's id is all that undo gets, so the exact name has to come from what was
    // recorded.
    const UndoReport undo = service->undo(entries[0].id());
    EXPECT_TRUE(undo.failures().empty());
    EXPECT_EQ(undo.restored(), QStringList { path });
    EXPECT_EQ(readRaw(victim + "/data"), QByteArray("victim"));
    EXPECT_EQ(readRaw(sibling + "/data"), QByteArray("sibling"));
    // Putting the item back also removes its record, so no .trashinfo file is left without its
    // item.
    EXPECT_TRUE(rawNamesIn(raw(fixture.trashInfo())).isEmpty());
}

// Uses the same fixture as a plain TEST_F, so it runs once and must not call GetParam().
TEST_F(ByteExactNames, ANameStartingWithAByteOrderMarkIsListedApartFromTheNameWithout)
{
    const QByteArray folder = raw(fixture.home()) + "/Files";
    ASSERT_TRUE(makeRawFolder(folder));
    // A decoder that drops a leading byte order mark would turn both names into "name", and one
    // file would be listed twice.
    ASSERT_TRUE(writeRaw(folder + "/\xEF\xBB\xBFname", "marked") && writeRaw(folder + "/name", "plain"));
    const auto listing = fixture.files->contentsOfDirectory(PathBytes::decoded(folder), {});
    ASSERT_TRUE(listing.ok());
    QList<QByteArray> listed;
    for (const FileEntry &entry : listing.value())
        listed.append(raw(entry.path));
    std::sort(listed.begin(), listed.end());
    // The plain name comes first because bytes are compared as unsigned values: "n" is 6E and the
    // mark starts with EF.
    EXPECT_EQ(listed, (QList<QByteArray> { folder + "/name", folder + "/\xEF\xBB\xBFname" }));
}

// Both bundles have the same bundle identifier and the same property list, so only the path tells
// them apart. The scanner must report two applications, not one.
TEST_P(ByteExactNames, AnApplicationIsListedBesideItsLossySibling)
{
    const QByteArray plist = TestSupport::plistBytes(
        QVariantMap { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.victim") } },
        TestSupport::PlistFormat::xml);
    const QByteArray victim = raw(fixture.applications()) + "/Victim" + GetParam().bytes + ".app";
    const QByteArray sibling = raw(fixture.applications()) + "/Victim" + lossyOf(GetParam().bytes) + ".app";
    for (const QByteArray &bundle : { victim, sibling }) {
        ASSERT_TRUE(makeRawFolder(bundle) && makeRawFolder(bundle + "/Contents"));
        ASSERT_TRUE(writeRaw(bundle + "/Contents/Info.plist", plist));
    }
    const InstalledAppsResult result
        = AppScanner(fixture.files, fixture.home()).scan(QStringList { fixture.applications() });
    QList<QByteArray> listed;
    for (const InstalledApp &app : result.apps())
        listed.append(raw(app.path()));
    std::sort(listed.begin(), listed.end());
    QList<QByteArray> expected { victim, sibling };
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);
    EXPECT_TRUE(result.warnings().isEmpty()) << result.warnings().join('\n').toStdString();
}

// The scan has to find two copies under their own names. Then the sibling is kept and the victim
// moved, which would go wrong if both paths led to one file.
TEST_P(ByteExactNames, ADuplicateCopyIsNeverItsOwnSibling)
{
    const QString root = fixture.home() + QStringLiteral("/Files");
    ASSERT_TRUE(QDir().mkpath(root));
    const QByteArray content(3000, 'c');
    const QByteArray victim = raw(root) + "/copy" + GetParam().bytes;
    const QByteArray sibling = raw(root) + "/copy" + lossyOf(GetParam().bytes);
    ASSERT_TRUE(writeRaw(victim, content) && writeRaw(sibling, content));

    const DuplicateScanResult result
        = DuplicateScanner(fixture.files, fixture.home()).scan({ root }, 1, false);
    // Asserted because the group is indexed next.
    ASSERT_EQ(result.groups().size(), 1u);
    QList<QByteArray> listed;
    for (const DuplicateFile &file : result.groups()[0].files())
        listed.append(raw(file.path()));
    std::sort(listed.begin(), listed.end());
    QList<QByteArray> expected { victim, sibling };
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(listed, expected);

    const DuplicateGroup &group = result.groups()[0];
    // The first path is the copy to keep, the list holds the copies to move. Hash and size are
    // taken from the scan, so the service gets the values of the content that was actually found.
    const TrashReport report
        = service->trashDuplicates({ DuplicateCleanupGroup(PathBytes::decoded(sibling),
                                       { PathBytes::decoded(victim) }, group.hash(), group.sizeBytes()) },
            { root });
    EXPECT_TRUE(report.failures().empty());
    EXPECT_EQ(movedOf(report), QStringList { PathBytes::decoded(victim) });
    EXPECT_FALSE(existsRaw(victim));
    EXPECT_EQ(readRaw(sibling), content);
}

// The second argument names each run by its label, as in
// Names/ByteExactNames.ADuplicateCopyIsNeverItsOwnSibling/xFF.
INSTANTIATE_TEST_SUITE_P(Names, ByteExactNames, ::testing::ValuesIn(kBadNames),
    [](const auto &param) { return param.param.label; });

namespace {

// "café" spelled with one precomposed character and with "e" + a combining accent.
const QString kComposed = QStringLiteral("caf\u00e9");
// Five code units against four in the other spelling, and different bytes on disk: 65 CC 81 in
// place of C3 A9.
const QString kDecomposed = QStringLiteral("cafe\u0301");

// Plain fixture for names that are valid UTF-8, so the texts themselves are compared and no raw
// bytes are needed.
class CanonicalTwins : public ::testing::Test {
protected:
    CleanupTestHome fixture;
    std::unique_ptr<CleanupService> service = fixture.service();
};

} // namespace

TEST_F(CanonicalTwins, BothLeftoversAreMovedAndCounted)
{
    const QString caches = fixture.libraryFolder(ResidueKind::caches);
    const QString composed = caches + QStringLiteral("/com.") + kComposed + QStringLiteral(".one");
    const QString decomposed = caches + QStringLiteral("/com.") + kDecomposed + QStringLiteral(".one");
    ASSERT_TRUE(writeFileAt(composed + QStringLiteral("/a"), "composed"));
    ASSERT_TRUE(writeFileAt(decomposed + QStringLiteral("/a"), "decomposed"));
    // Confirms that the file system kept the spellings apart; one that normalises names would
    // leave a single folder and make the rest meaningless.
    ASSERT_EQ(sortedNamesIn(caches).size(), 2);

    // Both go into one call, so removing repeated paths by canonical equivalence would lose the
    // second.
    const TrashReport report
        = service->trashResidues({ CleanupTestHome::residue(composed, ResidueKind::caches),
            CleanupTestHome::residue(decomposed, ResidueKind::caches) });
    EXPECT_TRUE(report.failures().empty());
    EXPECT_EQ(movedOf(report), (QStringList { composed, decomposed }));
    EXPECT_TRUE(sortedNamesIn(caches).isEmpty());
    // One call makes one journal entry with two items. at() throws if the journal is empty, where
    // an index would be undefined behaviour.
    EXPECT_EQ(fixture.journal()->load().at(0).items().size(), 2u);
}

// The identifiers also differ in spelling only, so neither path nor identifier may be compared by
// canonical equivalence when the list is built.
TEST_F(CanonicalTwins, BothApplicationsAreListed)
{
    for (const QString &name : { kComposed, kDecomposed })
        fixture.makeApp(
            fixture.applications(), name + QStringLiteral(".app"), QStringLiteral("org.example.") + name);
    const InstalledAppsResult result
        = AppScanner(fixture.files, fixture.home()).scan(QStringList { fixture.applications() });
    QStringList paths;
    for (const InstalledApp &app : result.apps())
        paths.append(app.path());
    paths.sort();
    QStringList expected { fixture.applications() + QLatin1Char('/') + kComposed + QStringLiteral(".app"),
        fixture.applications() + QLatin1Char('/') + kDecomposed + QStringLiteral(".app") };
    expected.sort();
    EXPECT_EQ(paths, expected);
}

// The kept file and the moved one differ only in spelling. Treating them as the same path would
// either refuse the move or put the kept copy at risk.
TEST_F(CanonicalTwins, OneTwinIsKeptAndTheOtherMoves)
{
    const QString root = fixture.home() + QStringLiteral("/Files");
    const QString composed = root + QLatin1Char('/') + kComposed + QStringLiteral(".bin");
    const QString decomposed = root + QLatin1Char('/') + kDecomposed + QStringLiteral(".bin");
    const QByteArray content(3000, 't');
    ASSERT_TRUE(writeFileAt(composed, content) && writeFileAt(decomposed, content));

    const DuplicateScanResult result
        = DuplicateScanner(fixture.files, fixture.home()).scan({ root }, 1, false);
    ASSERT_EQ(result.groups().size(), 1u);
    ASSERT_EQ(result.groups()[0].files().size(), 2u);
    const DuplicateGroup &group = result.groups()[0];

    const TrashReport report = service->trashDuplicates(
        { DuplicateCleanupGroup(composed, { decomposed }, group.hash(), group.sizeBytes()) }, { root });
    EXPECT_TRUE(report.failures().empty());
    EXPECT_EQ(movedOf(report), QStringList { decomposed });
    EXPECT_EQ(readFileAt(composed), content);
    EXPECT_FALSE(existsNoFollow(decomposed));
}
