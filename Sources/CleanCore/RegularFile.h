#pragma once

#include "Platform/FileResult.h"

#include <QByteArray>
#include <QString>

namespace CleanCore::RegularFile {

enum class Links { follow, refuse };

// The whole content of a regular file. Opened with O_NONBLOCK, so that a FIFO in its place does not
// wait for a writer, and refused unless fstat calls it a regular file: a folder is EISDIR, a FIFO,
// socket or device ESPIPE, more than maxBytes EFBIG. With Links::refuse a symbolic link is ELOOP.
FileResult<QByteArray> read(const QString &path, qint64 maxBytes, Links links = Links::follow);

// The same from a descriptor the caller opened (and keeps).
FileResult<QByteArray> readDescriptor(int fd, const QString &path, qint64 maxBytes);

} // namespace CleanCore::RegularFile
