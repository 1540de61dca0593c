#pragma once

#include <QUrl>

#include <functional>

namespace Pellistrander {

// Opens a System Settings address. `done` gets true only when a handler for the address took it; it is
// called on the main thread, at once or later (the desktop is asked without waiting for it), and never
// once the opener is gone.
class SystemSettingsOpener {
public:
    virtual ~SystemSettingsOpener() = default;
    virtual void open(const QUrl &url, std::function<void(bool opened)> done) = 0;
};

} // namespace Pellistrander
