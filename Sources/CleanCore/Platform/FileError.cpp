/*
 * Turns the stored error code into text and a permission check, leaving both to ErrorText.
 */
#include "Platform/FileError.h"

#include "Platform/ErrorText.h"

namespace CleanCore {

QString FileError::localizedDescription() const
{
    return ErrorText::description(m_code);
}

bool FileError::isPermissionError() const
{
    return ErrorText::isPermissionError(m_code);
}

} // namespace CleanCore
