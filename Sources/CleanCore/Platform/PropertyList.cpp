#include "Platform/PropertyList.h"

#include "RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace CleanCore {

namespace {

// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 00:00:00 UTC.
constexpr qint64 kPlistEpochOffset = 978307200;
// Dates further than this from 2001 (about three million years) are no dates anyone wrote.
constexpr double kMaxDateSeconds = 1e14;

std::optional<QDateTime> dateFromPlistSeconds(double seconds)
{
    if (!std::isfinite(seconds) || std::fabs(seconds) > kMaxDateSeconds)
        return std::nullopt;
    const qint64 msecs = qint64(std::floor(seconds * 1000.0)) + kPlistEpochOffset * 1000;
    return QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
}

// UTF-8 with invalid bytes replaced; unlike QString::fromUtf8, a byte-order mark at the start of a
// value is part of the value.
QString fromUtf8Exactly(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// ---- XML ----

bool isXmlSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')
        || c == QLatin1Char('\r');
}

QStringView trimmedXml(QStringView text)
{
    while (!text.isEmpty() && isXmlSpace(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isXmlSpace(text.back()))
        text.chop(1);
    return text;
}

int digitValue(QChar c, int base)
{
    const char16_t u = c.unicode();
    int value = 99;
    if (u >= '0' && u <= '9')
        value = u - '0';
    else if (u >= 'a' && u <= 'f')
        value = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F')
        value = u - 'A' + 10;
    return value < base ? value : -1;
}

// Decimal or "0x" hexadecimal, with an optional sign. Out of 64 bits is no integer.
std::optional<qint64> xmlInteger(QStringView text)
{
    text = trimmedXml(text);
    bool negative = false;
    if (!text.isEmpty() && (text.front() == QLatin1Char('-') || text.front() == QLatin1Char('+'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.sliced(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == QLatin1Char('0')
        && (text[1] == QLatin1Char('x') || text[1] == QLatin1Char('X'))) {
        base = 16;
        text = text.sliced(2);
    }
    if (text.isEmpty())
        return std::nullopt;
    quint64 magnitude = 0;
    for (QChar c : text) {
        const int digit = digitValue(c, base);
        if (digit < 0 || magnitude > (std::numeric_limits<quint64>::max() - quint64(digit)) / quint64(base))
            return std::nullopt;
        magnitude = magnitude * quint64(base) + quint64(digit);
    }
    if (negative) {
        if (magnitude > quint64(std::numeric_limits<qint64>::max()) + 1)
            return std::nullopt;
        return qint64(0 - magnitude);
    }
    return qint64(magnitude); // above INT64_MAX wraps, as documented
}

locale_t classicLocale()
{
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// The C library's reading of a number in the C locale (the thread's locale may use a decimal comma),
// which must take the whole text.
std::optional<double> xmlReal(QStringView text)
{
    text = trimmedXml(text);
    if (text.isEmpty() || !classicLocale())
        return std::nullopt;
    for (QChar c : text)
        if (c.unicode() > 0x7F || c.isSpace())
            return std::nullopt;
    const QByteArray ascii = text.toLatin1();
    char *end = nullptr;
    errno = 0;
    const double value = strtod_l(ascii.constData(), &end, classicLocale());
    if (end != ascii.constData() + ascii.size())
        return std::nullopt;
    return value;
}

// "YYYY-MM-DDTHH:MM:SSZ", the only form the format has.
std::optional<QDateTime> xmlDate(QStringView text)
{
    text = trimmedXml(text);
    static constexpr char kPattern[] = "dddd-dd-ddTdd:dd:ddZ";
    if (text.size() != qsizetype(sizeof(kPattern) - 1))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool ok = kPattern[i] == 'd' ? (text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
                                           : text[i] == QLatin1Char(kPattern[i]);
        if (!ok)
            return std::nullopt;
    }
    const auto number = [&](qsizetype from, qsizetype length) { return text.sliced(from, length).toInt(); };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const QTime time(number(11, 2), number(14, 2), number(17, 2));
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

std::optional<QByteArray> xmlData(QStringView text)
{
    QByteArray base64;
    base64.reserve(text.size());
    for (QChar c : text) {
        if (isXmlSpace(c))
            continue;
        if (c.unicode() > 0x7F)
            return std::nullopt;
        base64.append(char(c.unicode()));
    }
    // Whole groups of four: Qt would decode a cut-off last group as well.
    if (base64.size() % 4 != 0)
        return std::nullopt;
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        base64, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return std::move(decoded.decoded);
}

// A byte-order mark chooses UTF-8, UTF-16 or UTF-32 (as editors and other tools write them); text
// without one is UTF-8. The declared encoding is not looked at. Nothing when marked text does not
// decode.
std::optional<QString> xmlText(const QByteArray &data)
{
    const auto startsWith = [&](const char *mark, qsizetype length) {
        return data.size() >= length && std::equal(mark, mark + length, data.constData());
    };
    if (startsWith("\xEF\xBB\xBF", 3))
        return QString::fromUtf8(QByteArrayView(data).sliced(3));
    std::optional<QStringConverter::Encoding> encoding;
    qsizetype markLength = 0;
    // The UTF-32 marks first: the little-endian one begins with the UTF-16 one.
    if (startsWith("\x00\x00\xFE\xFF", 4)) {
        encoding = QStringConverter::Utf32BE;
        markLength = 4;
    } else if (startsWith("\xFF\xFE\x00\x00", 4)) {
        encoding = QStringConverter::Utf32LE;
        markLength = 4;
    } else if (startsWith("\xFE\xFF", 2)) {
        encoding = QStringConverter::Utf16BE;
        markLength = 2;
    } else if (startsWith("\xFF\xFE", 2)) {
        encoding = QStringConverter::Utf16LE;
        markLength = 2;
    }
    if (!encoding)
        return QString::fromUtf8(data);
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    QString text = decoder(QByteArrayView(data).sliced(markLength));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// The values of one open <array> or <dict>.
struct XmlContainer {
    bool isDict = false;
    QVariantList list;
    QVariantMap map;
    std::optional<QString> pendingKey;
};

std::optional<QVariant> xmlScalar(QStringView name, const QString &text)
{
    if (name == u"string")
        return QVariant(text);
    if (name == u"integer") {
        if (const std::optional<qint64> value = xmlInteger(text))
            return QVariant(*value);
    } else if (name == u"real") {
        if (const std::optional<double> value = xmlReal(text))
            return QVariant(*value);
    } else if (name == u"true" || name == u"false") {
        if (trimmedXml(text).isEmpty())
            return QVariant(name == u"true");
    } else if (name == u"date") {
        if (const std::optional<QDateTime> value = xmlDate(text))
            return QVariant(*value);
    } else if (name == u"data") {
        if (std::optional<QByteArray> value = xmlData(text))
            return QVariant(std::move(*value));
    }
    return std::nullopt;
}

// The text of the element just opened, up to its end. An element inside, or an entity the reader
// could not resolve (QXmlStreamReader::readElementText would leave it out), makes it unreadable.
std::optional<QString> elementText(QXmlStreamReader &reader)
{
    QString text;
    for (;;) {
        switch (reader.readNext()) {
        case QXmlStreamReader::Characters:
            text += reader.text();
            break;
        case QXmlStreamReader::EndElement:
            return text;
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
            break;
        default:
            return std::nullopt;
        }
    }
}

std::optional<QVariant> parseXml(const QByteArray &data)
{
    std::optional<QString> text = xmlText(data);
    if (!text)
        return std::nullopt;
    // From text, so the reader does not decode a second time by the declared encoding.
    QXmlStreamReader reader(*text);
    text.reset();

    std::vector<XmlContainer> open;
    std::optional<QVariant> root;
    bool insidePlist = false;
    bool plistClosed = false;
    qint64 values = 0;

    // Puts a finished value into its container, or makes it the root.
    const auto place = [&](QVariant value) -> bool {
        if (open.empty()) {
            if (root)
                return false;
            root = std::move(value);
            return true;
        }
        XmlContainer &container = open.back();
        if (!container.isDict) {
            container.list.append(std::move(value));
            return true;
        }
        if (!container.pendingKey)
            return false;
        container.map.insert(*container.pendingKey, std::move(value)); // a repeated key: the last wins
        container.pendingKey.reset();
        return true;
    };

    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Entities could expand or point outside the file; property lists never declare any.
            if (!reader.entityDeclarations().isEmpty())
                return std::nullopt;
            break;
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::Characters:
            if (!reader.isWhitespace())
                return std::nullopt;
            break;
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.name();
            if (name == u"plist") {
                if (insidePlist || plistClosed || root || !open.empty())
                    return std::nullopt;
                insidePlist = true;
                break;
            }
            if (root || plistClosed)
                return std::nullopt;
            if (name == u"key") {
                if (open.empty() || !open.back().isDict || open.back().pendingKey)
                    return std::nullopt;
                std::optional<QString> key = elementText(reader);
                if (!key)
                    return std::nullopt;
                open.back().pendingKey = std::move(*key);
                break;
            }
            if (++values > PropertyList::maxValues)
                return std::nullopt;
            if (name == u"array" || name == u"dict") {
                if (open.size() >= size_t(PropertyList::maxDepth))
                    return std::nullopt;
                open.push_back({ name == u"dict", {}, {}, std::nullopt });
                break;
            }
            const QString elementName = name.toString();
            const std::optional<QString> content = elementText(reader);
            if (!content)
                return std::nullopt;
            std::optional<QVariant> value = xmlScalar(elementName, *content);
            if (!value || !place(std::move(*value)))
                return std::nullopt;
            break;
        }
        case QXmlStreamReader::EndElement: {
            if (reader.name() == u"plist") {
                if (!root)
                    return std::nullopt;
                insidePlist = false;
                plistClosed = true;
                break;
            }
            // Only containers end here: the reader checks that end tags match.
            XmlContainer finished = std::move(open.back());
            open.pop_back();
            if (finished.pendingKey)
                return std::nullopt;
            QVariant value
                = finished.isDict ? QVariant(std::move(finished.map)) : QVariant(std::move(finished.list));
            if (!place(std::move(value)))
                return std::nullopt;
            break;
        }
        case QXmlStreamReader::Invalid:
            return std::nullopt;
        default: // the declaration, comments, processing instructions
            break;
        }
    }
    if (reader.hasError() || !open.empty() || insidePlist)
        return std::nullopt;
    return root;
}

// ---- Binary ----

// Big-endian unsigned integer of width bytes (1 to 8) at data[offset].
quint64 readBigEndian(const uchar *data, qint64 offset, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | data[offset + i];
    return value;
}

// "bplist00": a 32-byte trailer at the end gives the offset table, which gives each object's
// position. Objects are read without recursion: containers wait on an explicit stack while their
// references are read; every object is decoded at most once, and a container that refers to
// itself through any path is a cycle.
class BinaryReader {
public:
    explicit BinaryReader(const QByteArray &bytes)
        : m_data(reinterpret_cast<const uchar *>(bytes.constData()))
        , m_size(bytes.size())
    { }

    std::optional<QVariant> read()
    {
        if (!readTrailer())
            return std::nullopt;
        const std::optional<qint32> top = resolve(m_topObject);
        if (!top)
            return std::nullopt;
        while (!m_stack.empty()) {
            if (!step())
                return std::nullopt;
        }
        return m_objects[size_t(*top)].value;
    }

private:
    enum class State : uchar { open, done };
    struct Object {
        QVariant value;
        qint64 values = 1; // counting every use of shared objects, capped just above the limit
        int height = 0; // containers on the longest path down
        State state = State::done;
    };
    struct Frame {
        qint32 object = 0;
        bool isDict = false;
        qint64 refs = 0; // position of the first reference
        quint64 count = 0; // references: a dictionary's keys, then its values
        quint64 next = 0;
        QVariantList list;
        QStringList keys;
        QVariantMap map;
    };

    bool readTrailer()
    {
        constexpr qint64 kHeader = 8, kTrailer = 32;
        if (m_size < kHeader + kTrailer + 1)
            return false;
        const qint64 trailer = m_size - kTrailer;
        m_offsetSize = m_data[trailer + 6];
        m_refSize = m_data[trailer + 7];
        m_objectCount = readBigEndian(m_data, trailer + 8, 8);
        m_topObject = readBigEndian(m_data, trailer + 16, 8);
        const quint64 table = readBigEndian(m_data, trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return false;
        // Objects lie between the header and the offset table, which ends before the trailer.
        if (table < quint64(kHeader) + 1 || table > quint64(trailer))
            return false;
        m_tableOffset = qint64(table);
        if (m_objectCount == 0 || m_objectCount > quint64(m_tableOffset - kHeader)
            || m_topObject >= m_objectCount)
            return false;
        if (m_objectCount > quint64(trailer - m_tableOffset) / quint64(m_offsetSize))
            return false;
        m_objectBytesLeft = m_tableOffset - kHeader;
        return true;
    }

    // The object's marker and its count (the low four bits, or an integer object that follows
    // when they are all set); position is where its contents begin.
    bool readCount(qint64 offset, quint64 &count, qint64 &position) const
    {
        count = m_data[offset] & 0x0F;
        position = offset + 1;
        if (count != 0x0F)
            return true;
        if (position >= m_tableOffset || (m_data[position] >> 4) != 0x1)
            return false;
        const int width = 1 << (m_data[position] & 0x0F);
        if (width > 16 || position + 1 + width > m_tableOffset)
            return false;
        // A 16-byte count is taken when its upper half is zero.
        const qint64 low = position + 1 + std::max(0, width - 8);
        if (width == 16 && readBigEndian(m_data, position + 1, 8) != 0)
            return false;
        count = readBigEndian(m_data, low, std::min(width, 8));
        position += 1 + width;
        return true;
    }

    // Claims the bytes of one object: together the objects decoded may not take more bytes than
    // lie between the header and the offset table, so objects that overlap cannot multiply the output.
    bool claim(qint64 offset, qint64 end)
    {
        if (end > m_tableOffset || end - offset > m_objectBytesLeft)
            return false;
        m_objectBytesLeft -= end - offset;
        return true;
    }

    // The decoded object for an object number, decoding a value at once and opening a container;
    // nothing for a malformed object or a cycle.
    std::optional<qint32> resolve(quint64 index)
    {
        if (index >= m_objectCount)
            return std::nullopt;
        const quint64 offset
            = readBigEndian(m_data, m_tableOffset + qint64(index * quint64(m_offsetSize)), m_offsetSize);
        if (offset < 8 || offset >= quint64(m_tableOffset))
            return std::nullopt;
        // Shared by offset, so that several numbers for one object do not copy it either.
        const auto known = m_objectAt.constFind(offset);
        if (known != m_objectAt.constEnd()) {
            if (m_objects[size_t(*known)].state == State::open)
                return std::nullopt;
            return *known;
        }
        const qint32 slot = qint32(m_objects.size());
        m_objectAt.insert(offset, slot);
        m_objects.emplace_back();
        if (!decode(qint64(offset), slot))
            return std::nullopt;
        return slot;
    }

    bool decode(qint64 offset, qint32 slot)
    {
        const uchar marker = m_data[offset];
        const int type = marker >> 4;
        const int low = marker & 0x0F;
        Object &object = m_objects[size_t(slot)];
        switch (type) {
        case 0x0:
            if (low != 0x8 && low != 0x9)
                return false;
            if (!claim(offset, offset + 1))
                return false;
            object.value = QVariant(low == 0x9);
            return true;
        case 0x1: { // integers: 1, 2 and 4 bytes unsigned, 8 bytes signed, 16 bytes when 64 bits hold it
            if (low > 4 || !claim(offset, offset + 1 + (qint64(1) << low)))
                return false;
            if (low == 4) {
                const quint64 high = readBigEndian(m_data, offset + 1, 8);
                const quint64 value = readBigEndian(m_data, offset + 9, 8);
                const bool negative = high == std::numeric_limits<quint64>::max() && (value >> 63) != 0;
                if (high != 0 && !negative)
                    return false;
                object.value = QVariant(qint64(value));
            } else {
                object.value = QVariant(qint64(readBigEndian(m_data, offset + 1, 1 << low)));
            }
            return true;
        }
        case 0x2: // reals: 4 or 8 bytes
        case 0x3: { // a date: 8 bytes, seconds since 2001
            if ((type == 0x2 && low != 2 && low != 3) || (type == 0x3 && low != 3))
                return false;
            if (!claim(offset, offset + 1 + (qint64(1) << low)))
                return false;
            double value = 0;
            if (low == 2) {
                const quint32 bits = quint32(readBigEndian(m_data, offset + 1, 4));
                float f = 0;
                std::memcpy(&f, &bits, sizeof f);
                value = f;
            } else {
                const quint64 bits = readBigEndian(m_data, offset + 1, 8);
                std::memcpy(&value, &bits, sizeof value);
            }
            if (type == 0x2) {
                object.value = QVariant(value);
                return true;
            }
            const std::optional<QDateTime> date = dateFromPlistSeconds(value);
            if (!date)
                return false;
            object.value = QVariant(*date);
            return true;
        }
        case 0x4: // data
        case 0x5: // text of single bytes, read as UTF-8 as other readers do
        case 0x6: { // UTF-16 text, big-endian
            quint64 count = 0;
            qint64 position = 0;
            if (!readCount(offset, count, position))
                return false;
            const quint64 unit = type == 0x6 ? 2 : 1;
            if (count > quint64(m_tableOffset - position) / unit)
                return false;
            const qint64 end = position + qint64(count * unit);
            if (!claim(offset, end))
                return false;
            const char *begin = reinterpret_cast<const char *>(m_data + position);
            if (type == 0x4) {
                object.value = QVariant(QByteArray(begin, qsizetype(count)));
            } else if (type == 0x5) {
                object.value = QVariant(fromUtf8Exactly(QByteArrayView(begin, qsizetype(count))));
            } else {
                QString text(qsizetype(count), Qt::Uninitialized);
                for (quint64 i = 0; i < count; ++i)
                    text[qsizetype(i)] = QChar(char16_t(readBigEndian(m_data, position + qint64(2 * i), 2)));
                object.value = QVariant(std::move(text));
            }
            return true;
        }
        case 0x8: // a UID of up to 8 bytes
            if (low > 7 || !claim(offset, offset + 2 + low))
                return false;
            object.value = QVariant(quint64(readBigEndian(m_data, offset + 1, low + 1)));
            return true;
        case 0xA: // array
        case 0xC: // set, read as an array
        case 0xD: { // dictionary
            quint64 count = 0;
            qint64 position = 0;
            if (!readCount(offset, count, position))
                return false;
            const quint64 perEntry = type == 0xD ? 2 : 1;
            if (count > quint64(m_tableOffset - position) / quint64(m_refSize) / perEntry)
                return false;
            count *= perEntry;
            if (!claim(offset, position + qint64(count) * m_refSize))
                return false;
            // The root's height is at least the depth of the stack.
            if (m_stack.size() >= size_t(PropertyList::maxDepth))
                return false;
            object.state = State::open;
            object.height = 1;
            Frame frame;
            frame.object = slot;
            frame.isDict = type == 0xD;
            frame.refs = position;
            frame.count = count;
            if (frame.isDict)
                frame.keys.reserve(qsizetype(count / 2));
            else
                frame.list.reserve(qsizetype(count));
            m_stack.push_back(std::move(frame));
            return true;
        }
        default:
            return false;
        }
    }

    // Reads the next reference of the innermost open container, or closes it.
    bool step()
    {
        Frame &frame = m_stack.back();
        if (frame.next == frame.count) {
            Object &object = m_objects[size_t(frame.object)];
            object.value = frame.isDict ? QVariant(std::move(frame.map)) : QVariant(std::move(frame.list));
            object.state = State::done;
            const qint32 closed = frame.object;
            m_stack.pop_back();
            if (m_stack.empty())
                return true;
            return attach(m_stack.back().object, closed, m_stack.back().next - 1);
        }
        const quint64 reference = frame.next++;
        const quint64 index = readBigEndian(m_data, frame.refs + qint64(reference) * m_refSize, m_refSize);
        const bool isKey = frame.isDict && reference < frame.count / 2;
        if (isKey && !isTextObject(index))
            return false;
        const qint32 parent = frame.object; // the frame may move when a child is opened
        const std::optional<qint32> child = resolve(index);
        if (!child)
            return false;
        if (m_objects[size_t(*child)].state == State::open)
            return true; // a container just opened: it is attached when it closes
        return attach(parent, *child, reference);
    }

    bool isTextObject(quint64 index) const
    {
        if (index >= m_objectCount)
            return false;
        const quint64 offset
            = readBigEndian(m_data, m_tableOffset + qint64(index * quint64(m_offsetSize)), m_offsetSize);
        if (offset < 8 || offset >= quint64(m_tableOffset))
            return false;
        const int type = m_data[offset] >> 4;
        return type == 0x5 || type == 0x6;
    }

    // Adds a finished child to the container that referred to it.
    bool attach(qint32 parentSlot, qint32 childSlot, quint64 reference)
    {
        Frame &frame = m_stack.back();
        Object &parent = m_objects[size_t(parentSlot)];
        const Object &child = m_objects[size_t(childSlot)];
        parent.values = std::min(parent.values + child.values, PropertyList::maxValues + 1);
        parent.height = std::max(parent.height, child.height + 1);
        if (parent.values > PropertyList::maxValues || parent.height > PropertyList::maxDepth)
            return false;
        if (!frame.isDict) {
            frame.list.append(child.value);
        } else if (reference < frame.count / 2) {
            frame.keys.append(child.value.toString());
        } else {
            // A repeated key: the last wins.
            frame.map.insert(frame.keys.at(qsizetype(reference - frame.count / 2)), child.value);
        }
        return true;
    }

    const uchar *m_data;
    qint64 m_size;
    int m_offsetSize = 0;
    int m_refSize = 0;
    quint64 m_objectCount = 0;
    quint64 m_topObject = 0;
    qint64 m_tableOffset = 0;
    qint64 m_objectBytesLeft = 0;
    std::vector<Object> m_objects;
    QHash<quint64, qint32> m_objectAt;
    std::vector<Frame> m_stack;
};

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > maxFileBytes)
        return std::nullopt;
    if (data.startsWith("bplist00"))
        return BinaryReader(data).read();
    return parseXml(data);
}

std::optional<QVariant> PropertyList::readFile(const QString &path)
{
    // A FIFO or device in its place is refused without waiting, like any file that cannot be read.
    const FileResult<QByteArray> data = RegularFile::read(path, maxFileBytes);
    if (!data)
        return std::nullopt;
    return parse(data.value());
}

std::optional<QVariantMap> PropertyList::readDictionary(const QString &path)
{
    const std::optional<QVariant> value = readFile(path);
    if (!value || value->typeId() != QMetaType::QVariantMap)
        return std::nullopt;
    return value->toMap();
}

std::optional<QVariantMap> PropertyList::readInfoPlist(const QString &bundlePath)
{
    if (bundlePath.isEmpty())
        return std::nullopt;
    QString path = bundlePath;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return readDictionary(path + QStringLiteral("Contents/Info.plist"));
}

std::optional<QString> PropertyList::text(const QVariantMap &dictionary, const QString &key)
{
    const auto it = dictionary.constFind(key);
    if (it == dictionary.constEnd() || it->typeId() != QMetaType::QString)
        return std::nullopt;
    return it->toString();
}

} // namespace CleanCore
