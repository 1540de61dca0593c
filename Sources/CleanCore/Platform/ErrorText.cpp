/*
 * Turns errno values into Russian sentence endings for messages. description() asks knownText()
 * first and falls back to the C library for codes without a wording there, while
 * isPermissionError() picks out the two access codes on its own.
 */
#include "Platform/ErrorText.h"

#include <cerrno>
#include <cstring>

namespace CleanCore::ErrorText {

namespace {

// Gives a static UTF-8 literal that the caller must not free, or nullptr for a code without a
// wording. A new text needs the same form as the others: lower-case start and final period.
const char *knownText(int errorCode)
{
    switch (errorCode) {
    case ENOENT:
        return "нет такого файла или папки.";
    case EACCES:
        return "нет прав доступа.";
    case EPERM:
        return "операция не разрешена.";
    case EEXIST:
        return "объект с таким именем уже существует.";
    case ENOSPC:
        return "на диске недостаточно места.";
    case EDQUOT:
        return "превышена дисковая квота.";
    case EROFS:
        return "диск доступен только для чтения.";
    case EXDEV:
        return "объект находится на другом диске, а перенос между дисками не выполняется.";
    case EBUSY:
        return "объект занят или является точкой монтирования.";
    case ETXTBSY:
        return "файл занят другой программой.";
    case ENOTDIR:
        return "это не папка.";
    case EISDIR:
        return "это папка.";
    case ESPIPE:
        // What RegularFile reports for a FIFO, socket or device in place of a file.
        return "это не обычный файл.";
    case ENOTEMPTY:
        return "папка не пуста.";
    case ENAMETOOLONG:
        return "слишком длинное имя или путь.";
    case ELOOP:
        return "слишком много уровней символических ссылок.";
    case EIO:
        return "ошибка ввода-вывода.";
    case EINVAL:
        return "недопустимая операция.";
    case EMFILE:
        return "программа открыла слишком много файлов.";
    case ENFILE:
        return "в системе открыто слишком много файлов.";
    case ENOMEM:
        return "недостаточно памяти.";
    case EFBIG:
        return "файл слишком велик.";
    // On Linux EOPNOTSUPP has the same value, so a separate case for it would not compile; the
    // same goes for EWOULDBLOCK and EAGAIN.
    case ENOTSUP:
        return "операция не поддерживается этой файловой системой.";
    case ESTALE:
        return "сетевой объект больше не доступен.";
    case ETIMEDOUT:
        return "время ожидания истекло.";
    case EAGAIN:
        return "ресурс временно недоступен.";
    default:
        return nullptr;
    }
}

} // namespace

QString description(int errorCode)
{
    if (const char *text = knownText(errorCode))
        return QString::fromUtf8(text);
    // Local to the call, so threads can describe errors at the same time without sharing a buffer.
    char buffer[256];
    // GNU strerror_r: returns a pointer that may or may not be the buffer.
    const char *system = strerror_r(errorCode, buffer, sizeof buffer);
    // The system text goes in last, so a "%" inside it is not taken for a placeholder. In an
    // English locale EPIPE (32) gives "системная ошибка 32 (Broken pipe)."
    return QStringLiteral("системная ошибка %1 (%2).").arg(errorCode).arg(QString::fromLocal8Bit(system));
}

// EROFS stays out: granting access does not make a read-only disk writable.
bool isPermissionError(int errorCode)
{
    return errorCode == EACCES || errorCode == EPERM;
}

} // namespace CleanCore::ErrorText
