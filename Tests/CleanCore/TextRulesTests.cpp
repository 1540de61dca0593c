/*
 * Checks the text comparisons of TextRules on names whose accents may be stored composed or
 * decomposed. Both spellings must count as equal, and searches must match whole characters, never
 * a base letter without its accent. The last two tests cover lowercasing, trimming and the order
 * in which names are sorted.
 */
#include "TextRules.h"

#include <gtest/gtest.h>

using namespace CleanCore;

namespace {
// The same visible word in two forms: four UTF-16 units here, five in kDecomposed, where the
// accent is a unit of its own.
const QString kPrecomposed = QStringLiteral("caf\u00E9");
const QString kDecomposed = QStringLiteral("cafe\u0301");
} // namespace

TEST(TextRules, CanonicalEquivalence)
{
    EXPECT_TRUE(TextRules::equals(kPrecomposed, kDecomposed));
    EXPECT_FALSE(TextRules::equals(QStringLiteral("cafe"), kDecomposed));
    EXPECT_EQ(TextRules::nfc(kDecomposed), kPrecomposed);
}

TEST(TextRules, PrefixEndsOnWholeCharacter)
{
    struct Case {
        QString text, prefix;
        bool expected;
    };
    // Text and prefix may use different forms, so a match can cover a different number of units on
    // each side: four of the prefix against five of the text in the first case. An empty prefix
    // matches.
    const Case cases[] = {
        { kDecomposed + QStringLiteral("/x"), kPrecomposed, true },
        { kPrecomposed + QStringLiteral("/x"), kDecomposed, true },
        // "e" is not a prefix of "é" even though the decomposed form starts with it.
        { kDecomposed, QStringLiteral("cafe"), false },
        { QStringLiteral("/Applications/A.app"), QStringLiteral("/Applications/"), true },
        { QStringLiteral("abc"), QString(), true },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextRules::hasPrefix(c.text, c.prefix), c.expected) << c.text.toStdString();
    EXPECT_TRUE(TextRules::hasSuffix(QStringLiteral("x/") + kDecomposed, kPrecomposed));
    // The text ends with this accent, but it belongs to the "é" before it and is no character of
    // its own there.
    EXPECT_FALSE(TextRules::hasSuffix(kDecomposed, QStringLiteral("\u0301")));
}

TEST(TextRules, ContainsOnlyWholeCharacters)
{
    struct Case {
        QString text, part;
        bool expected;
    };
    const Case cases[] = {
        { QStringLiteral("le ") + kDecomposed + QStringLiteral(" noir"), kPrecomposed, true },
        { QStringLiteral("le ") + kPrecomposed, kDecomposed, true },
        // The decomposed "é" holds an "e", but not as a whole character.
        { kDecomposed, QStringLiteral("e"), false },
        // A later match on whole characters still counts.
        { kDecomposed + QStringLiteral(" et"), QStringLiteral("e"), true },
        { QStringLiteral("abc"), QStringLiteral("x"), false },
    };
    for (const Case &c : cases)
        EXPECT_EQ(TextRules::contains(c.text, c.part), c.expected) << c.text.toStdString();
}

TEST(TextRules, FullLowercasingAndTrimming)
{
    EXPECT_EQ(TextRules::lowercased(QStringLiteral("COM.Apple.ЁЖ")), QStringLiteral("com.apple.ёж"));
    // Trimming also removes the no-break space and the em space, not just ASCII blanks.
    EXPECT_EQ(TextRules::trimmed(QStringLiteral(" \t\n\u00A0\u2003Name \r\n")), QStringLiteral("Name"));
}

TEST(TextRules, FileBrowserOrder)
{
    std::vector<QString> names = { QStringLiteral("File10"), QStringLiteral("file2"), QStringLiteral("File2"),
        QStringLiteral("file1"), QStringLiteral("Браузер"), QStringLiteral("alpha") };
    TextRules::stableSortByName(names, [](const QString &s) { return s; });
    // Numbers by value; case only breaks ties between otherwise equal names.
    const auto pos = [&](const char *n) {
        return std::find(names.begin(), names.end(), QString::fromUtf8(n)) - names.begin();
    };
    EXPECT_LT(pos("file1"), pos("file2"));
    EXPECT_LT(pos("File2"), pos("File10"));
    EXPECT_LT(pos("file2"), pos("File10"));
    // The two names differ only in case, so they must be neighbours, but either may come first.
    EXPECT_EQ(std::abs(pos("file2") - pos("File2")), 1);
    EXPECT_EQ(TextRules::localizedStandardCompare(QStringLiteral("a"), QStringLiteral("a")), 0);
    // Case still decides when all else is equal, so zero is left for identical text.
    EXPECT_NE(TextRules::localizedStandardCompare(QStringLiteral("a"), QStringLiteral("A")), 0);
}
