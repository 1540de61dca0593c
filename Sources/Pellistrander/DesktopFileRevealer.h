#pragma once

#include "FileRevealer.h"

#include <memory>

namespace Pellistrander {

// The freedesktop file manager interface (org.freedesktop.FileManager1.ShowItems on the session bus);
// when no file manager answers it, the item's parent folder is opened with the desktop's handler
// instead, so the user still lands next to the item. The call does not block the main thread.
class DesktopFileRevealer : public FileRevealer {
public:
    void reveal(const QString &path) override;

    // The one instance the screens share.
    static std::shared_ptr<FileRevealer> shared();

    // The folder opened when the file manager interface fails: the path without its last component.
    static QString parentFolder(const QString &path);
};

} // namespace Pellistrander
