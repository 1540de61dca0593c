#include "ScanSupport.h"

#include "TextRules.h"

#include <QSet>

namespace CleanCore::ScanSupport {

namespace {

// Position of the dot that starts the extension, or -1.
qsizetype extensionDot(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0 || dot == fileName.size() - 1)
        return -1;
    return dot;
}

} // namespace

QString pathExtension(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? QString() : fileName.mid(dot + 1);
}

QString deletingPathExtension(const QString &fileName)
{
    const qsizetype dot = extensionDot(fileName);
    return dot < 0 ? fileName : fileName.left(dot);
}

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
