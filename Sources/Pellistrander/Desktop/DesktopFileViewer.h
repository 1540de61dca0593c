#pragma once

#include "Desktop/FileViewer.h"

namespace Pellistrander {

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) to open the items' folders
// with the items selected; without such a file manager it opens the folder holding the first item.
class DesktopFileViewer : public FileViewer {
public:
    void reveal(const QStringList &paths) override;
};

} // namespace Pellistrander
