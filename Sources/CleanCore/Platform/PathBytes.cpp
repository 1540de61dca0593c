#include "Platform/PathBytes.h"

namespace CleanCore::PathBytes {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

bool isEscape(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

// An escape stands alone: the same unit after a high surrogate is the second half of a character
// (U+1F480 is D83D DC80).
bool isEscapeAt(const QString &text, qsizetype i)
{
    return isEscape(text.at(i).unicode()) && (i == 0 || !text.at(i - 1).isHighSurrogate());
}

bool isContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at bytes[0], or 0 (overlong forms, surrogates and code
// points above U+10FFFF are not well-formed).
int sequenceLength(const unsigned char *bytes, qsizetype left, char32_t *codePoint)
{
    const unsigned char lead = bytes[0];
    int length = 0;
    char32_t value = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if (!isContinuation(bytes[i]))
            return 0;
        value = (value << 6) | (bytes[i] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0;
    *codePoint = value;
    return length;
}

} // namespace

QString decoded(const char *bytes, qsizetype length)
{
    const auto *data = reinterpret_cast<const unsigned char *>(bytes);
    qsizetype i = 0;
    while (i < length && data[i] < 0x80)
        ++i;
    if (i == length)
        return QString::fromLatin1(bytes, length);
    // Qt's decoder is strict UTF-8 too (no overlong forms, surrogates or code points above U+10FFFF) and
    // puts U+FFFD for whatever is not; without one in its result it decoded every byte, and much faster
    // than the loop below. But it drops a byte order mark at the start, which in a name is a character.
    if (!(length >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF)) {
        QString text = QString::fromUtf8(bytes, length);
        if (!text.contains(QChar(QChar::ReplacementCharacter)))
            return text;
    }

    QString text;
    text.reserve(length);
    text.append(QLatin1String(bytes, i));
    while (i < length) {
        const unsigned char byte = data[i];
        if (byte < 0x80) {
            text.append(QLatin1Char(char(byte)));
            ++i;
            continue;
        }
        char32_t codePoint = 0;
        if (const int used = sequenceLength(data + i, length - i, &codePoint)) {
            if (QChar::requiresSurrogates(codePoint)) {
                text.append(QChar(QChar::highSurrogate(codePoint)));
                text.append(QChar(QChar::lowSurrogate(codePoint)));
            } else {
                text.append(QChar(char16_t(codePoint)));
            }
            i += used;
            continue;
        }
        text.append(QChar(char16_t(kEscapeBase + byte)));
        ++i;
    }
    return text;
}

QString decoded(const QByteArray &bytes)
{
    return decoded(bytes.constData(), bytes.size());
}

QByteArray encoded(const QString &text)
{
    // Without a lone surrogate the text is valid UTF-16, and Qt's encoder gives exactly its bytes.
    bool loneSurrogate = false;
    const auto *units = reinterpret_cast<const char16_t *>(text.constData());
    for (qsizetype i = 0, size = text.size(); i < size; ++i) {
        if (!QChar::isSurrogate(units[i]))
            continue;
        if (QChar::isHighSurrogate(units[i]) && i + 1 < size && QChar::isLowSurrogate(units[i + 1])) {
            ++i;
            continue;
        }
        loneSurrogate = true;
        break;
    }
    if (!loneSurrogate)
        return text.toUtf8();

    bool escaped = false;
    QByteArray bytes;
    bytes.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t unit = text.at(i).unicode();
        if (unit < 0x80) {
            bytes.append(char(unit));
            continue;
        }
        if (QChar::isHighSurrogate(unit) && i + 1 < size && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            const char32_t point = QChar::surrogateToUcs4(unit, text.at(i + 1).unicode());
            bytes.append(char(0xF0 | (point >> 18)));
            bytes.append(char(0x80 | ((point >> 12) & 0x3F)));
            bytes.append(char(0x80 | ((point >> 6) & 0x3F)));
            bytes.append(char(0x80 | (point & 0x3F)));
            ++i;
            continue;
        }
        if (isEscape(unit)) {
            bytes.append(char(unit - kEscapeBase));
            escaped = true;
            continue;
        }
        if (QChar::isSurrogate(unit))
            return {};
        if (unit < 0x800) {
            bytes.append(char(0xC0 | (unit >> 6)));
        } else {
            bytes.append(char(0xE0 | (unit >> 12)));
            bytes.append(char(0x80 | ((unit >> 6) & 0x3F)));
        }
        bytes.append(char(0x80 | (unit & 0x3F)));
    }
    // Escaped bytes that join into valid UTF-8 would name the file whose name is that character.
    if (escaped && decoded(bytes) != text)
        return {};
    return bytes;
}

QString displayText(const QString &text)
{
    QString shown = text;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i) || isBidiControl(text[i]))
            shown[i] = QChar(QChar::ReplacementCharacter);
    }
    return shown;
}

bool isBidiControl(QChar c)
{
    // Embeddings and overrides (LRE, RLE, PDF, LRO, RLO) and isolates (LRI, RLI, FSI, PDI): in a name
    // they would reorder what follows, on screen, the text around the name included.
    const char16_t unit = c.unicode();
    return (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069);
}

bool hasEscapedBytes(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (isEscapeAt(text, i))
            return true;
    }
    return false;
}

} // namespace CleanCore::PathBytes
