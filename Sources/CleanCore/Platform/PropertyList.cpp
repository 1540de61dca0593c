#include "Platform/PropertyList.h"

#include "RegularFile.h"

#include <QDateTime>
#include <QFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <plist/plist.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <locale.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace CleanCore {

namespace {

// Seconds from the Unix epoch to the property-list epoch, 2001-01-01 00:00:00 UTC.
constexpr qint64 kPlistEpochOffset = 978307200;

struct PlistDeleter {
    void operator()(void *node) const
    {
        if (node)
            plist_free(node);
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

struct FreeDeleter {
    void operator()(void *p) const { std::free(p); }
};

// libplist 2.2 reads <real> with strtod, which follows the thread's locale: under a Russian numeric
// locale (Qt sets the process locale from the environment) "1.5" would come out as 1. Parsing runs
// in the C locale for this thread only, so other threads are not disturbed.
class ClassicLocaleScope {
public:
    ClassicLocaleScope()
        : m_previous(classic() ? uselocale(classic()) : nullptr)
    { }
    ~ClassicLocaleScope()
    {
        if (m_previous)
            uselocale(m_previous);
    }
    ClassicLocaleScope(const ClassicLocaleScope &) = delete;
    ClassicLocaleScope &operator=(const ClassicLocaleScope &) = delete;

private:
    static locale_t classic()
    {
        static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        return locale;
    }
    locale_t m_previous;
};

// Big-endian unsigned integer of width bytes (1 to 8) at data[offset].
quint64 readBigEndian(const uchar *data, qint64 offset, int width)
{
    quint64 value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | data[offset + i];
    return value;
}

// Walks the object table of a binary list without building anything: refuses a malformed table,
// a cycle, a nesting deeper than maxDepth and more than maxValues values once shared objects are
// counted at every use (the parser copies them).
bool binaryWithinLimits(const QByteArray &bytes)
{
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const qint64 size = bytes.size();
    constexpr qint64 kHeader = 8, kTrailer = 32;
    if (size < kHeader + kTrailer + 1)
        return false;

    const qint64 trailer = size - kTrailer;
    const int offsetSize = data[trailer + 6];
    const int refSize = data[trailer + 7];
    const quint64 objectCount = readBigEndian(data, trailer + 8, 8);
    const quint64 topObject = readBigEndian(data, trailer + 16, 8);
    const quint64 tableOffset = readBigEndian(data, trailer + 24, 8);
    if (offsetSize < 1 || offsetSize > 8 || refSize < 1 || refSize > 8)
        return false;
    if (tableOffset < quint64(kHeader) + 1 || tableOffset > quint64(trailer))
        return false;
    // Every object takes at least one byte between the header and the offset table.
    if (objectCount == 0 || objectCount > tableOffset - kHeader || topObject >= objectCount)
        return false;
    if (objectCount > (quint64(trailer) - tableOffset) / quint64(offsetSize))
        return false;

    const auto objectOffset = [&](quint64 index) -> qint64 {
        const quint64 offset = readBigEndian(data, qint64(tableOffset + index * offsetSize), offsetSize);
        return offset >= quint64(kHeader) && offset < tableOffset ? qint64(offset) : -1;
    };

    struct Container {
        qint64 firstRef = 0;
        quint64 refCount = 0;
    };
    // The references held by one object; refCount 0 for a value that holds none.
    const auto containerAt = [&](qint64 offset, Container &out) -> bool {
        const uchar marker = data[offset];
        const int type = marker >> 4;
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD) {
            out = {};
            return true;
        }
        quint64 count = marker & 0x0F;
        qint64 position = offset + 1;
        if (count == 0x0F) {
            if (position >= qint64(tableOffset) || (data[position] >> 4) != 0x1)
                return false;
            const int width = 1 << (data[position] & 0x0F);
            if (width > 8 || position + 1 + width > qint64(tableOffset))
                return false;
            count = readBigEndian(data, position + 1, width);
            position += 1 + width;
        }
        if (type == 0xD) {
            if (count > objectCount)
                return false;
            count *= 2;
        }
        if (count > (tableOffset - quint64(position)) / quint64(refSize))
            return false;
        out = { position, count };
        return true;
    };

    constexpr qint64 kValueCap = PropertyList::maxValues + 1;
    // maxDepth containers and the values inside the innermost; the exact rule is toVariant's.
    constexpr int kMaxHeight = PropertyList::maxDepth + 1;
    enum class State : uchar { unseen, open, done };
    std::vector<State> state(objectCount, State::unseen);
    // Values at and below each object (capped just above the limit) and its nesting height; narrow
    // types because a table may hold millions of objects.
    std::vector<qint32> values(objectCount, 0);
    std::vector<quint16> height(objectCount, 0);
    struct Frame {
        quint64 object;
        Container container;
        quint64 next;
    };
    std::vector<Frame> stack;

    const auto open = [&](quint64 object) -> bool {
        if (stack.size() > size_t(PropertyList::maxDepth))
            return false;
        const qint64 offset = objectOffset(object);
        Container container;
        if (offset < 0 || !containerAt(offset, container))
            return false;
        state[object] = State::open;
        values[object] = 1;
        height[object] = 1;
        stack.push_back({ object, container, 0 });
        return true;
    };

    if (!open(topObject))
        return false;
    while (!stack.empty()) {
        Frame &frame = stack.back();
        if (frame.next == frame.container.refCount) {
            const quint64 finished = frame.object;
            state[finished] = State::done;
            stack.pop_back();
            if (!stack.empty()) {
                const quint64 parent = stack.back().object;
                values[parent] = qint32(std::min<qint64>(values[parent] + values[finished], kValueCap));
                height[parent] = std::max<quint16>(height[parent], height[finished] + 1);
                if (height[parent] > kMaxHeight)
                    return false;
            }
            continue;
        }
        const quint64 child
            = readBigEndian(data, frame.container.firstRef + qint64(frame.next * refSize), refSize);
        ++frame.next;
        if (child >= objectCount)
            return false;
        switch (state[child]) {
        case State::open:
            return false; // a cycle
        case State::done: {
            const quint64 parent = frame.object;
            values[parent] = qint32(std::min<qint64>(values[parent] + values[child], kValueCap));
            height[parent] = std::max<quint16>(height[parent], height[child] + 1);
            if (height[parent] > kMaxHeight)
                return false;
            break;
        }
        case State::unseen:
            if (!open(child))
                return false;
            break;
        }
    }
    return values[topObject] <= PropertyList::maxValues;
}

// The parser recurses once per nesting level; measure the nesting with a reader that does not.
// Element depth: <plist>, maxDepth containers, a value inside the innermost.
bool xmlWithinLimits(const QByteArray &data)
{
    QXmlStreamReader reader(data);
    int depth = 0;
    qint64 elements = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            if (++depth > PropertyList::maxDepth + 2 || ++elements > PropertyList::maxValues)
                return false;
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    if (!reader.hasError())
        return true;
    // Not well-formed, yet the parser may still take it: every level it could open needs a "<".
    return data.count('<') <= PropertyList::maxDepth;
}

// The platform reader takes XML that starts with a byte-order mark (UTF-8, UTF-16 or UTF-32, as
// editors and other tools write them); libplist reads UTF-8 without one. Nothing when the text
// does not decode.
std::optional<QByteArray> xmlAsPlainUtf8(const QByteArray &data)
{
    const auto startsWith = [&](const char *mark, qsizetype length) {
        return data.size() >= length && std::equal(mark, mark + length, data.constData());
    };
    if (startsWith("\xEF\xBB\xBF", 3))
        return data.mid(3);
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
        return data;
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder(QByteArrayView(data).sliced(markLength));
    if (decoder.hasError())
        return std::nullopt;
    return text.toUtf8();
}

std::optional<QVariant> toVariant(plist_t node, int depth)
{
    if (!node)
        return std::nullopt;
    const plist_type type = plist_get_node_type(node);
    // At most maxDepth containers nested in one another.
    if ((type == PLIST_ARRAY || type == PLIST_DICT) && depth >= PropertyList::maxDepth)
        return std::nullopt;
    switch (type) {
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
        char *raw = nullptr;
        plist_get_string_val(node, &raw);
        std::unique_ptr<char, FreeDeleter> owned(raw);
        return QVariant(QString::fromUtf8(raw ? raw : ""));
    }
    case PLIST_DATA: {
        char *raw = nullptr;
        uint64_t length = 0;
        plist_get_data_val(node, &raw, &length);
        std::unique_ptr<char, FreeDeleter> owned(raw);
        return QVariant(raw ? QByteArray(raw, qsizetype(length)) : QByteArray());
    }
    case PLIST_DATE: {
        int32_t seconds = 0, microseconds = 0;
        plist_get_date_val(node, &seconds, &microseconds);
        const qint64 msecs = (kPlistEpochOffset + seconds) * 1000 + microseconds / 1000;
        return QVariant(QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC));
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t count = plist_array_get_size(node);
        list.reserve(count);
        for (uint32_t i = 0; i < count; ++i) {
            std::optional<QVariant> item = toVariant(plist_array_get_item(node, i), depth + 1);
            if (!item)
                return std::nullopt;
            list.append(std::move(*item));
        }
        return QVariant(std::move(list));
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        if (!iterator)
            return std::nullopt;
        std::unique_ptr<void, FreeDeleter> ownedIterator(iterator);
        for (;;) {
            char *rawKey = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iterator, &rawKey, &value);
            std::unique_ptr<char, FreeDeleter> ownedKey(rawKey);
            if (!value)
                break;
            std::optional<QVariant> item = toVariant(value, depth + 1);
            if (!item)
                return std::nullopt;
            map.insert(QString::fromUtf8(rawKey ? rawKey : ""), std::move(*item));
        }
        return QVariant(std::move(map));
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<QVariant> PropertyList::parse(const QByteArray &data)
{
    if (data.isEmpty() || data.size() > maxFileBytes)
        return std::nullopt;
    const auto length = static_cast<uint32_t>(data.size());
    const bool binary = plist_is_binary(data.constData(), length) != 0;
    if (binary ? !binaryWithinLimits(data) : !xmlWithinLimits(data))
        return std::nullopt;

    std::optional<QByteArray> xml;
    if (!binary) {
        xml = xmlAsPlainUtf8(data);
        if (!xml || xml->isEmpty() || xml->size() > std::numeric_limits<uint32_t>::max())
            return std::nullopt;
    }

    ClassicLocaleScope classicLocale;
    plist_t raw = nullptr;
    if (binary)
        plist_from_bin(data.constData(), length, &raw);
    else
        plist_from_xml(xml->constData(), static_cast<uint32_t>(xml->size()), &raw);
    const PlistPtr root(raw);
    if (!root)
        return std::nullopt;
    return toVariant(root.get(), 0);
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
