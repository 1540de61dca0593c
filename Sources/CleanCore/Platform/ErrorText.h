#pragma once

#include <QString>

namespace CleanCore::ErrorText {

// Russian description of a system error code (errno): lower-case start, final period, so that it reads
// well after a fixed prefix that ends in ": ". Unknown codes fall back to the C library's text.
QString description(int errorCode);

// "No permission" errors: the ones for which the user is told to grant the program access.
bool isPermissionError(int errorCode);

} // namespace CleanCore::ErrorText
