#pragma once

// What both property-list fuzz targets check: our reader never fails, stays within its limits, holds
// no more than a small multiple of the input (shared objects are not copied), and where libplist
// reads the same bytes, gives the same values.

#include "Platform/PropertyList.h"
#include "PlistFootprint.h"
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
    if (ours) {
        // Every value takes at least a byte of the input, every UTF-16 unit or data byte at most two.
        const TestSupport::PlistFootprint footprint = TestSupport::plistFootprint(*ours);
        if (footprint.values > bytes.size() || footprint.payloadBytes > 2 * bytes.size()) {
            std::fprintf(stderr, "%lld values and %lld bytes read from %lld bytes\n",
                static_cast<long long>(footprint.values), static_cast<long long>(footprint.payloadBytes),
                static_cast<long long>(bytes.size()));
            std::abort();
        }
    }
    const bool convert = ours && !TestSupport::hasTextLibplistCannotKeep(*ours);
    const TestSupport::PlistReference reference = TestSupport::plistReference(bytes, convert);
    if (!reference.accepted)
        return;
    if (!ours) {
        keepRefusal(bytes);
        return;
    }
    // libplist ends a CDATA section at the next tag, not at "]]>", and misreads processing
    // instructions that hold quotes.
    if (!convert || (xml && (bytes.contains("<![CDATA[") || TestSupport::hasProcessingInstruction(bytes))))
        return;
    const std::optional<QString> difference = TestSupport::plistDifference(
        *ours, reference.value, xml && TestSupport::hasOctalLookingInteger(bytes));
    if (difference) {
        std::fprintf(stderr, "our reader and libplist disagree at %s\n", qPrintable(*difference));
        std::abort();
    }
}

} // namespace PlistFuzz
