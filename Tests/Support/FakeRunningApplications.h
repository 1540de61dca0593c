/*
 * Hands out copies of one mutex-guarded list, which a test can replace between or during reads,
 * and counts the reads apart from it.
 */
#pragma once

#include "Platform/RunningApplications.h"

#include <atomic>
#include <mutex>

namespace TestSupport {

// A fixed list of running applications; counts how often it was read.
class FakeRunningApplications final : public CleanCore::RunningApplications {
public:
    explicit FakeRunningApplications(std::vector<CleanCore::RunningApplication> applications = {})
        : m_applications(std::move(applications))
    { }

    void setApplications(std::vector<CleanCore::RunningApplication> applications)
    {
        std::lock_guard lock(m_mutex);
        m_applications = std::move(applications);
    }

    std::vector<CleanCore::RunningApplication> runningApplications() const override
    {
        // Counted before the lock is taken; the counter is atomic, so callCount() needs no mutex.
        ++m_calls;
        std::lock_guard lock(m_mutex);
        return m_applications;
    }

    int callCount() const { return m_calls; }

private:
    // Mutable, like the counter, because the const runningApplications() locks and counts.
    mutable std::mutex m_mutex;
    mutable std::atomic<int> m_calls { 0 };
    std::vector<CleanCore::RunningApplication> m_applications;
};

} // namespace TestSupport
