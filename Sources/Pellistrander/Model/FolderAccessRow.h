#pragma once

#include "Model/FolderAccessState.h"

#include <QString>

namespace Pellistrander {

// One protected personal folder of the setup assistant; only state changes after creation.
struct FolderAccessRow {
    QString id;
    QString title;
    QString path;
    FolderAccessState state = FolderAccessState::unknown;

    friend bool operator==(const FolderAccessRow &, const FolderAccessRow &) = default;
};

} // namespace Pellistrander
