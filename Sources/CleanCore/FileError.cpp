#include "FileError.h"

#include <cstring>

namespace CleanCore {

FileError::FileError(int errorCode, QString path)
    : std::runtime_error(path.toStdString() + ": " + std::strerror(errorCode))
    , m_errorCode(errorCode)
    , m_path(std::move(path))
{ }

} // namespace CleanCore
