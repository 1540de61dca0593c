#pragma once

#include <QString>

#include <exception>

namespace CleanCore {

// The Russian sentence shown for a failure nobody planned for (an exception that escaped the engine):
// "Недостаточно памяти." for an exhausted memory, "Внутренняя ошибка: …" with what is known otherwise.
// Never the exception's own what(), which is English or empty.
QString describeUnexpectedError(const std::exception_ptr &error);

} // namespace CleanCore
