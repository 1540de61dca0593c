#pragma once

#include "Desktop/SystemSettingsOpener.h"

#include <QObject>

namespace Pellistrander {

// The desktop's URL handlers. QDesktopServices::openUrl reports success as soon as a launcher starts, so
// the scheme's handler is looked up first (xdg-mime, run without blocking the window); without one
// nothing is opened and the answer is false. A query that has not answered within 3 s counts as none.
class DesktopSettingsOpener : public SystemSettingsOpener {
public:
    void open(const QUrl &url, std::function<void(bool opened)> done) override;

    // Asks the desktop whether it names a default handler for the URL scheme; `answer` comes on the main
    // thread, later (at once only for an empty scheme or a missing xdg-mime).
    void queryHandler(const QString &scheme, std::function<void(bool hasHandler)> answer);

private:
    // Parent of the running queries: they, and their answers, go with the opener.
    QObject m_queries;
};

} // namespace Pellistrander
