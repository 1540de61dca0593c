#pragma once

#include <atomic>
#include <memory>
#include <stdexcept>

namespace CleanCore {

// Thrown by long work when its stop token was triggered; the only error a duplicate scan raises on purpose.
class CancellationError : public std::runtime_error {
public:
    CancellationError()
        : std::runtime_error("cancelled")
    { }
};

// A shared stop flag: the owner keeps a StopSource, the worker checks its token between steps.
class StopToken {
public:
    StopToken() = default;
    bool isCancelled() const { return m_flag && m_flag->load(std::memory_order_relaxed); }
    // Throws CancellationError when cancellation was requested.
    void checkCancellation() const
    {
        if (isCancelled())
            throw CancellationError();
    }

private:
    friend class StopSource;
    explicit StopToken(std::shared_ptr<std::atomic_bool> flag)
        : m_flag(std::move(flag))
    { }
    std::shared_ptr<std::atomic_bool> m_flag;
};

class StopSource {
public:
    StopSource()
        : m_flag(std::make_shared<std::atomic_bool>(false))
    { }
    StopToken token() const { return StopToken(m_flag); }
    void requestStop() { m_flag->store(true, std::memory_order_relaxed); }

private:
    std::shared_ptr<std::atomic_bool> m_flag;
};

} // namespace CleanCore
