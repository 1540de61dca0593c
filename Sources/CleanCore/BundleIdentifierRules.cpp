#include "BundleIdentifierRules.h"

#include "TextRules.h"

#include <QStringList>

#include <algorithm>

namespace CleanCore::BundleIdentifierRules {

namespace {

// Letters, marks and numbers of every script (general categories L, M, N), not ASCII alone.
bool isAlphanumeric(char32_t scalar)
{
    switch (QChar::category(scalar)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

bool isValidPart(const QString &part)
{
    // Whole scalars, so a letter outside the Basic Multilingual Plane is judged as one character.
    const QList<uint> scalars = part.toUcs4();
    if (scalars.isEmpty() || !isAlphanumeric(scalars.first()))
        return false;
    for (const uint scalar : scalars) {
        if (!isAlphanumeric(scalar) && scalar != u'-' && scalar != u'_')
            return false;
    }
    return true;
}

} // namespace

bool isAppleSystem(const QString &identifier)
{
    const QString lower = TextRules::lowercased(identifier);
    return TextRules::equals(lower, QStringLiteral("com.apple"))
        || TextRules::hasPrefix(lower, QStringLiteral("com.apple."));
}

bool looksLikeReverseDNS(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'), Qt::KeepEmptyParts);
    if (parts.size() < 2)
        return false;
    return std::all_of(parts.cbegin(), parts.cend(), isValidPart);
}

} // namespace CleanCore::BundleIdentifierRules
