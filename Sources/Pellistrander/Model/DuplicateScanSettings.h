#pragma once

#include <QStringList>

namespace Pellistrander {

// The settings of one duplicate search: canonical folders in list order without repeats, the smallest
// file size in bytes and whether hidden files take part. Equal when every field is equal (roots in order).
struct DuplicateScanSettings {
    QStringList roots;
    qint64 minSizeBytes = 0;
    bool includeHidden = false;

    friend bool operator==(const DuplicateScanSettings &, const DuplicateScanSettings &) = default;
};

} // namespace Pellistrander
