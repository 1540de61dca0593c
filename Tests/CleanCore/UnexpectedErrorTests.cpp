/*
 * Hands describeUnexpectedError one exception_ptr for each kind of failure and compares the whole
 * returned text. A table drives a single loop, so covering another kind takes one more row.
 */
#include "FileError.h"
#include "JournalStore.h"
#include "UnexpectedError.h"

#include <QtPrinters.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <new>
#include <stdexcept>
#include <system_error>

using namespace CleanCore;

TEST(UnexpectedError, EveryFailureReadsInRussianAndNeverAsItsOwnText)
{
    struct Case {
        const char *name;
        std::exception_ptr error;
        QString text;
    };
    // The file and system rows carry EACCES and ENOSPC and expect the wording for that code,
    // without "/x" or "write". The runtime_error row must lose its own text, and the thrown int
    // shows that a value not derived from std::exception needs an answer too.
    const Case cases[] = {
        { "bad_alloc", std::make_exception_ptr(std::bad_alloc()), QStringLiteral("Недостаточно памяти.") },
        { "journal", std::make_exception_ptr(JournalError(QStringLiteral("файл повреждён."), 0)),
            QStringLiteral("Внутренняя ошибка: файл повреждён.") },
        { "file", std::make_exception_ptr(FileError(EACCES, QStringLiteral("/x"))),
            QStringLiteral("Внутренняя ошибка: нет прав доступа.") },
        { "system", std::make_exception_ptr(std::system_error(ENOSPC, std::generic_category(), "write")),
            QStringLiteral("Внутренняя ошибка: на диске недостаточно места.") },
        { "runtime", std::make_exception_ptr(std::runtime_error("vector::_M_realloc_insert")),
            QStringLiteral("Внутренняя ошибка: непредвиденный сбой программы.") },
        { "not an exception", std::make_exception_ptr(42),
            QStringLiteral("Внутренняя ошибка: непредвиденный сбой программы.") },
    };
    for (const Case &c : cases)
        EXPECT_EQ(describeUnexpectedError(c.error), c.text) << c.name;
}
