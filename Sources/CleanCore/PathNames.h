#pragma once

#include <QByteArray>
#include <QString>

// The parts of an absolute path by text alone, without asking the disk. Each works the same on a
// decoded path (QString) and on the bytes the system calls take (QByteArray).
namespace CleanCore::PathNames {

// The text after the last "/"; empty for a path that ends with "/".
QString lastComponent(const QString &path);
QByteArray lastComponent(const QByteArray &path);
// The last component as a message names an item: trailing "/" ignored, the root "/" stays "/".
QString shownName(const QString &path);

// The path less its last component; "/" for an item directly below the root.
QString parentPath(const QString &path);
QByteArray parentPath(const QByteArray &path);

// The name inside the folder: one "/" between them, also when the folder is "/" or ends with one.
QString childPath(const QString &folder, const QString &name);
QByteArray childPath(const QByteArray &folder, const QByteArray &name);

// The text after the last "." of the last component; none when that component has no dot, starts
// with its only dot (".plist") or ends with a dot.
QString extension(const QString &path);
// The last component without its extension (as extension() defines it) and that dot.
QString deletingExtension(const QString &path);

} // namespace CleanCore::PathNames
