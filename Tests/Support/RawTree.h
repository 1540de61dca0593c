#pragma once

// Removes what a folder holds by its bytes. QDir only removes names that are valid UTF-8, so a test that
// makes other names empties its temporary folder with this before the folder goes.

#include <QByteArray>

#include <cstdio>
#include <ftw.h>

namespace TestSupport {

inline bool removeContentsRaw(const QByteArray &folder)
{
    const auto removeOne = [](const char *path, const struct stat *, int, struct FTW *where) {
        return where->level == 0 ? 0 : ::remove(path);
    };
    return ::nftw(folder.constData(), removeOne, 16, FTW_DEPTH | FTW_PHYS) == 0;
}

} // namespace TestSupport
