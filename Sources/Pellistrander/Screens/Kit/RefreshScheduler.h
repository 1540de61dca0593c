#pragma once

#include <QObject>

#include <functional>

namespace Pellistrander {

// Coalesces change notifications: any number of schedule() calls within one event-loop turn lead
// to one call of `refresh` on the next turn. A child of `owner`; a pending call is dropped when the
// scheduler (or its owner) is destroyed first. schedule() from inside `refresh` queues another turn.
// Create it with new (the owner deletes it) or hold it as a member constructed with `this`.
class RefreshScheduler : public QObject {
    Q_OBJECT
public:
    explicit RefreshScheduler(QObject *owner, std::function<void()> refresh);

    void schedule();
    bool isPending() const { return m_pending; }

private:
    std::function<void()> m_refresh;
    bool m_pending = false;
};

} // namespace Pellistrander
