// What a kill costs a batch that moves leftovers to the Trash while the journal is large: a batch runs
// in a child process that is killed with SIGKILL after a given time, and the journal, as the next start
// reads it, is compared with what left the folder. Then the journal's cost per second of moves: the
// batch's own record (written per move, synced every 200 moves or 250 ms) against the batch's time,
// and the one fold into the journal at its end. TAVIO_BENCH_ENTRIES sets the journal's size (default
// 100000 entries), TAVIO_BENCH_ITEMS the batch's (default 12000).
#include "BenchSupport.h"
#include "CleanupService.h"
#include "JournalStore.h"
#include "Platform/FileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace CleanCore;

namespace {

using BenchSupport::median;
using Clock = std::chrono::steady_clock;

std::string number(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals).toStdString();
}

double seconds(Clock::duration duration)
{
    return std::chrono::duration<double>(duration).count();
}

JournalEntry sampleEntry(int index)
{
    std::vector<JournalItem> items;
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("com.example.приложение-%1-%2.savedState").arg(index).arg(i);
        items.emplace_back(QUuid::createUuid(),
            QStringLiteral("/home/someone/Library/Saved Application State/") + name,
            QStringLiteral("/home/someone/.local/share/Trash/files/") + name, name, 4096 * (index + i));
    }
    return JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), CleanupKind::residue,
        QStringLiteral("Очистка остатков"), std::move(items));
}

class Bench {
public:
    Bench()
        : m_home(QDir(m_folder.path()).canonicalPath())
        , m_caches(m_home + QStringLiteral("/Library/Caches"))
        , m_store(JournalStore::defaultStore(m_home))
        , m_master(m_home + QStringLiteral("/journal-master.json"))
    {
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_home + QStringLiteral("/share")));
        QDir().mkpath(m_caches);
        QDir().mkpath(QFileInfo(m_store->fileURL()).path());
    }

    void makeJournal(int count)
    {
        // Made in a child, so that the parent stays small for the children it forks.
        const pid_t child = ::fork();
        if (child == 0) {
            std::vector<JournalEntry> entries;
            entries.reserve(size_t(count));
            for (int i = 0; i < count; ++i)
                entries.push_back(sampleEntry(i));
            QFile file(m_master);
            if (!file.open(QIODevice::WriteOnly) || file.write(JournalStore::encode(entries)) < 0)
                ::_exit(1);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            std::abort();
    }

    double journalMiB() const { return double(QFile(m_master).size()) / (1024.0 * 1024.0); }

    // A fresh copy of the large journal, and `count` new leftovers named after the run.
    std::vector<ResidueItem> prepare(int run, int count)
    {
        QFile::remove(m_store->fileURL());
        if (!QFile::copy(m_master, m_store->fileURL()))
            std::abort();
        std::vector<ResidueItem> items;
        items.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const QString name = QStringLiteral("org.example.run%1.%2").arg(run).arg(i);
            QFile file(m_caches + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly) || file.write("cache") != 5)
                std::abort();
            items.emplace_back(name, ResidueKind::caches, file.fileName(), 0, std::nullopt,
                ResidueConfidence::orphanIdentifier, name, std::nullopt, std::nullopt);
        }
        return items;
    }

    std::unique_ptr<CleanupService> service() const
    {
        return std::make_unique<CleanupService>(
            FileManager::defaultManager(), m_home, m_store, QStringList {}, nullptr, nullptr);
    }

    // How many of the items left their folder.
    static int movedCount(const std::vector<ResidueItem> &items)
    {
        int moved = 0;
        for (const ResidueItem &item : items)
            moved += QFileInfo::exists(item.path()) ? 0 : 1;
        return moved;
    }

    // The items of the run's entry, as the next start reads the journal (which folds the batch's record).
    int recordedCount(const std::vector<ResidueItem> &items, double *loadSeconds)
    {
        const auto start = Clock::now();
        const std::vector<JournalEntry> entries = m_store->load();
        *loadSeconds = seconds(Clock::now() - start);
        for (const JournalEntry &entry : entries) {
            if (!entry.items().empty() && entry.items().front().originalPath() == items.front().path())
                return int(entry.items().size());
        }
        return 0;
    }

    const std::shared_ptr<JournalStore> &store() const { return m_store; }
    const QString &home() const { return m_home; }

private:
    QTemporaryDir m_folder;
    const QString m_home;
    const QString m_caches;
    const std::shared_ptr<JournalStore> m_store;
    const QString m_master;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = BenchSupport::positiveFromEnvironment("TAVIO_BENCH_ENTRIES", 100000);
    const int count = BenchSupport::positiveFromEnvironment("TAVIO_BENCH_ITEMS", 12000);
    Bench bench;
    bench.makeJournal(entries);
    std::cout << "journal: " << entries << " entries, " << number(bench.journalMiB(), 1) << " MiB; batch of "
              << count << " leftovers\n";

    int run = 0;
    // An unkilled batch: its time, and how long its one fold into the journal took.
    std::vector<double> batchTimes, rates;
    for (int r = 0; r < 3; ++r) {
        const std::vector<ResidueItem> items = bench.prepare(++run, count);
        const auto start = Clock::now();
        const TrashReport report = bench.service()->trashResidues(items);
        const double total = seconds(Clock::now() - start);
        if (report.moved().size() != size_t(count) || report.journalError())
            std::abort();
        batchTimes.push_back(total);
        rates.push_back(double(count) / total);
    }

    // Kill points: the items that left the folder and are not in the journal as the next start reads it.
    std::cout << "kills (SIGKILL of the batch's process):\n";
    for (const double at : { 0.1, 0.5, 1.0, 2.0 }) {
        int worst = 0;
        std::string line;
        for (int r = 0; r < 3; ++r) {
            const std::vector<ResidueItem> items = bench.prepare(++run, count);
            const pid_t child = ::fork();
            if (child == 0) {
                bench.service()->trashResidues(items);
                ::_exit(0);
            }
            // The kill point itself is a time: the child is killed wherever it then is.
            std::this_thread::sleep_for(std::chrono::duration<double>(at));
            ::kill(child, SIGKILL);
            int status = 0;
            ::waitpid(child, &status, 0);
            const int moved = Bench::movedCount(items);
            double loadSeconds = 0;
            const int recorded = bench.recordedCount(items, &loadSeconds);
            worst = std::max(worst, moved - recorded);
            line += "  moved " + std::to_string(moved) + ", recorded " + std::to_string(recorded) + ", lost "
                + std::to_string(moved - recorded)
                + (WIFSIGNALED(status) ? "" : " (finished before the kill)") + "; next start's read "
                + number(loadSeconds, 2) + " s\n";
        }
        std::cout << " at " << number(at, 1) << " s: most lost " << worst << "\n" << line;
    }

    // The record's cost, side by side with the batch: the same number of moves written and synced as a
    // batch writes them, and the fold of such an entry into the journal.
    std::vector<double> recordTimes, foldTimes;
    for (int r = 0; r < 3; ++r) {
        const std::vector<ResidueItem> items = bench.prepare(++run, 1);
        std::vector<JournalItem> all;
        const QUuid id = QUuid::createUuid();
        const QDateTime date = QDateTime::currentDateTimeUtc();
        auto start = Clock::now();
        {
            std::unique_ptr<JournalRecording> recording = bench.store()->startRecording();
            auto lastSync = Clock::now();
            for (int i = 0; i < count; ++i) {
                const QString name = QStringLiteral("org.example.cost%1.%2").arg(r).arg(i);
                JournalItem item(QUuid::createUuid(),
                    bench.home() + QStringLiteral("/Library/Caches/") + name,
                    bench.home() + QStringLiteral("/share/Trash/files/") + name, name, 4096);
                all.push_back(item);
                recording->addMoved(JournalEntry(
                    id, date, CleanupKind::residue, QStringLiteral("Очистка остатков"), { item }));
                if ((i + 1) % 200 == 0 || Clock::now() - lastSync >= std::chrono::milliseconds(250)) {
                    recording->sync();
                    lastSync = Clock::now();
                }
            }
            recordTimes.push_back(seconds(Clock::now() - start));
            start = Clock::now();
            bench.store()->commit(
                JournalEntry(id, date, CleanupKind::residue, QStringLiteral("Очистка остатков"), all),
                JournalStore::Commit::batch, recording.get());
            foldTimes.push_back(seconds(Clock::now() - start));
        }
    }
    const double batch = median(batchTimes);
    const double record = median(recordTimes);
    const double fold = median(foldTimes);
    std::cout << "medians of 3 (the machine may be loaded by other work):\n"
              << "  batch, killed nowhere: " << number(batch, 2) << " s, " << number(median(rates), 0)
              << " moves/s\n"
              << "  its record, written alone: " << number(record, 3) << " s, "
              << number(record / batch * 1000.0, 1) << " ms of writing per second of moves\n"
              << "  its fold into the journal at the end, once: " << number(fold, 2) << " s; a rewrite of "
              << "the journal every second would cost " << number(fold, 2) << " s per second of moves\n";
    return 0;
}
