#pragma once

#include <QStringList>

#include <memory>

namespace Pellistrander {

// Shows items in the desktop's file manager, each selected in its folder ("Показать в Finder").
// Main thread only; reveal() returns at once and reports nothing.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    virtual void reveal(const QStringList &paths) = 0;

    // The desktop's file manager, shared by every screen.
    static std::shared_ptr<FileViewer> desktop();
};

} // namespace Pellistrander
