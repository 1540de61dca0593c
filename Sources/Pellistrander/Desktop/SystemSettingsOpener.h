#pragma once

#include <QUrl>

namespace Pellistrander {

// Opens a System Settings address. open() is true only when a handler for the address took it.
class SystemSettingsOpener {
public:
    virtual ~SystemSettingsOpener() = default;
    virtual bool open(const QUrl &url) = 0;
};

} // namespace Pellistrander
