// Cost of the journal store's load and append on a large journal, against one plain read and one
// atomic write of the same file, measured side by side in one interleaved run. Each operation runs
// in a child process, so that its peak memory is its own. TAVIO_BENCH_ENTRIES sets the journal's
// size (default 100000 entries, about 116 MB).
#include "BenchSupport.h"
#include "JournalStore.h"
#include "RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <iostream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace CleanCore;

namespace {

std::string number(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals).toStdString();
}

JournalEntry sampleEntry(int index)
{
    std::vector<JournalItem> items;
    for (int i = 0; i < 2; ++i) {
        const QString name = QStringLiteral("com.example.приложение-%1-%2.savedState").arg(index).arg(i);
        items.emplace_back(QUuid::createUuid(),
            QStringLiteral("/home/someone/Library/Saved Application State/") + name,
            QStringLiteral("/home/someone/.local/share/Trash/files/") + name, name, 4096 * (index + i),
            i == 0 ? std::optional<QDateTime>(QDateTime::currentDateTimeUtc()) : std::nullopt);
    }
    return JournalEntry(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), CleanupKind::residue,
        QStringLiteral("Очистка остатков"), std::move(items));
}

struct Sample {
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the operation in a child; its time comes back through a pipe, its peak memory from wait4.
Sample inChild(const std::function<void()> &operation)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        std::abort();
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        const auto start = std::chrono::steady_clock::now();
        operation();
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        (void)!::write(pipeFds[1], &seconds, sizeof seconds);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    Sample sample;
    if (::read(pipeFds[0], &sample.seconds, sizeof sample.seconds) != sizeof sample.seconds)
        std::abort();
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage { };
    ::wait4(child, &status, 0, &usage);
    sample.peakMiB = double(usage.ru_maxrss) / 1024.0;
    return sample;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("journal.json"));
    const int count = BenchSupport::positiveFromEnvironment("TAVIO_BENCH_ENTRIES", 100000);
    // Made in a child as well, so that the parent stays small for the children it forks.
    inChild([&] {
        std::vector<JournalEntry> entries;
        entries.reserve(size_t(count));
        for (int i = 0; i < count; ++i)
            entries.push_back(sampleEntry(i));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(JournalStore::encode(entries)) < 0)
            std::abort();
    });
    const double fileMiB = double(QFile(path).size()) / (1024.0 * 1024.0);
    std::cout << "journal: " << count << " entries, " << number(fileMiB, 1) << " MiB\n";

    JournalStore store(path);
    const auto plainReadAndWrite = [&] {
        const FileResult<QByteArray> bytes = RegularFile::read(path, qint64(1) << 40);
        if (!bytes)
            std::abort();
        const QString temporary = path + QStringLiteral(".copy");
        QFile out(temporary);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes.value()) != bytes.value().size()
            || !out.flush() || ::fsync(out.handle()) != 0)
            std::abort();
        out.close();
        if (::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData()) != 0)
            std::abort();
    };
    const auto load = [&] {
        if (store.load().size() != size_t(count))
            std::abort();
    };
    // The appended entry is written by the child only: every round starts from the same journal.
    const JournalEntry extra = sampleEntry(count);
    const auto append = [&] { store.append(extra); };
    // For comparison, an append through Qt's JSON document, as the store did before: the whole file
    // parsed into a document, the entry put in front, the document written out again.
    const auto documentAppend = [&] {
        const FileResult<QByteArray> bytes = RegularFile::read(path, qint64(1) << 40);
        if (!bytes)
            std::abort();
        QJsonArray array = QJsonDocument::fromJson(bytes.value()).array();
        const QJsonDocument entry = QJsonDocument::fromJson(JournalStore::encode({ extra }));
        array.prepend(entry.array().at(0));
        QFile out(path + QStringLiteral(".copy"));
        const QByteArray written = QJsonDocument(array).toJson(QJsonDocument::Indented);
        if (!out.open(QIODevice::WriteOnly) || out.write(written) != written.size() || !out.flush()
            || ::fsync(out.handle()) != 0)
            std::abort();
    };

    const int rounds = 7;
    std::vector<double> baseTime, loadTime, appendTime, documentTime, baseMem, loadMem, appendMem,
        documentMem;
    const auto restore = [&] {
        // The child's append replaced the file; put the original back for the next round.
        inChild([&] {
            std::vector<JournalEntry> entries = store.load();
            if (!entries.empty() && entries.front().id() == extra.id()) {
                entries.erase(entries.begin());
                QFile file(path);
                if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
                    || file.write(JournalStore::encode(entries)) < 0)
                    std::abort();
            }
        });
    };
    for (int r = 0; r < rounds; ++r) {
        const Sample base = inChild(plainReadAndWrite);
        const Sample loaded = inChild(load);
        const Sample appended = inChild(append);
        restore();
        const Sample document = inChild(documentAppend);
        documentTime.push_back(document.seconds);
        documentMem.push_back(document.peakMiB);
        baseTime.push_back(base.seconds);
        baseMem.push_back(base.peakMiB);
        loadTime.push_back(loaded.seconds);
        loadMem.push_back(loaded.peakMiB);
        appendTime.push_back(appended.seconds);
        appendMem.push_back(appended.peakMiB);
    }
    const double base = median(baseTime);
    std::cout << "medians of " << rounds << " interleaved rounds (time, peak memory of the process):\n"
              << "  one read + one atomic write: " << number(base, 3) << " s, " << number(median(baseMem), 0)
              << " MiB\n"
              << "  load:   " << number(median(loadTime), 3) << " s, " << number(median(loadMem), 0)
              << " MiB; time ratio to read + write " << number(median(loadTime) / base) << "\n"
              << "  append: " << number(median(appendTime), 3) << " s, " << number(median(appendMem), 0)
              << " MiB; time ratio to read + write " << number(median(appendTime) / base) << "\n"
              << "  append through a Qt JSON document: " << number(median(documentTime), 3) << " s, "
              << number(median(documentMem), 0) << " MiB; time ratio to read + write "
              << number(median(documentTime) / base) << ", to the store's append "
              << number(median(documentTime) / median(appendTime)) << "\n";
    return 0;
}
