/*
 * Checks two predicates on bundle identifiers, one for Apple's own and one for the reverse-DNS
 * shape, against tables of inputs and expected answers. Each test loops over its own table and
 * shares no state with the other. The expectations are non-fatal, so one run reports every failing
 * row.
 */
#include "BundleIdentifierRules.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace CleanCore;

TEST(BundleIdentifierRules, IsAppleSystem)
{
    struct Case {
        QString identifier;
        bool expected;
    };
    // The prefix must end at a part boundary: com.apple matches alone or before a dot, in any
    // letter case, while com.applesoft.tool shares its nine characters and is refused. Input is
    // not trimmed, so a leading space fails.
    const Case cases[] = {
        { QStringLiteral("com.apple"), true },
        { QStringLiteral("COM.APPLE"), true },
        { QStringLiteral("com.apple.Safari"), true },
        { QStringLiteral("Com.ApPle.finder"), true },
        { QStringLiteral("com.apple."), true },
        { QStringLiteral("com.applesoft.tool"), false },
        { QStringLiteral("com.apple2.emulator"), false },
        { QStringLiteral("com.applex"), false },
        { QStringLiteral("org.apple.tool"), false },
        { QStringLiteral("com.example.apple"), false },
        { QStringLiteral("com.apple-fan.app"), false },
        { QStringLiteral(" com.apple.Safari"), false },
        { QStringLiteral("com.aple"), false },
        { QString(), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(BundleIdentifierRules::isAppleSystem(c.identifier), c.expected)
            << c.identifier.toStdString();
}

TEST(BundleIdentifierRules, LooksLikeReverseDNS)
{
    struct Case {
        QString text;
        bool expected;
    };
    // Text needs at least two non-empty parts; each starts with an alphanumeric and may then hold
    // hyphens or underscores, even at its end. So com.company-.app_ passes and com.-example fails.
    // U+1D400 takes two QChars, so a check of single QChars would see surrogates, not a letter.
    const Case cases[] = {
        { QStringLiteral("com.example"), true }, { QStringLiteral("com.example.App"), true },
        { QStringLiteral("a.b.c.d.e.f"), true }, { QStringLiteral("com.my-company.my_app"), true },
        { QStringLiteral("com.company-.app_"), true }, { QStringLiteral("123.456"), true },
        { QStringLiteral("com.2do.app"), true }, { QStringLiteral("ru.яндекс.браузер"), true },
        { QStringLiteral("jp.日本.アプリ"), true },
        { QStringLiteral("com.cafe\u0301.app"), true }, // combining mark inside a part
        { QStringLiteral("com.\u0301x.app"), true }, // a mark counts as alphanumeric at the start too
        { QStringLiteral("com.\u0661\u0662.app"), true }, // Arabic-Indic digits
        { QStringLiteral("com.\U0001D400.app"), true }, // a letter outside the BMP
        { QStringLiteral("com.x\u2167.app"), true }, // a letter number (Roman numeral)
        { QStringLiteral("example"), false }, { QString(), false }, { QStringLiteral("."), false },
        { QStringLiteral("com..example"), false }, { QStringLiteral(".com.example"), false },
        { QStringLiteral("com.example."), false }, { QStringLiteral("com.-example"), false },
        { QStringLiteral("com._example"), false }, { QStringLiteral("-com.example"), false },
        { QStringLiteral("com.my app"), false }, { QStringLiteral("com.example!"), false },
        { QStringLiteral("com.exa/mple"), false }, { QStringLiteral("com.exa+mple"), false },
        { QStringLiteral("com.\U0001F600.app"), false }, // an emoji is a symbol
        { QStringLiteral("com.exam\u00A0ple"), false }, // no-break space
    };
    // A null QString prints as empty text, so a failure with a blank message is the QString() row.
    for (const Case &c : cases)
        EXPECT_EQ(BundleIdentifierRules::looksLikeReverseDNS(c.text), c.expected) << c.text.toStdString();
}
