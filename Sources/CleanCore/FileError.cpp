/*
 * Keeps a failed call's errno value and answers later questions from it through ErrorText.
 */
#include "FileError.h"

#include "Platform/ErrorText.h"

#include <cstring>

namespace CleanCore {

// The base class is initialised first, so path is copied into what() before it is moved.
FileError::FileError(int errorCode, QString path)
    : std::runtime_error(path.toStdString() + ": " + std::strerror(errorCode))
    , m_errorCode(errorCode)
    , m_path(std::move(path))
{ }

QString FileError::localizedDescription() const
{
    return ErrorText::description(m_errorCode);
}

bool FileError::isPermissionError() const
{
    return ErrorText::isPermissionError(m_errorCode);
}

} // namespace CleanCore
