#pragma once

// What both property-list fuzz targets check: our reader never fails, stays within its limits, and
// where libplist reads the same bytes, gives the same values.

#include "Platform/PropertyList.h"
#include "PlistReference.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <cstdlib>

namespace PlistFuzz {

// With TAVIO_PLIST_REFUSALS set to a folder, inputs that libplist reads and we refuse are kept
// there, to be looked through by hand.
inline void keepRefusal(const QByteArray &bytes)
{
    static const QString folder = qEnvironmentVariable("TAVIO_PLIST_REFUSALS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/") + QString::number(qHash(bytes), 16));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

inline void check(const QByteArray &bytes, bool xml)
{
    const std::optional<QVariant> ours = CleanCore::PropertyList::parse(bytes);
    const bool convert = ours && !TestSupport::hasTextLibplistCannotKeep(*ours);
    const TestSupport::PlistReference reference = TestSupport::plistReference(bytes, convert);
    if (!reference.accepted)
        return;
    if (!ours) {
        keepRefusal(bytes);
        return;
    }
    // libplist ends a CDATA section at the next tag, not at "]]>".
    if (!convert || (xml && bytes.contains("<![CDATA[")))
        return;
    const std::optional<QString> difference = TestSupport::plistDifference(
        *ours, reference.value, xml && TestSupport::hasOctalLookingInteger(bytes));
    if (difference) {
        std::fprintf(stderr, "our reader and libplist disagree at %s\n", qPrintable(*difference));
        std::abort();
    }
}

} // namespace PlistFuzz
