#include "Platform/PropertyList.h"

#include "PlistFixtures.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <locale.h>
#include <sys/stat.h>

using namespace CleanCore;
using TestSupport::PlistFormat;

namespace {

const PlistFormat kFormats[] = { PlistFormat::xml, PlistFormat::binary };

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
    info.insert(QStringLiteral("Before2001"), QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59), Qt::UTC));
    info.insert(QStringLiteral("Blob"), QByteArray("\x00\x01\xFF payload", 11));
    info.insert(QStringLiteral("Nested"), nested);
    // Repeated values: the binary writer stores them once and refers to them twice.
    info.insert(QStringLiteral("Roles"), QVariantList { QStringLiteral("Editor"), QStringLiteral("Editor") });
    return info;
}

QByteArray nestedArraysXml(int depth)
{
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
        if (cycle && i == objectCount - 1) {
            data.append(char(0xA1));
            put32(0);
        } else if (i == objectCount - 1) {
            data.append(char(0xA0));
        } else {
            data.append(char(0xA0 | refsPerObject));
            for (int r = 0; r < refsPerObject; ++r)
                put32(quint32(i + 1));
        }
    }
    const quint64 table = quint64(data.size());
    for (quint32 offset : offsets)
        put32(offset);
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
        EXPECT_EQ(read->keys(), expected.keys());
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QVariant value = read->value(it.key());
            EXPECT_EQ(value.typeId(), it.value().typeId()) << it.key().toStdString();
            EXPECT_EQ(value, it.value()) << it.key().toStdString();
        }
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
    EXPECT_EQ(PropertyList::text(info, QStringLiteral("Empty")), QString());
    EXPECT_FALSE(PropertyList::text(info, QStringLiteral("Number")).has_value());
    EXPECT_FALSE(PropertyList::text(info, QStringLiteral("List")).has_value());
    EXPECT_FALSE(PropertyList::text(info, QStringLiteral("Missing")).has_value());
}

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
    badOffset[badOffset.size() - 1] = char(0xFF); // offset table beyond the trailer

    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "empty", QByteArray() },
        { "text", "CFBundleIdentifier = com.example.editor;" },
        { "xml cut short", xml.left(xml.size() / 2) },
        { "xml unclosed dict", "<plist version=\"1.0\"><dict><key>a</key><string>x</string></plist>" },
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
    EXPECT_FALSE(PropertyList::readFile(dir.path()).has_value()); // a folder
}

TEST(PropertyList, FifoIsRefusedWithoutWaitingForAWriter)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString fifo = dir.filePath(QStringLiteral("Info.plist"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    EXPECT_FALSE(PropertyList::readFile(fifo).has_value());
}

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
    while (level.typeId() == QMetaType::QVariantList && !level.toList().isEmpty()) {
        level = level.toList().first();
        ++depth;
    }
    EXPECT_EQ(depth, 99);
    EXPECT_TRUE(PropertyList::parse(nestedArraysXml(PropertyList::maxDepth)).has_value());
    EXPECT_TRUE(PropertyList::parse(chainedBinary(PropertyList::maxDepth, 1)).has_value());
    // Not well-formed XML that libplist accepts is still read when it is small.
    EXPECT_TRUE(PropertyList::parse(
        nestedArraysXml(3).replace("version=\"1.0\">", "version=\"1.0\" version=\"1.0\">"))
                    .has_value());
    // Shared objects within bounds: 2^12 uses of a chain of 13 objects.
    EXPECT_TRUE(PropertyList::parse(chainedBinary(13, 2)).has_value());
}

// These inputs crash libplist 2.2 (unbounded recursion) or make it copy a shared object billions
// of times; they must come back as unreadable instead.
TEST(PropertyList, HostileListsAreRefusedNotParsed)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        { "xml nested 200000 deep", nestedArraysXml(200000) },
        { "xml just over the depth limit", nestedArraysXml(PropertyList::maxDepth + 1) },
        // A repeated attribute stops a strict XML reader at once, yet libplist reads on.
        { "xml not well-formed and deep",
            nestedArraysXml(200000).replace("version=\"1.0\">", "version=\"1.0\" version=\"1.0\">") },
        { "binary chain 100000 deep", chainedBinary(100000, 1) },
        { "binary just over the depth limit", chainedBinary(PropertyList::maxDepth + 1, 1) },
        { "binary 2^40 copies of shared objects", chainedBinary(41, 2) },
        { "binary cycle", chainedBinary(3, 1, true) },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(PropertyList::parse(c.bytes).has_value());
    }
}

TEST(PropertyList, FilesOverTheSizeLimitAreUnreadable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const auto listWithText = [](qsizetype length) {
        return TestSupport::plistBytes(
            QVariantMap { { QStringLiteral("Big"), QString(length, QLatin1Char('x')) } }, PlistFormat::xml);
    };
    const QString small = dir.filePath(QStringLiteral("small.plist"));
    const QString large = dir.filePath(QStringLiteral("large.plist"));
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
    for (const char *name : { "ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8" })
        if (const locale_t installed = newlocale(LC_NUMERIC_MASK, name, static_cast<locale_t>(nullptr)))
            return installed;
    const QString source = dir.filePath(QStringLiteral("comma.def"));
    if (!TestSupport::writeFile(
            source, "LC_NUMERIC\ndecimal_point \",\"\nthousands_sep \"\"\ngrouping -1\nEND LC_NUMERIC\n"))
        return static_cast<locale_t>(nullptr);
    QProcess localedef;
    localedef.start(QStringLiteral("localedef"),
        { QStringLiteral("-c"), QStringLiteral("-i"), source, QStringLiteral("-f"),
            QStringLiteral("ANSI_X3.4-1968"), dir.filePath(QStringLiteral("comma")) });
    // It exits with 1 for the categories left undefined; what counts is the compiled category.
    if (!localedef.waitForFinished(30000)
        || !QFileInfo::exists(dir.filePath(QStringLiteral("comma/LC_NUMERIC"))))
        return static_cast<locale_t>(nullptr);
    const QByteArray previous = qgetenv("LOCPATH");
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

// Qt sets the process locale from the environment; under a locale with a decimal comma libplist's
// reader would read "1.5" as 1.
TEST(PropertyList, RealsAreReadWithADecimalPointWhateverTheLocale)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const locale_t comma = commaLocale(dir);
    if (!comma)
        GTEST_SKIP() << "no locale with a decimal comma available";
    const locale_t previous = uselocale(comma);
    ASSERT_STREQ(localeconv()->decimal_point, ",");
    const QByteArray xml = "<plist version=\"1.0\"><dict><key>Ratio</key><real>1.5</real></dict></plist>";
    const std::optional<QVariant> value = PropertyList::parse(xml);
    EXPECT_STREQ(localeconv()->decimal_point, ",") << "the caller's locale must be restored";
    uselocale(previous);
    freelocale(comma);
    ASSERT_TRUE(value.has_value());
    EXPECT_DOUBLE_EQ(value->toMap().value(QStringLiteral("Ratio")).toDouble(), 1.5);
}
