#pragma once

#include "Desktop/SystemSettingsOpener.h"

namespace Pellistrander {

// The desktop's URL handlers. QDesktopServices::openUrl reports success as soon as a launcher starts, so
// the scheme's handler is looked up first (xdg-mime); without one nothing is opened and open() is false.
class DesktopSettingsOpener : public SystemSettingsOpener {
public:
    bool open(const QUrl &url) override;

    // Whether the desktop names a default handler for the URL scheme.
    static bool hasHandler(const QString &scheme);
};

} // namespace Pellistrander
