#pragma once

#include <QDir>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <thread>

// The threads that the code under test started: those listed in /proc/self/task now that were not when
// the census was taken. Counting the whole process would count what a runtime starts on its own too (the
// thread sanitizer starts a thread of its own at the process's first thread start), so the census first
// starts and joins one thread, and whatever a runtime adds then is in the baseline.
class ThreadCensus {
public:
    ThreadCensus()
    {
        std::thread([] {}).join();
        const QStringList warmed = tasks();
        m_before = QSet<QString>(warmed.begin(), warmed.end());
        // The joined thread may stay listed for a moment: not counted as ours once it goes.
    }

    // Threads started since the census and still running.
    qsizetype started() const
    {
        qsizetype count = 0;
        for (const QString &task : tasks())
            count += m_before.contains(task) ? 0 : 1;
        return count;
    }

    // A joined thread may stay listed in /proc for a moment after the join: waits a few seconds at most
    // for no more than `count` started threads.
    bool downTo(qsizetype count = 0) const
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (started() > count) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

private:
    static QStringList tasks()
    {
        return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QSet<QString> m_before;
};
