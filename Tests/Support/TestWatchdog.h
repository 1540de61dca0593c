#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

// Ends the program with the name of the test that has run longer than TAVIO_TEST_TIMEOUT seconds: a test
// binary run whole in one process reports a hang at the test that hangs, as CTest's timeout does for a
// process per test. Unset or 0: no limit (a test stopped in a debugger is not killed).
class TestWatchdog : public ::testing::EmptyTestEventListener {
public:
    static void install()
    {
        const char *limit = std::getenv("TAVIO_TEST_TIMEOUT");
        const int seconds = limit ? std::atoi(limit) : 0;
        if (seconds > 0)
            ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog(seconds));
    }

    ~TestWatchdog() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

    void OnTestStart(const ::testing::TestInfo &test) override
    {
        std::lock_guard lock(m_mutex);
        m_test = std::string(test.test_suite_name()) + "." + test.name();
        m_deadline = std::chrono::steady_clock::now() + m_limit;
        m_running = true;
        m_wake.notify_all();
    }

    void OnTestEnd(const ::testing::TestInfo &) override
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        m_wake.notify_all();
    }

private:
    explicit TestWatchdog(int seconds)
        : m_limit(seconds)
        , m_thread([this] { watch(); })
    { }

    void watch()
    {
        std::unique_lock lock(m_mutex);
        while (!m_quit) {
            if (!m_running) {
                m_wake.wait(lock);
                continue;
            }
            const auto deadline = m_deadline;
            if (m_wake.wait_until(lock, deadline) == std::cv_status::timeout && m_running
                && m_deadline == deadline) {
                std::fprintf(stderr, "\n%s ran longer than %d s: hung; the program ends here\n",
                    m_test.c_str(), int(m_limit.count()));
                std::fflush(stderr);
                std::_Exit(124);
            }
        }
    }

    const std::chrono::seconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_test;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_running = false;
    bool m_quit = false;
    std::thread m_thread;
};
