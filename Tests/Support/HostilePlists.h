#pragma once

// Property lists written byte by byte: binary lists from their objects, and the small files that
// used to end the program (libplist aborts on a NUL in a string or key it hands out).

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace TestSupport {

// A "bplist00" file from object bodies in table order. Offsets are offsetSize bytes wide; the
// bodies hold their references already (refSize bytes each). offsets, when given, replaces the
// offset table's entries.
inline QByteArray binaryPlist(const QList<QByteArray> &objects, quint64 top = 0, int refSize = 1,
    int offsetSize = 4, const std::optional<QList<quint64>> &offsets = std::nullopt)
{
    const auto put = [](QByteArray &out, quint64 value, int width) {
        for (int shift = 8 * (width - 1); shift >= 0; shift -= 8)
            out.append(char((value >> shift) & 0xFF));
    };
    QByteArray data = "bplist00";
    QList<quint64> positions;
    for (const QByteArray &object : objects) {
        positions.append(quint64(data.size()));
        data += object;
    }
    if (offsets)
        positions = *offsets;
    const quint64 table = quint64(data.size());
    for (quint64 position : positions)
        put(data, position, offsetSize);
    data.append(QByteArray(6, '\0'));
    data.append(char(offsetSize));
    data.append(char(refSize));
    put(data, quint64(positions.size()), 8);
    put(data, top, 8);
    put(data, table, 8);
    return data;
}

// Object bodies. Counts of 15 and more take an integer object after the marker.
inline QByteArray markerWithCount(int type, quint64 count)
{
    QByteArray body;
    if (count < 15) {
        body.append(char((type << 4) | int(count)));
        return body;
    }
    body.append(char((type << 4) | 0x0F));
    body.append(char(0x13));
    for (int shift = 56; shift >= 0; shift -= 8)
        body.append(char((count >> shift) & 0xFF));
    return body;
}

inline QByteArray asciiObject(const QByteArray &text)
{
    return markerWithCount(0x5, quint64(text.size())) + text;
}

inline QByteArray utf16Object(const QString &text)
{
    QByteArray body = markerWithCount(0x6, quint64(text.size()));
    for (QChar c : text) {
        body.append(char(c.unicode() >> 8));
        body.append(char(c.unicode() & 0xFF));
    }
    return body;
}

inline QByteArray dataObject(const QByteArray &bytes)
{
    return markerWithCount(0x4, quint64(bytes.size())) + bytes;
}

// An array or dictionary of one-byte references (a dictionary: keys first, then values).
inline QByteArray containerObject(int type, const QList<int> &references)
{
    const quint64 count = type == 0xD ? quint64(references.size() / 2) : quint64(references.size());
    QByteArray body = markerWithCount(type, count);
    for (int reference : references)
        body.append(char(reference));
    return body;
}

// 97 bytes: XML with a raw NUL inside a string. XML has no NUL character, so this is no property list.
inline QByteArray nulInStringXml()
{
    return QByteArray("<plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                      "<string>org.app\0</string></dict></plist>\n",
        97);
}

// A binary dictionary { key: value, "Na<NUL>me": "x" } whose second key is UTF-16 text holding a
// NUL, which binary lists may hold.
inline QByteArray nulInKeyBinary(const QByteArray &key, const QByteArray &value)
{
    return binaryPlist({ containerObject(0xD, { 1, 2, 3, 4 }), asciiObject(key),
        utf16Object(QString::fromUtf16(u"Na\0me", 5)), asciiObject(value), asciiObject("x") });
}

} // namespace TestSupport
