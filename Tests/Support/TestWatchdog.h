#pragma once

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

// Ends the program with the name of the test that has run longer than TAVIO_TEST_TIMEOUT seconds: a test
// binary run whole in one process reports a hang at the test that hangs, as CTest's timeout does for a
// process per test. Unset or 0: no limit (a test stopped in a debugger is not killed). An alarm, not a
// thread: the thread sanitizer refuses threads in a child of a process that forked with several, and
// the thread counts of the tests stay their own.
class TestWatchdog : public ::testing::EmptyTestEventListener {
public:
    static void install()
    {
        const char *limit = std::getenv("TAVIO_TEST_TIMEOUT");
        const int seconds = limit ? std::atoi(limit) : 0;
        if (seconds <= 0)
            return;
        struct sigaction action { };
        action.sa_handler = &TestWatchdog::expired;
        sigemptyset(&action.sa_mask);
        ::sigaction(SIGALRM, &action, nullptr);
        ::testing::UnitTest::GetInstance()->listeners().Append(new TestWatchdog(unsigned(seconds)));
    }

    void OnTestStart(const ::testing::TestInfo &test) override
    {
        std::snprintf(message(), kMessageBytes, "\n%s.%s ran longer than %u s: hung; the program ends here\n",
            test.test_suite_name(), test.name(), m_seconds);
        ::alarm(m_seconds);
    }

    void OnTestEnd(const ::testing::TestInfo &) override { ::alarm(0); }

private:
    static constexpr size_t kMessageBytes = 1024;

    explicit TestWatchdog(unsigned seconds)
        : m_seconds(seconds)
    { }

    static char *message()
    {
        static char text[kMessageBytes] = {};
        return text;
    }

    // Only what a signal handler may call.
    static void expired(int)
    {
        const char *text = message();
        [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, std::strlen(text));
        ::_exit(124);
    }

    const unsigned m_seconds;
};
