#pragma once

#include <QByteArray>
#include <QString>

namespace CleanCore::PathBytes {

// Names on Linux are bytes. Every place where a path crosses between the disk and a QString goes through
// this pair, so that a name which is not valid UTF-8 comes back byte for byte: valid UTF-8 is decoded as
// such, and every other byte 0x80-0xFF becomes the lone surrogate U+DC80-U+DCFF (as Python does for POSIX
// names). Valid UTF-8 never holds a surrogate, so the mapping is one to one.

QString decoded(const char *bytes, qsizetype length);
QString decoded(const QByteArray &bytes);

// The bytes of a path decoded() gave. Empty for a text that decoded() cannot have produced (a lone
// surrogate outside U+DC80-U+DCFF, or escaped bytes that together form valid UTF-8): such a text names
// no file on disk, and acting on the bytes it would give could touch another item.
QByteArray encoded(const QString &text);

// The text for the screen: each escaped byte shown as U+FFFD, and so is each bidirectional embedding,
// override or isolate (isBidiControl), so that a name from disk cannot reorder the text on screen.
QString displayText(const QString &text);

// A character that opens or closes a bidirectional embedding, override or isolate.
bool isBidiControl(QChar c);

// Whether the text holds an escaped byte.
bool hasEscapedBytes(const QString &text);

} // namespace CleanCore::PathBytes
