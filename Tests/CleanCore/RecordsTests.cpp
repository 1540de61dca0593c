/*
 * Pins down the value rules of the app, residue, journal and duplicate records: equality, hashing,
 * derived totals and the fixed texts of their enums. Small builders make records around one
 * reference moment, and the tests feed them through tables of cases. expectFieldwiseEquality is
 * shared by the record tests and takes variants that each differ from a base in one respect.
 * Nothing here touches the disk, so the paths are plain text and need not exist.
 */
#include "AppRecords.h"
#include "DuplicateRecords.h"
#include "JournalRecords.h"

#include <gtest/gtest.h>

#include <QHash>
#include <QTimeZone>

#include <functional>
#include <limits>

using namespace CleanCore;

namespace {

// A fixed moment in UTC keeps the age checks independent of the clock and time zone of the machine
// that runs them.
const QDateTime kReference = QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC);

// The date and its source are present together or absent together: without lastUsed the source is
// nullopt too. The modification date lies 800 days back, beyond every threshold used below, so an
// app without a last use would come out as old if isOld fell back to it.
InstalledApp makeApp(std::optional<QDateTime> lastUsed)
{
    return InstalledApp(QStringLiteral("Редактор"), QStringLiteral("org.example.editor"),
        QStringLiteral("2.1"), QStringLiteral("/Applications/Редактор.app"), 4096, lastUsed,
        lastUsed ? std::optional(LastUsedSource::spotlight) : std::nullopt, kReference.addDays(-800), false);
}

// An orphan has an identifier but no owner, so both owner fields are absent for orphanIdentifier
// and filled for the other confidences.
ResidueItem makeResidue(ResidueConfidence confidence)
{
    const bool owned = confidence != ResidueConfidence::orphanIdentifier;
    return ResidueItem(QStringLiteral("org.example.editor"), ResidueKind::caches,
        QStringLiteral("/home/u/Library/Caches/org.example.editor"), 8192, kReference, confidence,
        QStringLiteral("org.example.editor"),
        owned ? std::optional(QStringLiteral("org.example.editor")) : std::nullopt,
        owned ? std::optional(QStringLiteral("Редактор")) : std::nullopt);
}

// The date comes before the size here, the reverse of the DuplicateFile constructor, so that most
// calls can leave the size at 100.
DuplicateFile file(const char *path, std::optional<QDateTime> date, qint64 size = 100)
{
    return DuplicateFile(QString::fromUtf8(path), size, date);
}

// Each call draws a new UUID, so two items built with the same arguments still differ. Tests that
// need equal items must copy one or pass the id themselves.
JournalItem journalItem(qint64 size, std::optional<QDateTime> restoredAt = std::nullopt)
{
    return JournalItem(QUuid::createUuid(), QStringLiteral("/home/u/a"), QStringLiteral("/home/u/.Trash/a"),
        QStringLiteral("a"), size, restoredAt);
}

// Checks that the equality and hash of a record agree, and that each listed change of one field
// makes the value unequal.
template <typename T>
void expectFieldwiseEquality(const T &base, const std::vector<std::pair<const char *, T>> &variants)
{
    const T copy = base;
    EXPECT_TRUE(copy == base);
    // Both calls use the same seed, because hashes are comparable only under one seed. Variants
    // get no hash check: unequal values may share a hash.
    EXPECT_EQ(qHash(copy, 7), qHash(base, 7));
    for (const auto &[field, variant] : variants)
        EXPECT_FALSE(variant == base) << "field " << field << " is ignored by equality";
}

} // namespace

// An app is old when its last use lies at least thresholdDays × 86,400 seconds before the
// reference. For 365 days that is 31,536,000 seconds, and the boundary itself counts as old.
TEST(InstalledApp, IsOldUsesFixedDaysOfSeconds)
{
    struct Case {
        const char *what;
        std::optional<qint64> secondsBefore; // lastUsed = reference − this; absent: no date
        int thresholdDays;
        bool expected;
    };
    // A negative secondsBefore puts the last use after the reference: -60 becomes addSecs(60), one
    // minute later. Such an app is not old even at threshold 0, while a use at the very reference
    // moment is. An absent date is never old in these rows, whatever the threshold.
    const Case cases[] = {
        { "no date, threshold 0", std::nullopt, 0, false },
        { "no date, threshold 365", std::nullopt, 365, false },
        { "exactly 365 days", 31'536'000, 365, true },
        { "one second short of 365 days", 31'535'999, 365, false },
        { "used after the reference date", -60, 0, false },
        { "used at the reference date, threshold 0", 0, 0, true },
        { "two years", 2 * 31'536'000, 730, true },
    };
    for (const Case &c : cases) {
        const auto lastUsed
            = c.secondsBefore ? std::optional(kReference.addSecs(-*c.secondsBefore)) : std::nullopt;
        EXPECT_EQ(makeApp(lastUsed).isOld(kReference, c.thresholdDays), c.expected) << c.what;
    }
    // Sub-second precision counts: half a second short is still short.
    EXPECT_FALSE(makeApp(kReference.addMSecs(-31'535'999'500)).isOld(kReference, 365));
    // Cut to whole seconds, this distance would be 0 and pass threshold 0. Only a comparison in
    // milliseconds sees that the use comes after the reference.
    EXPECT_FALSE(makeApp(kReference.addMSecs(500)).isOld(kReference, 0));
    // Time zones take no part: the same moment written in another zone gives the same answer.
    const QDateTime zoned = kReference.addSecs(-31'536'000).toTimeZone(QTimeZone(9 * 3600));
    // The zoned value reads 21:00 on 1 March 2025, the same moment as 12:00 UTC. Comparing clock
    // readings would make it nine hours short of 365 days and give false.
    EXPECT_TRUE(makeApp(zoned).isOld(kReference, 365));
}

TEST(InstalledApp, IdentityAndEquality)
{
    const InstalledApp base = makeApp(kReference.addDays(-10));
    EXPECT_EQ(base.id(), QStringLiteral("/Applications/Редактор.app"));
    using A = InstalledApp;
    // Each variant passes the base's own getters back to the constructor and replaces one
    // argument. This relies on the getters returning what was stored: a getter that changed its
    // value would make a second field differ and could hide one that equality ignores. A new field
    // in InstalledApp needs a new row here.
    expectFieldwiseEquality<A>(base,
        {
            { "name",
                A(QStringLiteral("Редактор 2"), base.bundleIdentifier(), base.version(), base.path(),
                    base.sizeBytes(), base.lastUsed(), base.lastUsedSource(), base.modificationDate(),
                    false) },
            { "bundleIdentifier",
                A(base.name(), QStringLiteral("org.example.Editor"), base.version(), base.path(),
                    base.sizeBytes(), base.lastUsed(), base.lastUsedSource(), base.modificationDate(),
                    false) },
            { "version",
                A(base.name(), base.bundleIdentifier(), QStringLiteral("2.2"), base.path(), base.sizeBytes(),
                    base.lastUsed(), base.lastUsedSource(), base.modificationDate(), false) },
            // Paths compare by their exact text: the decomposed spelling of the same name is another value.
            { "path",
                A(base.name(), base.bundleIdentifier(), base.version(),
                    QStringLiteral("/Applications/Реда\u0301ктор.app"), base.sizeBytes(), base.lastUsed(),
                    base.lastUsedSource(), base.modificationDate(), false) },
            { "sizeBytes",
                A(base.name(), base.bundleIdentifier(), base.version(), base.path(), 4097, base.lastUsed(),
                    base.lastUsedSource(), base.modificationDate(), false) },
            { "lastUsed absent",
                A(base.name(), base.bundleIdentifier(), base.version(), base.path(), base.sizeBytes(),
                    std::nullopt, base.lastUsedSource(), base.modificationDate(), false) },
            { "lastUsed",
                A(base.name(), base.bundleIdentifier(), base.version(), base.path(), base.sizeBytes(),
                    kReference, base.lastUsedSource(), base.modificationDate(), false) },
            { "lastUsedSource",
                A(base.name(), base.bundleIdentifier(), base.version(), base.path(), base.sizeBytes(),
                    base.lastUsed(), std::nullopt, base.modificationDate(), false) },
            { "modificationDate",
                A(base.name(), base.bundleIdentifier(), base.version(), base.path(), base.sizeBytes(),
                    base.lastUsed(), base.lastUsedSource(), std::nullopt, false) },
            { "isRunning",
                A(base.name(), base.bundleIdentifier(), base.version(), base.path(), base.sizeBytes(),
                    base.lastUsed(), base.lastUsedSource(), base.modificationDate(), true) },
        });
}

TEST(ResidueItem, ConfidenceDecidesOrphanAndEquality)
{
    struct Case {
        ResidueConfidence confidence;
        bool orphan;
    };
    // The elements spell out Case because a loop over a braced list has to deduce one element
    // type, which bare inner braces would not give it.
    for (const Case &c :
        { Case { ResidueConfidence::bundleIdentifier, false }, Case { ResidueConfidence::nameMatch, false },
            Case { ResidueConfidence::orphanIdentifier, true } })
        EXPECT_EQ(makeResidue(c.confidence).isOrphan(), c.orphan) << toText(c.confidence).toStdString();

    // The two items differ in confidence alone. They are unequal yet share an id, so an equal id
    // does not mean an equal record, and code that looks for changes has to compare the whole
    // value.
    const ResidueItem strong = makeResidue(ResidueConfidence::bundleIdentifier);
    const ResidueItem byName(strong.name(), strong.kind(), strong.path(), strong.sizeBytes(),
        strong.modificationDate(), ResidueConfidence::nameMatch, strong.identifier(), strong.ownerBundleID(),
        strong.ownerName());
    EXPECT_FALSE(strong == byName);
    EXPECT_EQ(strong.id(), byName.id());

    using R = ResidueItem;
    const R &b = strong;
    // Confidence has no row, as the check above already covers it. The ownerBundleID row sets the
    // field to absent rather than to another text, so a present and an absent owner must differ as
    // well.
    expectFieldwiseEquality<R>(strong,
        {
            { "kind",
                R(b.name(), ResidueKind::logs, b.path(), b.sizeBytes(), b.modificationDate(), b.confidence(),
                    b.identifier(), b.ownerBundleID(), b.ownerName()) },
            { "ownerBundleID",
                R(b.name(), b.kind(), b.path(), b.sizeBytes(), b.modificationDate(), b.confidence(),
                    b.identifier(), std::nullopt, b.ownerName()) },
            { "ownerName",
                R(b.name(), b.kind(), b.path(), b.sizeBytes(), b.modificationDate(), b.confidence(),
                    b.identifier(), b.ownerBundleID(), QStringLiteral("Другое")) },
            { "identifier",
                R(b.name(), b.kind(), b.path(), b.sizeBytes(), b.modificationDate(), b.confidence(),
                    QStringLiteral("org.example"), b.ownerBundleID(), b.ownerName()) },
            { "modificationDate",
                R(b.name(), b.kind(), b.path(), b.sizeBytes(), std::nullopt, b.confidence(), b.identifier(),
                    b.ownerBundleID(), b.ownerName()) },
        });
}

TEST(EnumTexts, RoundTripAndExactMatch)
{
    // Walking allResidueKinds means that a kind added to that list is checked here without an
    // edit. The enums below are listed by hand and need one.
    for (ResidueKind kind : allResidueKinds())
        EXPECT_EQ(fromText<ResidueKind>(toText(kind)), kind) << toText(kind).toStdString();
    // fromText is told its enum explicitly, since the argument is only a QString. It yields an
    // optional, and comparing that with a plain enumerator also fails when it is empty.
    for (auto confidence : { ResidueConfidence::bundleIdentifier, ResidueConfidence::nameMatch,
             ResidueConfidence::orphanIdentifier })
        EXPECT_EQ(fromText<ResidueConfidence>(toText(confidence)), confidence);
    for (auto kind : { CleanupKind::applications, CleanupKind::residue, CleanupKind::duplicates })
        EXPECT_EQ(fromText<CleanupKind>(toText(kind)), kind);
    EXPECT_EQ(fromText<LastUsedSource>(QStringLiteral("spotlight")), LastUsedSource::spotlight);

    // Only the exact text values are accepted: not folder names, titles, other letter case or spaces.
    EXPECT_FALSE(fromText<ResidueKind>(QStringLiteral("Caches")));
    EXPECT_FALSE(fromText<ResidueKind>(QStringLiteral("Application Support")));
    EXPECT_FALSE(fromText<ResidueKind>(QStringLiteral("Кэш")));
    // A null text gives no value rather than some default kind.
    EXPECT_FALSE(fromText<ResidueKind>(QString()));
    EXPECT_FALSE(fromText<CleanupKind>(QStringLiteral("Applications")));
    EXPECT_FALSE(fromText<CleanupKind>(QStringLiteral("DUPLICATES")));
    EXPECT_FALSE(fromText<CleanupKind>(QStringLiteral("residue ")));
    EXPECT_FALSE(fromText<CleanupKind>(QStringLiteral("Приложения")));
    EXPECT_FALSE(fromText<ResidueConfidence>(QStringLiteral("namematch")));
    EXPECT_FALSE(fromText<LastUsedSource>(QStringLiteral("Spotlight")));
}

TEST(EnumTexts, ResidueKindsInScanOrderWithTheirFolders)
{
    struct Row {
        ResidueKind kind;
        const char *text, *folder, *title, *symbol;
    };
    // The row order is the expected scan order. The texts of a kind cannot be derived from one
    // another: httpStorages has the folder HTTPStorages and the title HTTP-хранилище. A new kind
    // therefore needs all of them written out, at its place in the order.
    const Row rows[] = {
        { ResidueKind::caches, "caches", "Caches", "Кэш", "internaldrive" },
        { ResidueKind::applicationSupport, "applicationSupport", "Application Support", "Данные приложения",
            "folder" },
        { ResidueKind::preferences, "preferences", "Preferences", "Настройки", "slider.horizontal.3" },
        { ResidueKind::logs, "logs", "Logs", "Журналы", "doc.text.magnifyingglass" },
        { ResidueKind::savedApplicationState, "savedApplicationState", "Saved Application State",
            "Состояние окон", "macwindow" },
        { ResidueKind::webKit, "webKit", "WebKit", "Данные WebKit", "globe" },
        { ResidueKind::httpStorages, "httpStorages", "HTTPStorages", "HTTP-хранилище", "network" },
        { ResidueKind::containers, "containers", "Containers", "Контейнер", "shippingbox" },
        { ResidueKind::cookies, "cookies", "Cookies", "Cookie", "circle.hexagongrid" },
        { ResidueKind::launchAgents, "launchAgents", "LaunchAgents", "Автозагрузка", "power" },
        { ResidueKind::applicationScripts, "applicationScripts", "Application Scripts", "Скрипты приложения",
            "terminal" },
    };
    const auto &all = allResidueKinds();
    // This has to stop the test, because the loop uses the index into all for rows too. A longer
    // list of kinds would read past the end of the array.
    ASSERT_EQ(all.size(), std::size(rows));
    for (size_t i = 0; i < all.size(); ++i) {
        const Row &row = rows[i];
        EXPECT_EQ(all[i], row.kind) << i;
        EXPECT_EQ(toText(row.kind), QString::fromUtf8(row.text));
        EXPECT_EQ(relativeLibraryPath(row.kind), QString::fromUtf8(row.folder));
        EXPECT_EQ(title(row.kind), QString::fromUtf8(row.title));
        EXPECT_EQ(symbolName(row.kind), QString::fromUtf8(row.symbol));
        // The first kind has no predecessor to compare with. The strict comparison for the others
        // also rules out a kind listed twice.
        if (i > 0) {
            EXPECT_LT(all[i - 1], all[i]) << "enumeration order must be scan order";
        }
    }
    // The order of the confidences is fixed as well. These two comparisons settle it for all three
    // values: bundleIdentifier, then nameMatch, then orphanIdentifier.
    EXPECT_LT(ResidueConfidence::bundleIdentifier, ResidueConfidence::nameMatch);
    EXPECT_LT(ResidueConfidence::nameMatch, ResidueConfidence::orphanIdentifier);
}

TEST(EnumTexts, CleanupKindTitlesAndSymbols)
{
    struct Row {
        CleanupKind kind;
        const char *text, *title, *symbol;
    };
    // The literals are UTF-8 bytes, so the Russian titles are decoded with fromUtf8 before they
    // are compared with the QString results.
    for (const Row &row :
        { Row { CleanupKind::applications, "applications", "Приложения", "square.grid.2x2" },
            Row { CleanupKind::residue, "residue", "Остатки", "archivebox" },
            Row { CleanupKind::duplicates, "duplicates", "Дубликаты", "doc.on.doc" } }) {
        EXPECT_EQ(toText(row.kind), QString::fromUtf8(row.text));
        EXPECT_EQ(title(row.kind), QString::fromUtf8(row.title));
        EXPECT_EQ(symbolName(row.kind), QString::fromUtf8(row.symbol));
    }
}

TEST(JournalEntry, TotalsAndRestoredState)
{
    struct Case {
        const char *what;
        std::vector<JournalItem> items;
        qint64 totalBytes;
        bool fullyRestored;
    };
    // Restored items still count towards the total: 10 put back and 32 still in the Trash give 42.
    // An entry without items is not fully restored, although "every item is restored" would hold
    // for an empty list, so the empty case needs its own answer.
    const Case cases[] = {
        { "no items", {}, 0, false },
        { "one of two put back", { journalItem(10, kReference), journalItem(32) }, 42, false },
        { "both put back", { journalItem(10, kReference), journalItem(32, kReference) }, 42, true },
        { "single item in the Trash", { journalItem(5) }, 5, false },
    };
    for (const Case &c : cases) {
        const JournalEntry entry(QUuid::createUuid(), kReference, CleanupKind::residue,
            QStringLiteral("Очистка остатков"), c.items);
        EXPECT_EQ(entry.totalBytes(), c.totalBytes) << c.what;
        EXPECT_EQ(entry.isFullyRestored(), c.fullyRestored) << c.what;
    }

    // Undo stamps the items and writes them back into the entry.
    JournalEntry entry(QUuid::createUuid(), kReference, CleanupKind::applications,
        QStringLiteral("Удаление приложений"), { journalItem(1), journalItem(2) });
    // This is a copy of the entry's items. Stamping it leaves the entry as it was until setItems
    // stores the list again.
    std::vector<JournalItem> items = entry.items();
    for (JournalItem &item : items)
        item.setRestoredAt(kReference.addSecs(5));
    entry.setItems(items);
    EXPECT_TRUE(entry.isFullyRestored());

    // Two items of the largest qint64 have a sum that does not fit the type. The total has to stop
    // at the maximum, since signed overflow is undefined and would commonly show up as a negative
    // size.
    const qint64 max = std::numeric_limits<qint64>::max();
    const JournalEntry huge(QUuid::createUuid(), kReference, CleanupKind::duplicates, QString(),
        { journalItem(max), journalItem(max) });
    EXPECT_EQ(huge.totalBytes(), max) << "totals clamp instead of wrapping";
}

TEST(JournalItem, RestoredAtStartsAbsentAndEqualityCoversAllFields)
{
    const JournalItem base(
        QUuid::createUuid(), QStringLiteral("/home/u/a"), std::nullopt, QStringLiteral("a"), 9);
    EXPECT_FALSE(base.restoredAt().has_value());
    EXPECT_FALSE(base.trashedPath().has_value());

    using J = JournalItem;
    const J &b = base;
    // Being a copy, this item keeps the base's id and differs only in restoredAt. A freshly built
    // item with its own UUID would be unequal for that reason alone and prove nothing about the
    // stamp.
    J restored = base;
    restored.setRestoredAt(kReference);
    // The variants that leave out the last constructor argument have no restoredAt, just like the
    // base, so the named field stays the only difference.
    expectFieldwiseEquality<J>(base,
        {
            { "id",
                J(QUuid::createUuid(), b.originalPath(), b.trashedPath(), b.displayName(), b.sizeBytes()) },
            { "originalPath", J(b.id(), QStringLiteral("/home/u/b"), b.trashedPath(), b.displayName(), 9) },
            { "trashedPath", J(b.id(), b.originalPath(), QStringLiteral("/t/a"), b.displayName(), 9) },
            { "displayName", J(b.id(), b.originalPath(), b.trashedPath(), QStringLiteral("A"), 9) },
            { "sizeBytes", J(b.id(), b.originalPath(), b.trashedPath(), b.displayName(), 10) },
            { "restoredAt", restored },
        });
}

// Failures add nothing to the sum, so a report with a failure and no moved items gives 0. An item
// whose path in the Trash is unknown still counts as moved: 100 without such a path and 23 with
// one give 123.
TEST(TrashReport, MovedBytesCountsOnlyMovedItems)
{
    const std::vector<TrashFailure> failures
        = { TrashFailure(QStringLiteral("/a"), QStringLiteral("Нет доступа")) };
    EXPECT_EQ(TrashReport({}, failures).movedBytes(), 0);
    EXPECT_EQ(TrashReport({}, {}).movedBytes(), 0);
    const TrashReport report(
        { MovedItem(QStringLiteral("/x"), std::nullopt, 100, CleanupKind::residue, QStringLiteral("x")),
            MovedItem(QStringLiteral("/y"), QStringLiteral("/t/y"), 23, CleanupKind::residue,
                QStringLiteral("y")) },
        failures);
    EXPECT_EQ(report.movedBytes(), 123);
}

// suggestedKeep applies its rules in turn, each only when the ones before it tie. A file with a
// date beats one without, then the older date wins, then the path with fewer folders, and last the
// order of the names.
TEST(DuplicateGroup, SuggestedKeepOrder)
{
    const QDateTime older = kReference.addDays(-30);
    const QDateTime newer = kReference;
    struct Case {
        const char *what;
        std::vector<DuplicateFile> files;
        QString expected;
    };
    // Each row ties on the earlier rules to reach the one it names. /home/u/z/z.txt has four parts
    // against five in /home/u/a/a/a.txt and wins although its name sorts later. file2 comes before
    // file10 because 2 is less than 10, while plain text order would put the character 1 first. Я
    // has a lower code point than а, so Яблоко would win over арбуз without a proper collation.
    const std::vector<Case> cases = {
        { "only one has a date, whatever depth and name",
            { file("/a.txt", std::nullopt), file("/z/z/z/z/zz.txt", newer) },
            QStringLiteral("/z/z/z/z/zz.txt") },
        { "older date wins over a shallower path",
            { file("/top.txt", newer), file("/deep/er/copy.txt", older) },
            QStringLiteral("/deep/er/copy.txt") },
        { "a millisecond earlier is older", { file("/b", kReference), file("/c", kReference.addMSecs(-1)) },
            QStringLiteral("/c") },
        { "equal dates: shallower wins whatever the names",
            { file("/home/u/a/a/a.txt", older), file("/home/u/z/z.txt", older) },
            QStringLiteral("/home/u/z/z.txt") },
        { "no dates: shallower wins", { file("/m/n/o", std::nullopt), file("/x/y", std::nullopt) },
            QStringLiteral("/x/y") },
        { "equal dates and depth: numbers by value", { file("/d/file10", older), file("/d/file2", older) },
            QStringLiteral("/d/file2") },
        { "letter case does not outrank numbers", { file("/d/file10", older), file("/d/File2", older) },
            QStringLiteral("/d/File2") },
        { "Cyrillic in file-browser order", { file("/d/Яблоко", older), file("/d/арбуз", older) },
            QStringLiteral("/d/арбуз") },
        { "oldest of three", { file("/c", newer), file("/b", std::nullopt), file("/a/a/a", older) },
            QStringLiteral("/a/a/a") },
    };
    for (const Case &c : cases) {
        const DuplicateGroup group(QString(64, QLatin1Char('a')), 100, c.files);
        // The next line dereferences the optional, so an empty one has to end the test here.
        ASSERT_TRUE(group.suggestedKeep()) << c.what;
        EXPECT_EQ(group.suggestedKeep()->path(), c.expected) << c.what;
        // The rules, not the input order, decide when they tell files apart.
        std::vector<DuplicateFile> reversed(c.files.rbegin(), c.files.rend());
        const DuplicateGroup reversedGroup(group.hash(), 100, reversed);
        EXPECT_EQ(reversedGroup.suggestedKeep()->path(), c.expected) << c.what << " (reversed)";
    }

    // Files that no rule tells apart keep their order: the first listed is suggested.
    const DuplicateFile first = file("/same/path", older, 1);
    const DuplicateFile second = file("/same/path", older, 2);
    EXPECT_EQ(DuplicateGroup(QString(), 1, { first, second }).suggestedKeep(), first);
    EXPECT_EQ(DuplicateGroup(QString(), 1, { second, first }).suggestedKeep(), second);

    // An empty group has nothing to keep, so the result is an empty optional. Callers have to
    // check it before they use it.
    EXPECT_FALSE(DuplicateGroup(QString(), 1, {}).suggestedKeep().has_value());
}

// A group saves its size times the number of copies less one, as one copy stays: 100 bytes in 3
// files save 200.
TEST(DuplicateGroup, SavingsAndReclaimableBytes)
{
    struct Case {
        qint64 size;
        int fileCount;
        qint64 savings;
    };
    const qint64 max = std::numeric_limits<qint64>::max();
    // With no files the count less one would be -1, so that row expects 0 and not -100. In the
    // last row max / 2 + 1 is 2^62, and two spare copies make 2^63, one more than qint64 can hold,
    // so the result stops at the maximum.
    for (const Case &c : { Case { 100, 3, 200 }, Case { 100, 1, 0 }, Case { 100, 0, 0 }, Case { 0, 5, 0 },
             Case { max / 2 + 1, 3, max } }) {
        std::vector<DuplicateFile> files;
        for (int i = 0; i < c.fileCount; ++i)
            files.push_back(DuplicateFile(QStringLiteral("/f%1").arg(i), c.size, std::nullopt));
        EXPECT_EQ(DuplicateGroup(QString(), c.size, files).potentialSavingsBytes(), c.savings)
            << c.size << " × " << c.fileCount;
    }

    // Only the groups vary between the calls. The other arguments stay fixed, and none of them may
    // influence reclaimableBytes.
    const auto result = [](std::vector<DuplicateGroup> groups) {
        return DuplicateScanResult(
            { QStringLiteral("/home/u") }, std::move(groups), 10, 4, 1000, 1, 0.5, kReference, {});
    };
    EXPECT_EQ(result({}).reclaimableBytes(), 0);
    const DuplicateGroup a(QStringLiteral("a"), 100,
        { file("/1", std::nullopt), file("/2", std::nullopt), file("/3", std::nullopt) });
    const DuplicateGroup b(
        QStringLiteral("b"), 7, { file("/4", std::nullopt, 7), file("/5", std::nullopt, 7) });
    // The total is the sum of the groups' savings: 2 × 100 from the first and 1 × 7 from the
    // second. Adding up all the files instead would give 314.
    EXPECT_EQ(result({ a, b }).reclaimableBytes(), 207);
}

TEST(DuplicateFile, NameIdAndEquality)
{
    struct Case {
        const char *path, *name;
    };
    // The name is everything after the last slash, with all its dots and the extension in their
    // original case. A leading dot belongs to the name too, and a file directly under the root
    // loses just the slash. The id is the full path, so files of the same name in different
    // folders stay apart.
    for (const Case &c :
        { Case { "/home/u/Фото/отпуск.final.JPG", "отпуск.final.JPG" }, Case { "/home/u/.hidden", ".hidden" },
            Case { "/README", "README" }, Case { "/home/u/no-extension", "no-extension" } }) {
        const DuplicateFile f = file(c.path, std::nullopt);
        EXPECT_EQ(f.name(), QString::fromUtf8(c.name));
        EXPECT_EQ(f.id(), QString::fromUtf8(c.path));
    }

    const DuplicateFile base = file("/a/b", kReference, 10);
    expectFieldwiseEquality<DuplicateFile>(base,
        {
            { "path", file("/a/c", kReference, 10) },
            { "sizeBytes", file("/a/b", kReference, 11) },
            { "modificationDate", file("/a/b", std::nullopt, 10) },
        });

    const DuplicateFile other = file("/a/c", kReference, 10);
    const DuplicateGroup group(QStringLiteral("h"), 10, { base, other });
    EXPECT_EQ(group.id(), QStringLiteral("h"));
    // The order of the files is part of a group's value, so the same two files listed the other
    // way round make an unequal group. That matters because suggestedKeep falls back on the listed
    // order. The hash is case-sensitive: h and H differ.
    expectFieldwiseEquality<DuplicateGroup>(group,
        {
            { "file order", DuplicateGroup(QStringLiteral("h"), 10, { other, base }) },
            { "hash", DuplicateGroup(QStringLiteral("H"), 10, { base, other }) },
            { "sizeBytes", DuplicateGroup(QStringLiteral("h"), 11, { base, other }) },
            { "files", DuplicateGroup(QStringLiteral("h"), 10, { base }) },
        });
}

// A name read from a plist in decomposed form is the same name as its precomposed spelling; a location's
// path text is kept exactly as the scan found it.
TEST(RecordEquality, TextsCompareUnderCanonicalEquivalencePathsByExactText)
{
    // Both strings show as Café, but the first holds é as one code point and the second as e
    // followed by a combining accent. QString's own == compares code units and would call them
    // different, so the records have to compare such texts in a normalized form.
    const QString nameNfc = QStringLiteral("Caf\u00E9");
    const QString nameNfd = QStringLiteral("Cafe\u0301");
    const auto app = [](QString name, QString identifier, QString version, QString path) {
        return InstalledApp(
            name, identifier, version, path, 10, kReference, LastUsedSource::spotlight, std::nullopt, false);
    };
    const InstalledApp appBase = app(nameNfc, QStringLiteral("org.caf\u00E9"), QStringLiteral("\u00E9"),
        QStringLiteral("/Applications/X.app"));
    const InstalledApp appSame = app(nameNfd, QStringLiteral("org.cafe\u0301"), QStringLiteral("e\u0301"),
        QStringLiteral("/Applications/X.app"));
    EXPECT_TRUE(appBase == appSame);
    // Equal values must have equal hashes, or a QHash would miss a key that is spelled the other
    // way. Hashing therefore has to treat the two spellings alike, just as equality does.
    EXPECT_EQ(qHash(appBase, 3), qHash(appSame, 3));
    EXPECT_FALSE(appBase
        == app(nameNfc, appBase.bundleIdentifier(), appBase.version(),
            QStringLiteral("/Applications/Caf\u00E9.app")));
    // These paths are canonically equivalent and all the other fields match, so only an exact
    // comparison of the path tells the two apps apart.
    EXPECT_FALSE(app(nameNfc, appBase.bundleIdentifier(), appBase.version(),
                     QStringLiteral("/Applications/Caf\u00E9.app"))
        == app(nameNfc, appBase.bundleIdentifier(), appBase.version(),
            QStringLiteral("/Applications/Cafe\u0301.app")));

    const auto residue = [](QString name, QString identifier, std::optional<QString> ownerID,
                             std::optional<QString> ownerName) {
        return ResidueItem(name, ResidueKind::caches, QStringLiteral("/home/u/Library/Caches/x"), 1,
            std::nullopt, ResidueConfidence::nameMatch, identifier, ownerID, ownerName);
    };
    // The name, the identifier and both owner fields switch spelling together in these two items.
    // If any one of them were compared by exact text, the equality below would fail.
    const ResidueItem residueBase
        = residue(nameNfc, QStringLiteral("caf\u00E9"), QStringLiteral("org.caf\u00E9"), nameNfc);
    const ResidueItem residueSame
        = residue(nameNfd, QStringLiteral("cafe\u0301"), QStringLiteral("org.cafe\u0301"), nameNfd);
    EXPECT_TRUE(residueBase == residueSame);
    EXPECT_EQ(qHash(residueBase, 3), qHash(residueSame, 3));
    // An absent owner identifier differs from a present one, even when the owner's name is the
    // same.
    EXPECT_FALSE(residueBase == residue(nameNfc, QStringLiteral("caf\u00E9"), std::nullopt, nameNfc));
    // Canonical equivalence does not mean ignoring accents: cafe without the accent is another
    // identifier.
    EXPECT_FALSE(
        residueBase == residue(nameNfc, QStringLiteral("cafe"), QStringLiteral("org.caf\u00E9"), nameNfc));

    // Both items need the same id, as a fresh UUID for each would make them unequal before any
    // text is compared.
    const QUuid id = QUuid::createUuid();
    const JournalItem itemBase(
        id, QStringLiteral("/home/u/") + nameNfc, QStringLiteral("/t/") + nameNfc, nameNfc, 5, kReference);
    // The shown name compares under canonical equivalence; the paths are identities, exact text.
    const JournalItem itemSame(
        id, QStringLiteral("/home/u/") + nameNfc, QStringLiteral("/t/") + nameNfc, nameNfd, 5, kReference);
    EXPECT_TRUE(itemBase == itemSame);
    EXPECT_EQ(qHash(itemBase, 3), qHash(itemSame, 3));
    // Only the original path changes its spelling here, and only the trashed path in the check
    // after it. Each of the two paths is thus shown to be compared exactly on its own.
    EXPECT_FALSE(itemBase
        == JournalItem(
            id, QStringLiteral("/home/u/") + nameNfd, itemBase.trashedPath(), nameNfc, 5, kReference));
    EXPECT_FALSE(itemBase
        == JournalItem(id, itemBase.originalPath(), QStringLiteral("/t/") + nameNfd, nameNfc, 5, kReference));
    EXPECT_FALSE(itemBase == JournalItem(id, itemBase.originalPath(), std::nullopt, nameNfc, 5, kReference));

    // A group's hash is compared as exact text, and a copy's path by its exact text.
    const DuplicateGroup group(
        QStringLiteral("h"), 1, { DuplicateFile(QStringLiteral("/") + nameNfc, 1, std::nullopt) });
    // The hash, the size and the number of files agree, so the difference lies solely in the
    // spelling of the file's path. Equality of groups has to reach down into the equality of their
    // files.
    EXPECT_FALSE(group
        == DuplicateGroup(
            QStringLiteral("h"), 1, { DuplicateFile(QStringLiteral("/") + nameNfd, 1, std::nullopt) }));
}
