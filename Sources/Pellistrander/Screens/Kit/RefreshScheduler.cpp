#include "Screens/Kit/RefreshScheduler.h"

namespace Pellistrander {

RefreshScheduler::RefreshScheduler(QObject *owner, std::function<void()> refresh)
    : QObject(owner)
    , m_refresh(std::move(refresh))
{ }

void RefreshScheduler::schedule()
{
    if (m_pending)
        return;
    m_pending = true;
    // Queued on the scheduler itself, so the call is dropped if the scheduler goes first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_pending = false;
            if (m_refresh)
                m_refresh();
        },
        Qt::QueuedConnection);
}

} // namespace Pellistrander
