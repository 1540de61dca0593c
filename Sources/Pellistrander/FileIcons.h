#pragma once

#include <QPixmap>
#include <QString>

namespace Pellistrander {

// The icon the desktop shows for a file, as the screens draw it beside an application or a file. An
// application bundle gives its own icon when its Info.plist names one in Contents/Resources that Qt can
// read; anything else, or a bundle without a readable icon, gets the icon theme's image for its type.
// A null pixmap when neither has one. Results are kept per path. Main thread only.
class FileIcons {
public:
    FileIcons() = delete;

    static QPixmap iconForFile(const QString &path);
    // Forgets the kept icons (a test that changes bundles on disk, say).
    static void clearCache();
};

} // namespace Pellistrander
