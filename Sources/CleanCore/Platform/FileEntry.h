#pragma once

#include "PathNames.h"
#include "Platform/ResourceValues.h"

#include <QString>

#include <optional>

namespace CleanCore {

// One item found in a folder: its absolute path and what one lstat said about it.
struct FileEntry {
    QString path; // absolute, no trailing "/"
    std::optional<ResourceValues> values; // none when the item could not be read (it vanished, say)

    QString name() const { return PathNames::lastComponent(path); }
};

} // namespace CleanCore
