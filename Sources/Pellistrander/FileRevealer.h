#pragma once

#include <QString>

namespace Pellistrander {

// Shows an item in the desktop's file manager: its folder opened with the item selected. Fire and
// forget: nothing in the program waits for the file manager or hears whether it came up.
class FileRevealer {
public:
    virtual ~FileRevealer() = default;
    virtual void reveal(const QString &path) = 0;
};

} // namespace Pellistrander
