/*
 * Drops repeated texts by remembering their NFC keys in a set, while the result keeps the first
 * spelling met, not the normalised one.
 */
#include "ScanSupport.h"

#include "TextRules.h"

#include <QSet>

namespace CleanCore::ScanSupport {

QStringList unique(const QStringList &texts)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &text : texts) {
        const QString key = TextRules::nfc(text);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        result.append(text);
    }
    return result;
}

} // namespace CleanCore::ScanSupport
