#pragma once

#include <AppRecords.h>

#include <QString>

#include <optional>
#include <vector>

namespace Pellistrander {

// The leftovers of one owner application, as the leftovers screen groups them.
struct OwnerResidueGroup {
    QString id;
    QString ownerName;
    std::optional<QString> ownerBundleID;
    std::vector<CleanCore::ResidueItem> items;

    qint64 sizeBytes() const
    {
        qint64 total = 0;
        for (const auto &item : items)
            total += item.sizeBytes();
        return total;
    }

    bool hasNameMatch() const
    {
        for (const auto &item : items) {
            if (item.confidence() == CleanCore::ResidueConfidence::nameMatch)
                return true;
        }
        return false;
    }
};

} // namespace Pellistrander
