/*
 * Checks the Russian texts given for errno values and which of those values count as permission
 * errors. Known codes must give a sentence of their own and the rest a numbered fallback that
 * includes the system's text. FileError is checked against the same functions, so an error object
 * and a direct call agree.
 */
#include "FileError.h"
#include "Platform/ErrorText.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>

using namespace CleanCore;

TEST(ErrorText, CommonErrorsHaveRussianSentences)
{
    struct Case {
        int code;
        const char *text;
    };
    const Case cases[] = {
        { ENOENT, "нет такого файла или папки." },
        { EACCES, "нет прав доступа." },
        { EPERM, "операция не разрешена." },
        { EEXIST, "объект с таким именем уже существует." },
        { ENOSPC, "на диске недостаточно места." },
        { EROFS, "диск доступен только для чтения." },
        { EXDEV, "объект находится на другом диске, а перенос между дисками не выполняется." },
        { ENOTEMPTY, "папка не пуста." },
    };
    // The table holds UTF-8 bytes, so they are decoded with fromUtf8 before the comparison. The
    // code is printed on failure because the texts alone do not name it.
    for (const Case &c : cases)
        EXPECT_EQ(ErrorText::description(c.code), QString::fromUtf8(c.text)) << c.code;

    // Every code of the table reads as a Russian sentence after a prefix that ends in ": ".
    for (const int code : { EBUSY, ENOTDIR, EISDIR, ENAMETOOLONG, ELOOP, EIO, EDQUOT, EINVAL, EMFILE, ENFILE,
             ENOMEM, ETXTBSY, EFBIG, ENOTSUP, ESTALE, ETIMEDOUT, EAGAIN }) {
        const QString text = ErrorText::description(code);
        EXPECT_TRUE(text.at(0).isLower()) << code;
        EXPECT_TRUE(text.endsWith(QLatin1Char('.'))) << code;
        // These words open the fallback text, so their presence would mean that the code has no
        // sentence of its own.
        EXPECT_FALSE(text.contains(QStringLiteral("системная ошибка"))) << code;
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[а-яё]")))) << code;
    }
}

TEST(ErrorText, OtherCodesFallBackToTheSystemText)
{
    const QString text = ErrorText::description(EPROTO);
    EXPECT_TRUE(text.startsWith(QStringLiteral("системная ошибка %1 (").arg(EPROTO))) << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral(")."))) << text.toStdString();
    // EPROTO is 71 on Linux, so the right side is the length of the fallback with empty brackets.
    // A longer text proves that something stands between them, without tying the test to the C
    // library's wording or locale.
    EXPECT_GT(text.size(), QStringLiteral("системная ошибка 71 ().").size());
    // Even a code the C library does not know gives a text.
    EXPECT_TRUE(ErrorText::description(99999).contains(QStringLiteral("99999")));
}

TEST(ErrorText, OnlyAccessErrorsArePermissionErrors)
{
    EXPECT_TRUE(ErrorText::isPermissionError(EACCES));
    EXPECT_TRUE(ErrorText::isPermissionError(EPERM));
    // Zero and EROFS are here too: a read-only disk refuses writing, but it is not a matter of
    // access rights.
    for (const int code : { 0, ENOENT, EROFS, EEXIST, EXDEV, EBUSY })
        EXPECT_FALSE(ErrorText::isPermissionError(code)) << code;

    const FileError error(EACCES, QStringLiteral("/tmp/x"));
    EXPECT_EQ(error.errorCode(), EACCES);
    EXPECT_EQ(error.path(), QStringLiteral("/tmp/x"));
    EXPECT_EQ(error.localizedDescription(), ErrorText::description(EACCES));
    EXPECT_TRUE(error.isPermissionError());
    EXPECT_FALSE(FileError(ENOENT, QString()).isPermissionError());
}
