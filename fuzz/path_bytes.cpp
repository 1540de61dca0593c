// Names from disk come back byte for byte: bytes → text → bytes is the identity, and a text that no
// name decodes to is refused rather than turned into another name's bytes.

#include "Platform/PathBytes.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

using namespace CleanCore;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = PathBytes::decoded(bytes);
    if (PathBytes::encoded(text) != bytes)
        std::abort();
    const QString shown = PathBytes::displayText(text);
    if (PathBytes::hasEscapedBytes(shown) || shown.size() != text.size())
        std::abort();
    // A name that is valid UTF-8 is shown as it is, but for its bidirectional controls.
    if (QString::fromUtf8(bytes).toUtf8() == bytes) {
        if (PathBytes::hasEscapedBytes(text))
            std::abort();
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar expected
                = PathBytes::isBidiControl(text[i]) ? QChar(QChar::ReplacementCharacter) : text[i];
            if (shown[i] != expected)
                std::abort();
        }
    }

    // The same bytes read as UTF-16 units: any text at all.
    const QString units(reinterpret_cast<const QChar *>(data), qsizetype(size / 2));
    const QByteArray encoded = PathBytes::encoded(units);
    if (!encoded.isEmpty() && PathBytes::decoded(encoded) != units)
        std::abort();
    return 0;
}
