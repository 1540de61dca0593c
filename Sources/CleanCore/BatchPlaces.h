#pragma once

#include "Platform/FileIdentity.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

namespace CleanCore {

// The folders one batch or undo may take items from, each opened once, when first needed, from the path
// where the scan found it (a link that was there all along is followed then, and never again), and the
// items reached from those descriptors without following a link anywhere below. So a folder swapped for
// a link, or another folder renamed into its place, during the batch cannot bring anything else in reach.
// Not thread-safe; lives for one batch.
class BatchPlaces {
public:
    // One item: its folder, held open, its name there, and what that name is now.
    struct Entry {
        UniqueFd folder;
        // Where the folder lay when it was reached (PosixFolders::pathOf).
        QByteArray folderPath;
        QByteArray name;
        // The entry itself now (a link is not followed); none when it is not there or not reachable.
        std::optional<FileIdentity> identity;
        // Why there is no folder or no identity: an errno value (ELOOP for a link on the way).
        int error = 0;

        // The entry now, again.
        std::optional<FileIdentity> identityNow() const;
    };

    // The item at `path` below the allowed folder `place` (both standardised). The item is found by
    // path text inside the place's text; a path that spells the place another way is matched by the
    // canonical forms, resolved once here.
    Entry reach(const QString &place, const QString &path);

private:
    struct Place {
        UniqueFd fd;
        QByteArray openedAt; // PosixFolders::pathOf when it was opened
    };
    const Place *place(const QString &path, int *error);

    QHash<QString, std::shared_ptr<Place>> m_places;
    QHash<QString, int> m_placeErrors;
};

} // namespace CleanCore
