#pragma once

// libplist 2.2 as the reference our property-list readers are compared with, for the tests and the
// fuzz targets. It is called only on inputs it survives: it recurses once per nesting level, copies
// a shared object at every reference, and aborts (an assertion) when a string or key it returns
// holds a NUL; the guards below keep those inputs away from it.

#include <QByteArray>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <locale.h>
#include <memory>
#include <optional>
#include <vector>

namespace TestSupport {

namespace PlistReferenceDetail {

inline constexpr int kMaxDepth = 512;
// Values, and bytes of text and data in units of 64, that libplist may copy out.
inline constexpr int64_t kMaxValues = 1'000'000;

inline uint64_t bigEndian(const unsigned char *data, int64_t offset, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | data[offset + i];
    return value;
}

// libplist's UTF-8, without dropping a byte-order mark at the start as QString::fromUtf8 does.
inline QString fromUtf8(const char *text, qsizetype length = -1)
{
    QStringDecoder decoder(QStringConverter::Utf8,
        QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder(QByteArrayView(text, length < 0 ? qsizetype(std::strlen(text)) : length));
}

// A binary list whose object graph libplist can copy out: no cycle, nesting and values (every use
// of a shared object counted, text and data by their length) within bounds. Walks the table the
// way libplist does, without building anything. nulInKey tells whether a dictionary key holds a
// NUL, on which libplist aborts when the key is taken out; it keeps every repeated key, so such a
// key may be one that our reader replaced and no longer holds.
inline bool binaryWithinLimits(const QByteArray &bytes, bool &nulInKey)
{
    nulInKey = false;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const int64_t size = bytes.size();
    if (size < 8 + 32 + 1)
        return false;
    const int64_t trailer = size - 32;
    const int offsetSize = data[trailer + 6];
    const int refSize = data[trailer + 7];
    const uint64_t objectCount = bigEndian(data, trailer + 8, 8);
    const uint64_t topObject = bigEndian(data, trailer + 16, 8);
    const uint64_t table = bigEndian(data, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8 || table < 9
        || table > uint64_t(trailer))
        return false;
    if (objectCount == 0 || objectCount > table - 8 || topObject >= objectCount
        || objectCount > (uint64_t(trailer) - table) / uint64_t(offsetSize))
        return false;
    const auto offsetOf = [&](uint64_t index) -> int64_t {
        const uint64_t offset = bigEndian(data, int64_t(table + index * uint64_t(offsetSize)), offsetSize);
        return offset >= 8 && offset < table ? int64_t(offset) : -1;
    };
    // The references of a container; count 0 for anything else, whose weight is set instead.
    const auto refsOf = [&](int64_t offset, int64_t &first, uint64_t &count, int64_t &weight) -> bool {
        const int type = data[offset] >> 4;
        count = data[offset] & 0x0F;
        weight = 1;
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) {
            if (type == 0x4 || type == 0x5 || type == 0x6) {
                if (count == 0x0F && offset + 2 < int64_t(table) && (data[offset + 1] >> 4) == 0x1) {
                    const int width = std::min(1 << (data[offset + 1] & 0x0F), 8);
                    count = offset + 2 + width <= int64_t(table) ? bigEndian(data, offset + 2, width) : 0;
                }
                weight += int64_t(std::min<uint64_t>(count, uint64_t(table))) / 64;
            }
            count = 0;
            return true;
        }
        int64_t position = offset + 1;
        if (count == 0x0F) {
            if (position >= int64_t(table) || (data[position] >> 4) != 0x1)
                return false;
            const int width = 1 << (data[position] & 0x0F);
            if (width > 8 || position + 1 + width > int64_t(table))
                return false;
            count = bigEndian(data, position + 1, width);
            position += 1 + width;
        }
        if (type == 0xD) {
            if (count > objectCount)
                return false;
            count *= 2;
        }
        if (count > (table - uint64_t(position)) / uint64_t(refSize))
            return false;
        first = position;
        return true;
    };

    enum class State : unsigned char { unseen, open, done };
    std::vector<State> state(objectCount, State::unseen);
    std::vector<int64_t> values(objectCount, 0);
    std::vector<int> height(objectCount, 0);
    struct Frame {
        uint64_t object;
        int64_t first;
        uint64_t count;
        uint64_t next;
        uint64_t keys; // the first references of a dictionary
    };
    const auto textHasNul = [&](uint64_t object) {
        const int64_t offset = offsetOf(object);
        if (offset < 0 || ((data[offset] >> 4) != 0x5 && (data[offset] >> 4) != 0x6))
            return false;
        const int width = (data[offset] >> 4) == 0x6 ? 2 : 1;
        uint64_t count = data[offset] & 0x0F;
        int64_t position = offset + 1;
        if (count == 0x0F) {
            if (position + 1 >= int64_t(table) || (data[position] >> 4) != 0x1)
                return false;
            const int countWidth = std::min(1 << (data[position] & 0x0F), 8);
            if (position + 1 + countWidth > int64_t(table))
                return false;
            count = bigEndian(data, position + 1, countWidth);
            position += 1 + countWidth;
        }
        const int64_t end = position + int64_t(std::min<uint64_t>(count, uint64_t(table)) * uint64_t(width));
        for (int64_t at = position; at + width <= std::min(end, int64_t(table)); at += width) {
            if (bigEndian(data, at, width) == 0)
                return true;
        }
        return false;
    };
    std::vector<Frame> stack;
    const auto open = [&](uint64_t object) -> bool {
        const int64_t offset = offsetOf(object);
        Frame frame { object, 0, 0, 0, 0 };
        int64_t weight = 1;
        if (offset < 0 || stack.size() > size_t(kMaxDepth)
            || !refsOf(offset, frame.first, frame.count, weight))
            return false;
        frame.keys = (data[offset] >> 4) == 0xD ? frame.count / 2 : 0;
        state[object] = State::open;
        values[object] = weight;
        height[object] = 1;
        stack.push_back(frame);
        return true;
    };
    const auto add = [&](uint64_t parent, uint64_t child) {
        values[parent] = std::min(values[parent] + values[child], kMaxValues + 1);
        height[parent] = std::max(height[parent], height[child] + 1);
        return height[parent] <= kMaxDepth + 1;
    };
    if (!open(topObject))
        return false;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.count) {
            const uint64_t finished = frame.object;
            state[finished] = State::done;
            stack.pop_back();
            if (!stack.empty() && !add(stack.back().object, finished))
                return false;
            continue;
        }
        const uint64_t child
            = bigEndian(data, frame.first + int64_t(frame.next * uint64_t(refSize)), refSize);
        if (child >= objectCount)
            return false;
        if (frame.next < frame.keys && textHasNul(child))
            nulInKey = true;
        ++frame.next;
        if (state[child] == State::open)
            return false;
        if (state[child] == State::done) {
            if (!add(frame.object, child))
                return false;
        } else if (!open(child)) {
            return false;
        }
    }
    return values[topObject] <= kMaxValues;
}

// libplist's XML parser recurses per element; it also reads much that is not well-formed, so the
// nesting is bounded by the number of "<" when a strict reader gives up.
inline bool xmlWithinLimits(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    int64_t elements = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (++depth > kMaxDepth + 2 || ++elements > kMaxValues)
                return false;
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return !reader.hasError() || data.count('<') <= kMaxDepth;
}

struct NodeDeleter {
    void operator()(void *node) const
    {
        if (node)
            plist_free(node);
    }
};

// libplist reads <real> with strtod, which follows the thread's locale.
class ClassicLocale {
public:
    ClassicLocale()
        : m_locale(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr)))
        , m_previous(m_locale ? uselocale(m_locale) : nullptr)
    { }
    ~ClassicLocale()
    {
        if (m_previous)
            uselocale(m_previous);
        if (m_locale)
            freelocale(m_locale);
    }
    ClassicLocale(const ClassicLocale &) = delete;
    ClassicLocale &operator=(const ClassicLocale &) = delete;

private:
    locale_t m_locale;
    locale_t m_previous;
};

// The value of a node as our readers give it; an invalid QVariant where libplist's value is not
// faithful (a date beyond its 32-bit seconds, or before 2001 with a fraction, which it splits
// wrongly) and so matches anything.
inline QVariant toVariant(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return QVariant(value != 0);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return QVariant(static_cast<qint64>(value));
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant(static_cast<quint64>(value));
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return QVariant(value);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return QVariant(text ? fromUtf8(text, qsizetype(length)) : QString());
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        return QVariant(bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray());
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        if (seconds == std::numeric_limits<int32_t>::min() || seconds == std::numeric_limits<int32_t>::max()
            || (seconds <= 0 && microseconds != 0))
            return QVariant();
        const qint64 msecs = (978307200LL + seconds) * 1000 + microseconds / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        for (uint32_t i = 0; i < count; ++i)
            list.append(toVariant(plist_array_get_item(node, i)));
        return QVariant(list);
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &key, &value);
            if (!value) {
                std::free(key);
                break;
            }
            // Keys that differ only in bytes that are no UTF-8 come out as one text, and libplist
            // keeps them apart in an order of its own: which value that text has is unknown.
            const QString text = key ? fromUtf8(key) : QString();
            map.insert(text, map.contains(text) ? QVariant() : toVariant(value));
            std::free(key);
        }
        std::free(iterator);
        return QVariant(map);
    }
    default:
        return QVariant(QStringLiteral("<libplist node of another type>"));
    }
}

inline bool hasNul(const QString &text)
{
    return text.contains(QChar(u'\0'));
}

inline bool hasLoneSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            ++i;
        else if (text[i].isSurrogate())
            return true;
    }
    return false;
}

} // namespace PlistReferenceDetail

// What libplist makes of the bytes: whether it accepted them, and if asked and safe, the value.
struct PlistReference {
    bool guarded = false; // libplist was not called: the input would crash or exhaust it
    bool accepted = false;
    QVariant value;
};

// Parses with libplist; converts the tree only when convert is set (the caller knows that no
// string or key holds a NUL, which would abort libplist) and no key of a binary list holds one
// either (libplist keeps repeated keys that our reader replaced). Unconverted, the value is
// invalid, which plistDifference takes to match anything.
inline PlistReference plistReference(const QByteArray &bytes, bool convert)
{
    using namespace PlistReferenceDetail;
    PlistReference result;
    if (bytes.isEmpty() || bytes.size() > std::numeric_limits<int32_t>::max())
        return result;
    const bool binary = plist_is_binary(bytes.constData(), uint32_t(bytes.size())) != 0;
    bool nulInKey = false;
    if (binary ? !binaryWithinLimits(bytes, nulInKey) : !xmlWithinLimits(bytes)) {
        result.guarded = true;
        return result;
    }
    const ClassicLocale classic;
    plist_t raw = nullptr;
    if (binary)
        plist_from_bin(bytes.constData(), uint32_t(bytes.size()), &raw);
    else
        plist_from_xml(bytes.constData(), uint32_t(bytes.size()), &raw);
    const std::unique_ptr<void, NodeDeleter> root(raw);
    result.accepted = root != nullptr;
    if (result.accepted && convert && !nulInKey)
        result.value = toVariant(root.get());
    return result;
}

// Whether any string or key in the value holds a NUL, or a UTF-16 unit without its pair (which
// libplist drops when it converts to UTF-8). Walks shared values at every use: call it only on
// values within the readers' limits.
inline bool hasTextLibplistCannotKeep(const QVariant &value)
{
    using namespace PlistReferenceDetail;
    std::vector<QVariant> pending { value };
    while (!pending.empty()) {
        const QVariant item = std::move(pending.back());
        pending.pop_back();
        switch (item.typeId()) {
        case QMetaType::QString:
            if (hasNul(item.toString()) || hasLoneSurrogate(item.toString()))
                return true;
            break;
        case QMetaType::QVariantList:
            for (const QVariant &element : item.toList())
                pending.push_back(element);
            break;
        case QMetaType::QVariantMap: {
            const QVariantMap map = item.toMap();
            for (auto it = map.cbegin(); it != map.cend(); ++it) {
                if (hasNul(it.key()) || hasLoneSurrogate(it.key()))
                    return true;
                pending.push_back(it.value());
            }
            break;
        }
        default:
            break;
        }
    }
    return false;
}

// Text as an XML reader gives it: every line end a "\n".
inline QString xmlLineEnds(QString text)
{
    return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

// Where our value and libplist's differ, a description of the first difference; nothing when they
// agree. Tolerated: dates within a millisecond (libplist keeps microseconds, we milliseconds),
// libplist's unfaithful dates, line ends in XML text (XML reads "\r\n" as "\n", libplist keeps
// it), and integers when octalIntegers is set (libplist reads "010" as 8).
inline std::optional<QString> plistDifference(
    const QVariant &ours, const QVariant &reference, bool octalIntegers = false)
{
    struct Pair {
        QVariant ours;
        QVariant reference;
        QString path;
    };
    std::vector<Pair> pending { { ours, reference, QStringLiteral("/") } };
    while (!pending.empty()) {
        const Pair pair = std::move(pending.back());
        pending.pop_back();
        const QVariant &a = pair.ours;
        const QVariant &b = pair.reference;
        if (!b.isValid())
            continue;
        if (a.typeId() != b.typeId())
            return pair.path + QStringLiteral(": type %1 against %2").arg(a.typeName(), b.typeName());
        switch (a.typeId()) {
        case QMetaType::QVariantList: {
            const QVariantList x = a.toList(), y = b.toList();
            if (x.size() != y.size())
                return pair.path + QStringLiteral(": %1 elements against %2").arg(x.size()).arg(y.size());
            for (qsizetype i = 0; i < x.size(); ++i)
                pending.push_back({ x[i], y[i], pair.path + QString::number(i) + QLatin1Char('/') });
            break;
        }
        case QMetaType::QVariantMap: {
            const QVariantMap x = a.toMap();
            QVariantMap y = b.toMap();
            if (x.keys() != y.keys()) {
                QVariantMap lineEnds;
                for (auto it = y.cbegin(); it != y.cend(); ++it)
                    lineEnds.insert(xmlLineEnds(it.key()), it.value());
                y = lineEnds;
            }
            if (x.keys() != y.keys())
                return pair.path + QStringLiteral(": keys differ");
            for (auto it = x.cbegin(); it != x.cend(); ++it)
                pending.push_back({ it.value(), y.value(it.key()), pair.path + it.key() + QLatin1Char('/') });
            break;
        }
        case QMetaType::QString: {
            const QString x = a.toString();
            const QString y = b.toString();
            if (x != y && x != xmlLineEnds(y))
                return pair.path + QStringLiteral(": text differs");
            break;
        }
        case QMetaType::Double: {
            const double x = a.toDouble(), y = b.toDouble();
            if (!(x == y || (std::isnan(x) && std::isnan(y))))
                return pair.path + QStringLiteral(": %1 against %2").arg(x).arg(y);
            break;
        }
        case QMetaType::QDateTime: {
            const qint64 delta = a.toDateTime().toMSecsSinceEpoch() - b.toDateTime().toMSecsSinceEpoch();
            if (delta < -1 || delta > 1)
                return pair.path
                    + QStringLiteral(": date %1 against %2")
                          .arg(a.toDateTime().toString(Qt::ISODateWithMs),
                              b.toDateTime().toString(Qt::ISODateWithMs));
            break;
        }
        case QMetaType::LongLong:
            if (!octalIntegers && a != b)
                return pair.path + QStringLiteral(": %1 against %2").arg(a.toLongLong()).arg(b.toLongLong());
            break;
        default:
            if (a != b)
                return pair.path + QStringLiteral(": values differ");
            break;
        }
    }
    return std::nullopt;
}

// Processing instructions other than the XML declaration at the start: libplist reads quotes
// inside one as if they opened an attribute value, and so loses its place in the document.
inline bool hasProcessingInstruction(const QByteArray &xml)
{
    const qsizetype start = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype at = xml.indexOf("<?", start);
    if (at == start && xml.mid(start + 2, 3) == "xml")
        at = xml.indexOf("<?", start + 2);
    return at >= 0;
}

// Integers libplist reads in octal: a leading zero followed by a digit.
inline bool hasOctalLookingInteger(const QByteArray &xml)
{
    static const QRegularExpression pattern(QStringLiteral("<integer>\\s*[-+]?0[0-9]"));
    return pattern.match(QString::fromLatin1(xml)).hasMatch();
}

} // namespace TestSupport
