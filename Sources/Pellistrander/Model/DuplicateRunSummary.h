#pragma once

#include <QtGlobal>

namespace Pellistrander {

// Counters of the last finished duplicate search, copied from its result.
struct DuplicateRunSummary {
    qint64 scannedFileCount = 0;
    qint64 hashedFileCount = 0;
    qint64 scannedBytes = 0;
    // Seconds.
    double duration = 0;

    friend bool operator==(const DuplicateRunSummary &, const DuplicateRunSummary &) = default;
};

} // namespace Pellistrander
