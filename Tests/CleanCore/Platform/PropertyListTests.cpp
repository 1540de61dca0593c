/*
 * Tests PropertyList, the reader of XML and binary property lists, through parse on bytes in
 * memory and through readFile, readDictionary and readInfoPlist on paths. Inputs come from three
 * sources: values written out by TestSupport, lists built byte by byte, and seed files. Results
 * are compared with the expected QVariant and, for many valid lists, with what libplist reads from
 * the same bytes. Refusal shows as an empty optional, so malformed, too deep, cyclic and oversized
 * lists are checked by that alone. Further tests look at memory shared between values and at the
 * thread's locale.
 */
#include "Platform/PropertyList.h"

#include "HostilePlists.h"
#include "PlistFixtures.h"
#include "PlistFootprint.h"
#include "PlistReference.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>
#include <locale.h>
#include <sys/stat.h>
#include <vector>

using namespace CleanCore;
using TestSupport::PlistFormat;

namespace {

const PlistFormat kFormats[] = { PlistFormat::xml, PlistFormat::binary };

// Holds text, integers, a real, a boolean, dates, data, a list and a dictionary, so that one round
// trip covers these types. Several tests share it as an ordinary valid list, among them the damage
// test, which cuts or alters its bytes.
QVariantMap sampleDictionary()
{
    QVariantMap nested;
    nested.insert(QStringLiteral("empty"), QVariantList());
    nested.insert(QStringLiteral("flags"), QVariantList { true, false });
    QVariantMap info;
    info.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.Редактор"));
    // Decomposed "é" and a character outside the BMP must come back exactly as written.
    info.insert(QStringLiteral("CFBundleName"), QStringLiteral("Cafe\u0301 \U0001F600 Ёлка"));
    info.insert(QStringLiteral("Ключ"), QStringLiteral("значение"));
    info.insert(QStringLiteral("Count"), qint64(42));
    info.insert(QStringLiteral("Negative"), qint64(-7));
    info.insert(QStringLiteral("Ratio"), 1.5);
    info.insert(QStringLiteral("Enabled"), true);
    info.insert(QStringLiteral("Built"), QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8), Qt::UTC));
    // Binary lists count seconds from the start of 2001 in UTC, so this date is stored as a
    // negative number: 366 days and one second earlier, or -31622401.
    info.insert(QStringLiteral("Before2001"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    // The length is given because the data begins with a zero byte, at which a C string would end:
    // 3 bytes and the 8 of " payload" make 11.
    info.insert(QStringLiteral("Blob"), QByteArray("\x00\x01\xFF payload", 11));
    info.insert(QStringLiteral("Nested"), nested);
    // Repeated values: the binary writer stores them once and refers to them twice.
    info.insert(QStringLiteral("Roles"), QVariantList { QStringLiteral("Editor"), QStringLiteral("Editor") });
    return info;
}

// The innermost array is empty: depth 3 gives an array holding an array holding an empty array.
// Nothing here is recursive, so a depth of 200000 is no trouble for the helper itself.
QByteArray nestedArraysXml(int depth)
{
    // The version attribute directly followed by the closing bracket occurs once, in the plist
    // tag, because the XML declaration goes on with an encoding. A later test relies on this to
    // double the attribute with a plain replace.
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        xml += "<array>";
    for (int i = 0; i < depth; ++i)
        xml += "</array>";
    return xml + "</plist>";
}

// A binary list of objectCount objects by hand: object i (i < last) is an array holding
// refsPerObject references to object i + 1 (or one reference to itself for a cycle); the last is
// an empty array. References and offsets are 4 bytes wide.
QByteArray chainedBinary(int objectCount, int refsPerObject, bool cycle = false)
{
    QByteArray data = "bplist00";
    QList<quint32> offsets;
    // Numbers in a binary list are big-endian, so the shift runs from the highest byte down: 258
    // is written as 0, 0, 1, 2.
    const auto put32 = [&](quint32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            data.append(char((v >> shift) & 0xFF));
    };
    const auto put64 = [&](quint64 v) {
        for (int shift = 56; shift >= 0; shift -= 8)
            data.append(char((v >> shift) & 0xFF));
    };
    for (int i = 0; i < objectCount; ++i) {
        offsets.append(quint32(data.size()));
        // With cycle set the last object refers back to object 0, so chainedBinary(3, 1, true)
        // runs 0, 1, 2 and then 0 again.
        if (cycle && i == objectCount - 1) {
            data.append(char(0xA1));
            put32(0);
        } else if (i == objectCount - 1) {
            data.append(char(0xA0));
        } else {
            // The low four bits hold the count, and 15 there means that the count follows as an
            // object of its own, so refsPerObject must not exceed 14.
            data.append(char(0xA0 | refsPerObject));
            for (int r = 0; r < refsPerObject; ++r)
                put32(quint32(i + 1));
        }
    }
    const quint64 table = quint64(data.size());
    for (quint32 offset : offsets)
        put32(offset);
    // The trailer is 32 bytes: six left at zero, two sizes, then three 8-byte numbers for the
    // object count, the top object and the table's position. It is found by counting back from the
    // end of the data, so nothing may follow it.
    data.append(QByteArray(6, '\0'));
    data.append(char(4)); // offset size
    data.append(char(4)); // reference size
    put64(quint64(objectCount));
    put64(0);
    put64(table);
    return data;
}

} // namespace

TEST(PropertyList, ReadsEveryValueTypeFromXmlAndBinary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QVariantMap expected = sampleDictionary();
    for (PlistFormat format : kFormats) {
        SCOPED_TRACE(TestSupport::plistFormatName(format));
        const QString path
            = dir.filePath(QStringLiteral("Info-%1.plist").arg(TestSupport::plistFormatName(format)));
        ASSERT_TRUE(TestSupport::writePlist(path, expected, format));

        const std::optional<QVariantMap> read = PropertyList::readDictionary(path);
        ASSERT_TRUE(read.has_value());
        // The loop below walks the expected keys and would not notice an extra one.
        EXPECT_EQ(read->keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant value = read->value(it.key());
            // QVariant equality converts between numeric types, so 42 read as a double would still
            // equal qint64(42); the type id has to be compared as well.
            EXPECT_EQ(value.typeId(), it.value().typeId()) << it.key().toStdString();
            EXPECT_EQ(value, it.value()) << it.key().toStdString();
        }
        // QDateTime equality compares moments in time, so the right moment given in local time
        // would pass the loop above.
        EXPECT_EQ(read->value(QStringLiteral("Built")).toDateTime().timeSpec(), Qt::UTC);
        EXPECT_EQ(PropertyList::text(*read, QStringLiteral("CFBundleName")),
            QStringLiteral("Cafe\u0301 \U0001F600 Ёлка"));
    }
}

// Editors and build tools sometimes write XML lists behind a byte-order mark, or in UTF-16.
TEST(PropertyList, ReadsXmlThatStartsWithAByteOrderMark)
{
    const QVariantMap expected = sampleDictionary();
    const QString xml = QString::fromUtf8(TestSupport::plistBytes(expected, PlistFormat::xml));
    ASSERT_FALSE(xml.isEmpty());
    const auto encoded = [&](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder(xml));
    };
    const std::pair<const char *, QByteArray> cases[] = {
        { "UTF-8", encoded(QStringConverter::Utf8) },
        { "UTF-16LE", encoded(QStringConverter::Utf16LE) },
        { "UTF-16BE", encoded(QStringConverter::Utf16BE) },
        { "UTF-32LE", encoded(QStringConverter::Utf32LE) },
        { "UTF-32BE", encoded(QStringConverter::Utf32BE) },
    };
    for (const auto &[name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Makes sure the encoder did write a mark: without one the UTF-8 case would be plain XML
        // and would pass without testing anything new.
        ASSERT_NE(bytes.left(5), QByteArray("<?xml"));
        const std::optional<QVariant> read = PropertyList::parse(bytes);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->toMap(), expected);
    }
    // A mark followed by text that does not decode is no property list.
    EXPECT_FALSE(PropertyList::parse(QByteArray("\xFF\xFE\x00\xD8<\x00", 6)).has_value());
}

TEST(PropertyList, TextAcceptsOnlyTextValues)
{
    const QVariantMap info = { { QStringLiteral("Name"), QStringLiteral("Editor") },
        { QStringLiteral("Empty"), QString() }, { QStringLiteral("Number"), qint64(3) },
        { QStringLiteral("List"), QVariantList { QStringLiteral("x") } } };
    EXPECT_EQ(PropertyList::text(info, QStringLiteral("Name")), QStringLiteral("Editor"));
    // An empty optional does not equal a QString, so this demands a value that is present and has
    // no characters.
    EXPECT_EQ(PropertyList::text(info, QStringLiteral("Empty")), QString());
    EXPECT_FALSE(PropertyList::text(info, QStringLiteral("Number")).has_value());
    EXPECT_FALSE(PropertyList::text(info, QStringLiteral("List")).has_value());
    EXPECT_FALSE(PropertyList::text(info, QStringLiteral("Missing")).has_value());
}

// readFile gives back whatever value stands at the top, while readDictionary also demands that it
// be a dictionary. The same files go through both, so the refusal cannot come from a list that
// fails to parse.
TEST(PropertyList, NonDictionaryRootIsReadButIsNoDictionary)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (PlistFormat format : kFormats) {
        SCOPED_TRACE(TestSupport::plistFormatName(format));
        const QString arrayPath
            = dir.filePath(QStringLiteral("array-%1.plist").arg(TestSupport::plistFormatName(format)));
        const QString stringPath
            = dir.filePath(QStringLiteral("string-%1.plist").arg(TestSupport::plistFormatName(format)));
        ASSERT_TRUE(
            TestSupport::writePlist(arrayPath, QVariantList { QStringLiteral("a"), qint64(1) }, format));
        ASSERT_TRUE(TestSupport::writePlist(stringPath, QStringLiteral("just text"), format));

        const std::optional<QVariant> array = PropertyList::readFile(arrayPath);
        ASSERT_TRUE(array.has_value());
        EXPECT_EQ(*array, QVariant(QVariantList { QStringLiteral("a"), qint64(1) }));
        EXPECT_FALSE(PropertyList::readDictionary(arrayPath).has_value());
        EXPECT_EQ(PropertyList::readFile(stringPath), QVariant(QStringLiteral("just text")));
        EXPECT_FALSE(PropertyList::readDictionary(stringPath).has_value());
    }
}

TEST(PropertyList, DamagedOrMissingFilesAreUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QVariantMap info = sampleDictionary();
    const QByteArray xml = TestSupport::plistBytes(info, PlistFormat::xml);
    const QByteArray binary = TestSupport::plistBytes(info, PlistFormat::binary);
    ASSERT_FALSE(xml.isEmpty());
    ASSERT_FALSE(binary.isEmpty());
    QByteArray badOffset = binary;
    // The trailer ends with the 8-byte big-endian position of the offset table, so the last byte
    // of the file is the lowest one of that number.
    badOffset[badOffset.size() - 1] = char(0xFF); // offset table beyond the trailer

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "empty", QByteArray() },
        { "text", "CFBundleIdentifier = com.example.editor;" },
        { "xml cut short", xml.left(xml.size() / 2) },
        { "xml unclosed dict", "<plist version=\"1.0\"><dict><key>a</key><string>x</string></plist>" },
        // Not well-formed, though libplist read it.
        { "xml repeated attribute", "<plist version=\"1.0\" version=\"1.0\"><array/></plist>" },
        { "binary cut short", binary.left(binary.size() - 10) },
        { "binary header only", "bplist00" },
        { "binary bad offset table", badOffset },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name) + QStringLiteral(".plist"));
        ASSERT_TRUE(TestSupport::writeFile(path, c.bytes));
        EXPECT_FALSE(PropertyList::readFile(path).has_value());
        EXPECT_FALSE(PropertyList::parse(c.bytes).has_value());
    }

    EXPECT_FALSE(PropertyList::readFile(dir.filePath(QStringLiteral("missing.plist"))).has_value());
    EXPECT_FALSE(PropertyList::readFile(QString()).has_value());
    // On POSIX systems a folder can be opened for reading, so a successful open does not yet mean
    // there is a file to read.
    EXPECT_FALSE(PropertyList::readFile(dir.path()).has_value()); // a folder
}

// Opening a FIFO for reading normally blocks until something opens it for writing. Nothing does so
// here, so a reader that opened it that way would hang the test and not merely fail it.
TEST(PropertyList, FifoIsRefusedWithoutWaitingForAWriter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("Info.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(PropertyList::readFile(fifo).has_value());
}

// Unlike PosixFolders::openWithoutLinks, which gives ELOOP for a final link, reading a property
// list goes through to the target.
TEST(PropertyList, LinksAreFollowed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("real.plist"));
    const QString link = dir.filePath(QStringLiteral("link.plist"));
    ASSERT_TRUE(
        TestSupport::writePlist(target, QVariantMap { { QStringLiteral("Label"), QStringLiteral("x") } }));
    ASSERT_TRUE(QFile::link(target, link));
    const std::optional<QVariantMap> read = PropertyList::readDictionary(link);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(PropertyList::text(*read, QStringLiteral("Label")), QStringLiteral("x"));
}

TEST(PropertyList, ReadInfoPlistReadsTheBundlesContentsFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QVariantMap info
        = { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("com.example.editor") } };
    const QString xmlBundle = TestSupport::makeBundle(dir.path(), QStringLiteral("Редактор.app"), info);
    const QString binaryBundle
        = TestSupport::makeBundle(dir.path(), QStringLiteral("Binary.app"), info, PlistFormat::binary);
    ASSERT_FALSE(xmlBundle.isEmpty());
    ASSERT_FALSE(binaryBundle.isEmpty());
    EXPECT_EQ(PropertyList::readInfoPlist(xmlBundle), info);
    EXPECT_EQ(PropertyList::readInfoPlist(binaryBundle), info);
    EXPECT_EQ(PropertyList::readInfoPlist(xmlBundle + QLatin1Char('/')), info);

    // Here Contents exists but holds no list. The missing file yields an empty optional, as does
    // an empty bundle path.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("Empty.app/Contents"))));
    EXPECT_FALSE(PropertyList::readInfoPlist(dir.filePath(QStringLiteral("Empty.app"))).has_value());
    EXPECT_FALSE(PropertyList::readInfoPlist(QString()).has_value());
}

TEST(PropertyList, OrdinaryNestingIsRead)
{
    const std::optional<QVariant> value = PropertyList::parse(nestedArraysXml(100));
    ASSERT_TRUE(value.has_value());
    int depth = 0;
    QVariant level = *value;
    // Steps down through first elements until it meets the empty innermost array. Three nested
    // arrays would take two steps, so 100 take 99; the count shows that no level was dropped or
    // added.
    while (level.typeId() == QMetaType::QVariantList && !level.toList().isEmpty()) {
        level = level.toList().first();
        ++depth;
    }
    EXPECT_EQ(depth, 99);
    // Exactly maxDepth levels must still be read in both formats. The next test refuses maxDepth +
    // 1, so together they pin the limit from both sides.
    EXPECT_TRUE(PropertyList::parse(nestedArraysXml(PropertyList::maxDepth)).has_value());
    EXPECT_TRUE(PropertyList::parse(chainedBinary(PropertyList::maxDepth, 1)).has_value());
    // Shared objects within bounds: 2^12 uses of a chain of 13 objects.
    EXPECT_TRUE(PropertyList::parse(chainedBinary(13, 2)).has_value());
}

// Nesting beyond the limit, and shared objects used more often than the value limit allows.
TEST(PropertyList, HostileListsAreRefusedNotParsed)
{
    // In the sharing case object i is used 2^i times, so object 40 stands for 2^40 values although
    // the file has 565 bytes: 8 of header, 40 arrays of 9, one of 1, 41 offsets of 4 and the
    // 32-byte trailer. The size of the file gives no warning, so the limit has to apply to uses.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "xml nested 200000 deep", nestedArraysXml(200000) },
        { "xml just over the depth limit", nestedArraysXml(PropertyList::maxDepth + 1) },
        { "xml not well-formed and deep",
            nestedArraysXml(200000).replace("version=\"1.0\">", "version=\"1.0\" version=\"1.0\">") },
        { "binary chain 100000 deep", chainedBinary(100000, 1) },
        { "binary just over the depth limit", chainedBinary(PropertyList::maxDepth + 1, 1) },
        { "binary 2^40 copies of shared objects", chainedBinary(41, 2) },
        { "binary cycle", chainedBinary(3, 1, true) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A reader that recursed without a limit could run out of stack here and end the test
        // program, so returning at all is part of what is tested.
        EXPECT_FALSE(PropertyList::parse(c.bytes).has_value());
    }
}

TEST(PropertyList, FilesOverTheSizeLimitAreUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The markup around the text makes the file longer than length, so a text of maxFileBytes
    // characters gives a file just above the limit.
    const auto listWithText = [](qsizetype length) {
        return TestSupport::plistBytes(
            QVariantMap { { QStringLiteral("Big"), QString(length, QLatin1Char('x')) } }, PlistFormat::xml);
    };
    const QString small = dir.filePath(QStringLiteral("small.plist"));
    const QString large = dir.filePath(QStringLiteral("large.plist"));
    // One megabyte of text must pass, so that the refusal of the larger file is due to its size
    // and not to a long string as such.
    ASSERT_TRUE(TestSupport::writeFile(small, listWithText(1024 * 1024)));
    ASSERT_TRUE(TestSupport::writeFile(large, listWithText(PropertyList::maxFileBytes)));
    EXPECT_TRUE(PropertyList::readDictionary(small).has_value());
    EXPECT_FALSE(PropertyList::readDictionary(large).has_value());
}

namespace {

// A numeric locale with a decimal comma: an installed one, else one compiled into dir with
// localedef (only LC_NUMERIC is defined; glibc reads LOCPATH on every newlocale call).
locale_t commaLocale(const QTemporaryDir &dir)
{
    // newlocale returns null for a locale that is not installed, and the loop moves on to the next
    // name; each locale is listed under two spellings of its character set. The caller owns the
    // result and has to pass it to freelocale.
    for (const char *name : { "ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8" })
        if (const locale_t installed = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr)))
            return installed;
    const QString source = dir.filePath(QStringLiteral("comma.def"));
    if (!TestSupport::writeFile(
            source, "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n"))
        return static_cast<locale_t>(nullptr);
    QProcess localedef;
    // The output folder is named comma inside dir. That is also the name newlocale is given below,
    // with dir itself as LOCPATH. The -c option asks for output even when there are warnings.
    localedef.start(QStringLiteral("localedef"),
        { QStringLiteral("-c"), QStringLiteral("-i"), source, QStringLiteral("-f"),
            QStringLiteral("ANSI_X3.4-1968"), dir.filePath(QStringLiteral("comma")) });
    // It exits with 1 for the categories left undefined; what counts is the compiled category.
    if (!localedef.waitForFinished(30000)
        || !QFileInfo::exists(dir.filePath(QStringLiteral("comma/LC_NUMERIC"))))
        return static_cast<locale_t>(nullptr);
    const QByteArray previous = qgetenv("LOCPATH");
    // qgetenv returns an empty value both for an unset variable and for an empty one. The flag
    // keeps them apart, so that LOCPATH is put back as it was.
    const bool hadPrevious = qEnvironmentVariableIsSet("LOCPATH");
    qputenv("LOCPATH", QFile::encodeName(dir.path()));
    const locale_t compiled = newlocale(LC_NUMERIC_MASK, "comma", static_cast<locale_t>(nullptr));
    if (hadPrevious)
        qputenv("LOCPATH", previous);
    else
        qunsetenv("LOCPATH");
    return compiled;
}

} // namespace

// Qt sets the process locale from the environment; under a locale with a decimal comma the C
// library's strtod would read "1.5" as 1.
TEST(PropertyList, RealsAreReadWithADecimalPointWhateverTheLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const locale_t comma = commaLocale(dir);
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma available";
    const locale_t previous = uselocale(comma);
    // Confirms that the comma is in force; otherwise the test could pass without having tried it.
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    const QByteArray xml = "<plist version=\"1.0\"><dict><key>Ratio</key><real>1.5</real></dict></plist>";
    const std::optional<QVariant> value = PropertyList::parse(xml);
    EXPECT_STREQ(localeconv()->decimal_point, ",") << "the caller's locale must be restored";
    // The old locale is put back before freelocale, because a locale the thread still uses must
    // not be freed. Both calls come before the ASSERT below, which returns from the test on
    // failure and would skip them.
    uselocale(previous);
    freelocale(comma);
    ASSERT_TRUE(value.has_value());
    EXPECT_DOUBLE_EQ(value->toMap().value(QStringLiteral("Ratio")).toDouble(), 1.5);
}

namespace {

// Valid lists of every shape, written by libplist: the corpus on which our readers and libplist
// must agree.
std::vector<std::pair<QString, QVariant>> referenceCorpus()
{
    // Each round wraps the dictionary so far in a new one, under "level 0" up to "level 19" and
    // next to a number, which gives 21 dictionaries one inside another.
    QVariantMap deep = { { QStringLiteral("leaf"), true } };
    for (int level = 0; level < 20; ++level)
        deep = { { QStringLiteral("level %1").arg(level), deep }, { QStringLiteral("n"), qint64(level) } };
    QVariantList many;
    // The product is computed as int, and the largest, 998 * 1000003 = 998002994, still fits. The
    // 1000 values all differ, so the binary form has more than 256 objects and needs references
    // wider than one byte.
    for (int i = 0; i < 1000; ++i)
        many.append(i % 3 == 0 ? QVariant(QStringLiteral("item %1").arg(i)) : QVariant(qint64(i * 1000003)));
    const QVariantMap shared = { { QStringLiteral("Name"), QStringLiteral("Общий") },
        { QStringLiteral("Tags"), QVariantList { QStringLiteral("a"), QStringLiteral("a") } } };
    // Multiplying by 7 and keeping the low 8 bits passes through all 256 byte values, since 7 is
    // odd: i = 36 gives 252, i = 37 gives 259 and so 3.
    QByteArray bytes(1000, '\0');
    for (int i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);

    // Integers stand on both sides of the 1-, 2- and 4-byte widths: 255 and 256, 65535 and 65536,
    // 4294967295 and 4294967296. Texts of 40 and 300 characters are too long for a count in the
    // marker's four bits, and 300 also needs a two-byte count. The last two entries have no
    // container at the top.
    return {
        { QStringLiteral("sample"), sampleDictionary() },
        { QStringLiteral("nested dictionaries"), deep },
        { QStringLiteral("texts"),
            QVariantList { QString(), QStringLiteral(" \t "), QStringLiteral("plain ASCII"),
                QStringLiteral("Кириллица и латиница"),
                QStringLiteral("\U0001F600\U0001F680 outside the BMP"), QStringLiteral("<&>\"' markup"),
                QString(40, QChar(u'ж')), QString(300, QLatin1Char('x')) } },
        { QStringLiteral("integers"),
            QVariantList { qint64(0), qint64(1), qint64(127), qint64(128), qint64(255), qint64(256),
                qint64(65535), qint64(65536), qint64(4294967295LL), qint64(4294967296LL),
                std::numeric_limits<qint64>::max(), qint64(-1), qint64(-7), qint64(-4294967296LL),
                std::numeric_limits<qint64>::min() } },
        { QStringLiteral("reals"), QVariantList { 0.0, 1.5, -2.25, 0.1, 1e300, -1e-300, 123456789.125 } },
        { QStringLiteral("dates"),
            QVariantList { QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC),
                QDateTime(QDate(2023, 4, 5), QTime(6, 7, 8), Qt::UTC),
                QDateTime(QDate(1970, 1, 1), QTime(0, 0, 1), Qt::UTC),
                QDateTime(QDate(2037, 12, 31), QTime(23, 59, 59), Qt::UTC) } },
        { QStringLiteral("data"), QVariantList { QByteArray(), QByteArray("\x00", 1), bytes } },
        { QStringLiteral("empty containers"),
            QVariantList { QVariantList(), QVariantMap(), QVariantList { QVariantMap(), QVariantList() } } },
        { QStringLiteral("empty dictionary"), QVariantMap() },
        { QStringLiteral("long array"), many },
        // The binary writer stores equal values once: every one of these is a shared object.
        { QStringLiteral("shared objects"),
            QVariantMap { { QStringLiteral("first"), shared }, { QStringLiteral("second"), shared },
                { QStringLiteral("list"), QVariantList { shared, shared, QStringLiteral("Общий") } } } },
        { QStringLiteral("text at the top"), QStringLiteral("just text") },
        { QStringLiteral("number at the top"), qint64(42) },
    };
}

} // namespace

// Checks parse against two sources: the value that was written and libplist's own reading of the
// same bytes. The first would show a mistake that both readers share, the second a difference
// between them.
TEST(PropertyList, AgreesWithLibplistOnValidLists)
{
    for (const auto &[name, expected] : referenceCorpus()) {
        for (PlistFormat format : kFormats) {
            SCOPED_TRACE(name.toStdString() + " " + TestSupport::plistFormatName(format));
            const QByteArray bytes = TestSupport::plistBytes(expected, format);
            ASSERT_FALSE(bytes.isEmpty());
            const std::optional<QVariant> ours = PropertyList::parse(bytes);
            ASSERT_TRUE(ours.has_value());
            EXPECT_EQ(TestSupport::plistDifference(*ours, expected), std::nullopt);
            EXPECT_EQ(*ours, expected);
            const TestSupport::PlistReference reference = TestSupport::plistReference(bytes, true);
            ASSERT_TRUE(reference.accepted);
            EXPECT_EQ(TestSupport::plistDifference(*ours, reference.value), std::nullopt);
        }
    }
}

// The fuzz targets' seeds, read from their files: where libplist reads one, ours gives the same
// values. The XML list with a NUL in a string is refused; the binary one with a NUL in a key is read,
// but libplist would end the program on it, so it is not compared.
TEST(PropertyList, AgreesWithLibplistOnTheSeedFiles)
{
    // Counts the comparisons made, because the two continue statements below could otherwise skip
    // seeds unnoticed.
    int compared = 0;
    for (const char *folder : { "plist_xml", "plist_binary" }) {
        const QDir dir(QString::fromUtf8(TAVIO_PLIST_SEEDS_DIR) + QLatin1Char('/') + QLatin1String(folder));
        const QStringList names = dir.entryList(QDir::Files, QDir::Name);
        // With a wrong or empty folder the inner loop would run zero times and check nothing.
        ASSERT_FALSE(names.isEmpty()) << dir.path().toStdString();
        for (const QString &name : names) {
            SCOPED_TRACE(std::string(folder) + "/" + name.toStdString());
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray bytes = file.readAll();
            const std::optional<QVariant> ours = PropertyList::readFile(file.fileName());
            // The seed must also equal the fixture byte for byte, so that this file and the later
            // test that parses the fixture from memory cannot drift apart.
            if (name == QStringLiteral("nul-in-string.plist")) {
                EXPECT_EQ(bytes, TestSupport::nulInStringXml());
                EXPECT_FALSE(ours.has_value());
                continue;
            }
            ASSERT_TRUE(ours.has_value());
            // This must be known before libplist is asked for values, since taking out text it
            // cannot keep would end the program. With convert false, nothing but the accepted flag
            // is looked at.
            const bool convert = !TestSupport::hasTextLibplistCannotKeep(*ours);
            EXPECT_EQ(convert, name != QStringLiteral("nul-in-key.plist"));
            const TestSupport::PlistReference reference = TestSupport::plistReference(bytes, convert);
            // libplist 2.2 reads no XML in UTF-16.
            ASSERT_EQ(reference.accepted, name != QStringLiteral("utf16.plist"));
            if (!convert || !reference.accepted)
                continue;
            EXPECT_EQ(TestSupport::plistDifference(*ours, reference.value), std::nullopt);
            ++compared;
        }
    }
    EXPECT_GE(compared, 11); // every seed but the three above
}

// Binary forms libplist's writer does not produce, each with its value.
TEST(PropertyList, ReadsEveryBinaryEncoding)
{
    using TestSupport::binaryPlist;
    // Takes int so that bytes above 0x7F can be written in braces; as char they would be a
    // narrowing error where char is signed.
    const auto object = [](std::initializer_list<int> bytes) {
        QByteArray body;
        for (int b : bytes)
            body.append(char(b));
        return body;
    };
    // A marker's high four bits give the type and, for numbers, the low four give the size as a
    // power of two: 0x11 is an integer of 2 bytes, so 01 00 is 256, and 0x22 is a real of 4. For a
    // UID the low bits are the size less one: 0x81 has 2 bytes, 01 02, or 258. A dictionary lists
    // its keys first and then its values, so references 1, 1, 2, 3 mean key 1 twice, with values 2
    // and 3, and 3 wins.
    const struct {
        const char *name;
        QByteArray bytes;
        QVariant expected;
    } cases[] = {
        { "UTF-16 text with a surrogate pair",
            binaryPlist({ TestSupport::utf16Object(QStringLiteral("Ёж \U0001F600")) }),
            QStringLiteral("Ёж \U0001F600") },
        { "single-byte text read as UTF-8", binaryPlist({ TestSupport::asciiObject("caf\xC3\xA9") }),
            QStringLiteral("café") },
        { "2-byte integer", binaryPlist({ object({ 0x11, 0x01, 0x00 }) }), qint64(256) },
        { "8-byte negative integer",
            binaryPlist({ object({ 0x13, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE }) }), qint64(-2) },
        { "16-byte integer above INT64_MAX",
            binaryPlist(
                { object({ 0x14, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF }) }),
            qint64(-1) },
        { "16-byte negative integer",
            binaryPlist({ object({ 0x14, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                0xFF, 0xFF, 0xFF, 0xFF, 0xF9 }) }),
            qint64(-7) },
        { "4-byte real", binaryPlist({ object({ 0x22, 0x3F, 0xC0, 0x00, 0x00 }) }), 1.5 },
        { "date with a fraction, before 2001",
            binaryPlist({ object({ 0x33, 0xBF, 0xF8, 0, 0, 0, 0, 0, 0 }) }), // -1.5 s
            QDateTime(QDate(2000, 12, 31), QTime(23, 59, 58, 500), Qt::UTC) },
        { "UID", binaryPlist({ object({ 0x81, 0x01, 0x02 }) }), quint64(258) },
        { "set read as an array",
            binaryPlist({ object({ 0xC2, 1, 2 }), object({ 0x09 }), object({ 0x08 }) }, 0, 1),
            QVariantList { true, false } },
        { "two-byte references and offsets",
            binaryPlist({ object({ 0xA1, 0x00, 0x01 }), TestSupport::asciiObject("x") }, 0, 2, 2),
            QVariantList { QStringLiteral("x") } },
        { "top object other than the first", binaryPlist({ object({ 0x08 }), object({ 0x09 }) }, 1), true },
        { "repeated key: the last wins",
            binaryPlist({ TestSupport::containerObject(0xD, { 1, 1, 2, 3 }), TestSupport::asciiObject("k"),
                object({ 0x09 }), object({ 0x08 }) }),
            QVariantMap { { QStringLiteral("k"), false } } },
        // libplist keeps the replaced value, and would end the program on the NUL in its key.
        { "repeated key whose replaced value has a NUL in a key",
            binaryPlist({ TestSupport::containerObject(0xD, { 1, 1, 2, 3 }), TestSupport::asciiObject("k"),
                TestSupport::containerObject(0xD, { 4, 5 }), object({ 0x08 }),
                TestSupport::utf16Object(QString::fromUtf16(u"a\0b", 3)), object({ 0x09 }) }),
            QVariantMap { { QStringLiteral("k"), false } } },
        { "count after the marker", binaryPlist({ TestSupport::dataObject(QByteArray(20, 'z')) }),
            QByteArray(20, 'z') },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QVariant> value = PropertyList::parse(c.bytes);
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->typeId(), c.expected.typeId());
        EXPECT_EQ(*value, c.expected);
        const TestSupport::PlistReference reference = TestSupport::plistReference(c.bytes, true);
        ASSERT_TRUE(reference.accepted);
        EXPECT_EQ(TestSupport::plistDifference(*value, reference.value), std::nullopt);
    }
}

// libplist 2.2 ended the whole program (an assertion) on these when a value was taken out.
TEST(PropertyList, NulBytesNoLongerEndTheProgram)
{
    const QByteArray xml = TestSupport::nulInStringXml();
    // A fixture cut off at its NUL byte would be refused for being unfinished and not for the NUL;
    // the size shows that it is whole.
    ASSERT_EQ(xml.size(), 97);
    // XML has no NUL character: not well-formed, so not a property list.
    EXPECT_FALSE(PropertyList::parse(xml).has_value());

    // Binary text may hold a NUL, in a key as in a value; it is kept.
    const std::optional<QVariant> binary
        = PropertyList::parse(TestSupport::nulInKeyBinary("CFBundleIdentifier", "org.example.nul"));
    ASSERT_TRUE(binary.has_value());
    // fromUtf16 gets the length 5, since without it the key would end at the NUL and become "Na".
    const QVariantMap expected
        = { { QStringLiteral("CFBundleIdentifier"), QStringLiteral("org.example.nul") },
              { QString::fromUtf16(u"Na\0me", 5), QStringLiteral("x") } };
    EXPECT_EQ(binary->toMap(), expected);
    EXPECT_EQ(
        PropertyList::parse(TestSupport::binaryPlist({ TestSupport::asciiObject(QByteArray("a\0b", 3)) })),
        QVariant(QString::fromUtf16(u"a\0b", 3)));
}

namespace {

// Together with the payload size this makes copies easy to notice: 400 copies of 4 MB are 1600 MB,
// against a file of little more than 4 MB.
constexpr int kSharedReferences = 400;
constexpr qsizetype kSharedPayloadBytes = 4 * 1024 * 1024;

// An array of kSharedReferences references to one 4 MB data object; with manyNumbers the offset
// table gives that object 200 numbers, two references to each.
QByteArray sharedDataList(bool manyNumbers)
{
    const QByteArray payload(kSharedPayloadBytes, 'p');
    QByteArray array = TestSupport::markerWithCount(0xA, kSharedReferences);
    if (!manyNumbers) {
        for (int i = 0; i < kSharedReferences; ++i)
            array.append(char(1));
        return TestSupport::binaryPlist({ array, TestSupport::dataObject(payload) });
    }
    // Dividing by 2 gives each number to two neighbours: elements 0 and 1 refer to object 1,
    // elements 398 and 399 to object 200.
    for (int i = 0; i < kSharedReferences; ++i)
        array.append(char(0)).append(char(1 + i / 2)); // two-byte references
    // The table is made by hand: the array starts at 8, right after the header, and numbers 1 to
    // 200 all get the offset where the array ends and the data object begins. That makes 201
    // numbers for two objects in the file.
    QList<quint64> offsets { 8 };
    for (int i = 0; i < kSharedReferences / 2; ++i)
        offsets.append(quint64(8 + array.size()));
    return TestSupport::binaryPlist({ array, TestSupport::dataObject(payload) }, 0, 2, 4, offsets);
}

} // namespace

// One 4 MB data object referred to 400 times cost libplist 3 GB; here it is decoded once and every
// reference shares its bytes. So does an offset table that gives one object many numbers.
TEST(PropertyList, SharedObjectsAreDecodedOnce)
{
    for (bool manyNumbers : { false, true }) {
        SCOPED_TRACE(manyNumbers ? "many numbers" : "one number");
        const QByteArray bytes = sharedDataList(manyNumbers);
        ASSERT_LT(bytes.size(), PropertyList::maxFileBytes);
        const std::optional<QVariant> value = PropertyList::parse(bytes);
        ASSERT_TRUE(value.has_value());
        const QVariantList list = value->toList();
        ASSERT_EQ(list.size(), kSharedReferences);
        // The temporary QByteArray is gone after this line, but the pointer stays valid because
        // list still holds the same buffer. The size check above also makes sure that there is a
        // first element.
        const char *shared = list.first().toByteArray().constData();
        for (const QVariant &item : list) {
            ASSERT_EQ(item.toByteArray().size(), kSharedPayloadBytes);
            // Equal contents would not reveal a copy; the same address shows that the elements
            // share one buffer.
            ASSERT_EQ(item.toByteArray().constData(), shared);
        }
    }
}

// However a binary list shares its objects, what is read holds at most one value per byte of the
// file and two bytes of text or data per byte: a reader that copied a shared object at each
// reference would hold hundreds of times the file.
TEST(PropertyList, WhatIsReadStaysWithinASmallMultipleOfTheFile)
{
    using TestSupport::asciiObject;
    using TestSupport::binaryPlist;
    using TestSupport::markerWithCount;
    // 200 distinct keys, every value the same 1 MB data object.
    QList<QByteArray> dictionary { markerWithCount(0xD, 200) };
    // The dictionary itself is object 0, so key i becomes object 1 + i, and its reference is
    // appended to the object at the front of the list.
    for (int i = 0; i < 200; ++i) {
        dictionary.first().append(char(1 + i));
        dictionary.append(asciiObject("key " + QByteArray::number(i)));
    }
    // Value references follow the key references. Keys take the numbers 1 to 200, so the data
    // object appended next is number 201, which a one-byte reference still reaches.
    dictionary.first().append(QByteArray(200, char(201)));
    dictionary.append(TestSupport::dataObject(QByteArray(1024 * 1024, 'd')));
    // An array of 500 references to an array of 500 references to one text: 250,000 uses.
    const QByteArray outer = markerWithCount(0xA, 500) + QByteArray(500, char(1));
    // This is object 1 in its case, and object 2 is a text of 1000 bytes. Copied at each use, that
    // text would come to 250 MB from a file of about 2 KB.
    const QByteArray inner = markerWithCount(0xA, 500) + QByteArray(500, char(2));

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "one 4 MB data object, 400 references", sharedDataList(false) },
        { "the same object under 200 numbers", sharedDataList(true) },
        { "every dictionary value one data object", binaryPlist(dictionary) },
        { "sharing two levels deep", binaryPlist({ outer, inner, asciiObject(QByteArray(1000, 't')) }) },
        { "a chain of 13 objects, each used twice by the one before", chainedBinary(13, 2) },
        { "the sample dictionary", TestSupport::plistBytes(sampleDictionary(), PlistFormat::binary) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), PropertyList::maxFileBytes);
        const std::optional<QVariant> value = PropertyList::parse(c.bytes);
        ASSERT_TRUE(value.has_value());
        const TestSupport::PlistFootprint footprint = TestSupport::plistFootprint(*value);
        // For the chain of 13 objects the file has 201 bytes, so at most 201 values may be held,
        // while a full expansion would have 1 + 2 + 4 and so on up to 4096, or 8191.
        EXPECT_LE(footprint.values, c.bytes.size());
        // The factor two allows for text: a one-byte character in the file takes two bytes in a
        // QString.
        EXPECT_LE(footprint.payloadBytes, 2 * c.bytes.size());
    }
}

TEST(PropertyList, MalformedBinaryListsAreUnreadable)
{
    using TestSupport::binaryPlist;
    using TestSupport::containerObject;
    // The array lies at 8, the text at 10 and the offset table at 12. As this list is readable, a
    // case that changes one of its bytes must be refused because of that byte.
    const QByteArray good = binaryPlist({ containerObject(0xA, { 1 }), TestSupport::asciiObject("x") });
    ASSERT_TRUE(PropertyList::parse(good).has_value());
    // fromEnd counts back from the end of the file, where the trailer takes the last 32 bytes: 26
    // is the offset size, 25 the reference size, and 17, 9 and 1 are the lowest bytes of the
    // object count, the top object and the table's position. With two objects, top object 2 is the
    // first number out of range.
    const auto withTrailerByte = [&](int fromEnd, char value) {
        QByteArray bytes = good;
        bytes[bytes.size() - fromEnd] = value;
        return bytes;
    };
    // With offsets 8 and 12 the second object would start on the table itself. With 8, 11 and 12
    // the text at 11 is a marker followed by Qab, and Q is 0x51, itself the marker of a
    // one-character text, so object 2 would decode as "a" if overlaps were let through. The marker
    // 0xA9 promises nine references where two bytes are left.
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "trailer cut off", good.left(good.size() - 1) },
        { "trailer only", good.right(32).prepend("bplist00") },
        { "offset size 0", withTrailerByte(26, 0) },
        { "reference size 9", withTrailerByte(25, 9) },
        { "no objects", withTrailerByte(17, 0) },
        { "more objects than the table holds", withTrailerByte(17, 100) },
        { "top object out of range", withTrailerByte(9, 2) },
        { "offset table past the trailer", withTrailerByte(1, char(0xF0)) },
        { "offset table inside the header", withTrailerByte(1, 4) },
        { "reference out of range",
            binaryPlist({ containerObject(0xA, { 7 }), TestSupport::asciiObject("x") }) },
        { "object offset inside the offset table",
            binaryPlist({ containerObject(0xA, { 1 }), TestSupport::asciiObject("x") }, 0, 1, 4,
                QList<quint64> { 8, 12 }) },
        { "object running into the offset table",
            binaryPlist({ TestSupport::asciiObject("abc").chopped(1) }) },
        { "count running past the table",
            binaryPlist({ containerObject(0xA, { 1 }).append(char(0x09)).replace(0, 1, "\xA9") }) },
        { "a key that is no text",
            binaryPlist({ containerObject(0xD, { 1, 1 }), QByteArray("\x10\x05", 2) }) },
        { "a container as a key", binaryPlist({ containerObject(0xD, { 1, 1 }), containerObject(0xA, {}) }) },
        { "null", binaryPlist({ QByteArray(1, '\0') }) },
        { "unknown marker", binaryPlist({ QByteArray("\x70", 1) }) },
        { "integer of 32 bytes", binaryPlist({ QByteArray("\x15", 1) + QByteArray(32, '\0') }) },
        { "16-byte integer beyond 64 bits",
            binaryPlist({ QByteArray("\x14\x01", 2) + QByteArray(15, '\0') }) },
        { "UID of 9 bytes", binaryPlist({ QByteArray("\x88", 1) + QByteArray(9, '\1') }) },
        { "date that is not a number", binaryPlist({ QByteArray("\x33\x7F\xF8\0\0\0\0\0\0", 9) }) },
        // Object 2 starts inside object 1: overlapping objects would multiply what is decoded.
        { "overlapping objects",
            binaryPlist({ containerObject(0xA, { 1, 2 }), TestSupport::asciiObject("Qab") }, 0, 1, 4,
                QList<quint64> { 8, 11, 12 }) },
        { "self-reference", binaryPlist({ containerObject(0xA, { 0 }) }) },
        { "cycle through two arrays",
            binaryPlist({ containerObject(0xA, { 1 }), containerObject(0xA, { 0 }) }) },
        { "cycle through a dictionary value",
            binaryPlist({ containerObject(0xD, { 1, 2 }), TestSupport::asciiObject("k"),
                containerObject(0xA, { 0 }) }) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // parse has to return for the three cycles at the end of the table, where following
        // references without a check would never finish.
        EXPECT_FALSE(PropertyList::parse(c.bytes).has_value());
    }
}

TEST(PropertyList, XmlIsReadStrictly)
{
    const auto plist = [](const QByteArray &body) { return "<plist version=\"1.0\">" + body + "</plist>"; };
    // Integers up to 2^64 - 1 are accepted and held in a qint64, so 18446744073709551615 reads as
    // -1, while one more is refused. A leading zero does not mean octal: 010 is 10. In the data
    // case AAH/ decodes to 00 01 FF and cGF5 to "pay", with the white space dropped. Entities that
    // a document declares itself are refused, whether internal or external, while the predefined
    // ones and character references are decoded.
    const struct {
        const char *name;
        QByteArray bytes;
        std::optional<QVariant> expected;
    } cases[] = {
        { "document type, comments and no declaration",
            "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"
                + plist("<!-- c --><dict><key>a</key><!-- c --><string>x<!-- y -->z</string></dict>"),
            QVariantMap { { QStringLiteral("a"), QStringLiteral("xz") } } },
        { "no plist element", "<array><true/><false/></array>", QVariantList { true, false } },
        { "entities and character data",
            plist("<string>&lt;&amp;&gt; &#x1F600;&#1025; <![CDATA[<b>]]></string>"),
            QStringLiteral("<&> \U0001F600Ё <b>") },
        { "processing instructions left out",
            "<?xml version=\"1.0\"?><?tool a=\"?>"
                + plist("<array><string>a</string><?pi \"?><string>b</string></array>"),
            QVariantList { QStringLiteral("a"), QStringLiteral("b") } },
        { "whitespace kept in text", plist("<string>  two\n lines </string>"),
            QStringLiteral("  two\n lines ") },
        { "integers",
            plist("<array><integer> 42 </integer><integer>-0x10</integer><integer>+7</integer>"
                  "<integer>18446744073709551615</integer><integer>010</integer></array>"),
            QVariantList { qint64(42), qint64(-16), qint64(7), qint64(-1), qint64(10) } },
        { "reals", plist("<array><real>1.5</real><real>-1e3</real><real>inf</real></array>"),
            QVariantList { 1.5, -1000.0, std::numeric_limits<double>::infinity() } },
        { "data with line breaks", plist("<data>\n  AAH/\n  cGF5\n</data>"),
            QByteArray("\x00\x01\xFFpay", 6) },
        { "repeated key: the last wins", plist("<dict><key>k</key><true/><key>k</key><false/></dict>"),
            QVariantMap { { QStringLiteral("k"), false } } },
        { "bytes that are no UTF-8: replaced, so two keys become one",
            plist("<dict><key>a\xB8</key><true/><key>a\xBF</key><false/></dict>"),
            QVariantMap { { QStringLiteral("a\uFFFD"), false } } },
        { "integer beyond 64 bits", plist("<integer>18446744073709551616</integer>"), std::nullopt },
        { "integer with trailing text", plist("<integer>12abc</integer>"), std::nullopt },
        { "empty integer", plist("<integer/>"), std::nullopt },
        { "real with a comma", plist("<real>1,5</real>"), std::nullopt },
        { "date without its zone", plist("<date>2023-04-05T06:07:08</date>"), std::nullopt },
        { "date that does not exist", plist("<date>2023-02-30T06:07:08Z</date>"), std::nullopt },
        { "data that is not base64", plist("<data>A*AE</data>"), std::nullopt },
        { "data cut off inside a group", plist("<data>AAH/cG</data>"), std::nullopt },
        { "text between values", plist("<array><true/>junk<false/></array>"), std::nullopt },
        { "element inside a string", plist("<string>a<b/>c</string>"), std::nullopt },
        { "content in a boolean", plist("<true>yes</true>"), std::nullopt },
        { "key without a value", plist("<dict><key>a</key></dict>"), std::nullopt },
        { "value without a key", plist("<dict><string>a</string></dict>"), std::nullopt },
        { "key outside a dictionary", plist("<key>a</key>"), std::nullopt },
        { "two values", plist("<true/><false/>"), std::nullopt },
        { "no value", plist(""), std::nullopt },
        { "unknown element", plist("<array><uid>1</uid></array>"), std::nullopt },
        { "undeclared entity", plist("<string>&foo;</string>"), std::nullopt },
        // With an external document type an undeclared entity is no XML error, yet its text is unknown.
        { "unresolved entity in text",
            "<!DOCTYPE plist SYSTEM \"plist.dtd\">" + plist("<string>a&foo;b</string>"), std::nullopt },
        { "unresolved entity in a key",
            "<!DOCTYPE plist SYSTEM \"plist.dtd\">" + plist("<dict><key>&foo;</key><true/></dict>"),
            std::nullopt },
        { "internal entities",
            "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
                + plist("<string>&b;</string>"),
            std::nullopt },
        { "external entity",
            "<!DOCTYPE plist [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + plist("<string>&x;</string>"),
            std::nullopt },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QVariant> value = PropertyList::parse(c.bytes);
        // Asserted and not just expected, because the lines below take the value out of the
        // optional, which would be empty if parse had refused a valid list.
        ASSERT_EQ(value.has_value(), c.expected.has_value());
        if (c.expected) {
            EXPECT_EQ(value->typeId(), c.expected->typeId());
            EXPECT_EQ(*value, *c.expected);
        }
    }
}
