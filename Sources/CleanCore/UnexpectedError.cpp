/*
 * Finds out what a captured exception is by rethrowing it, then picks the Russian sentence for its
 * type or a general one if nothing is known.
 */
#include "UnexpectedError.h"

#include "FileError.h"
#include "JournalStore.h"
#include "Platform/ErrorText.h"

#include <new>
#include <system_error>

namespace CleanCore {

QString describeUnexpectedError(const std::exception_ptr &error)
{
    const QString prefix = QStringLiteral("Внутренняя ошибка: ");
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::bad_alloc &) {
        return QStringLiteral("Недостаточно памяти.");
    } catch (const JournalError &journal) {
        return prefix + journal.description();
    } catch (const FileError &file) {
        return prefix + file.localizedDescription();
    } catch (const std::system_error &system) {
        // A code's number has meaning only within its category, so a code from another one, like a
        // null error, falls through to the general sentence at the end.
        if (system.code().category() == std::generic_category()
            || system.code().category() == std::system_category())
            return prefix + ErrorText::description(system.code().value());
    } catch (...) { }
    return prefix + QStringLiteral("непредвиденный сбой программы.");
}

} // namespace CleanCore
