// tavio-bench: the engine's duplicate search from the command line, for the side-by-side benchmark and
// for checks by hand.
//
//   tavio-bench duplicates [--min-size BYTES] [--hidden] [--groups] DIR…
//
// With --groups every group's paths are printed one per line in the scanner's order, each group followed
// by one empty line. The last line is always
//   groups=G hashed=H scanned=S bytes=B seconds=T
// Standard error gets the time of each stage (walk, hashing) measured from the progress reports, the peak
// resident memory at the end of each stage, and the warnings. TAVIO_BENCH_THREADS sets the number of hashing
// threads, TAVIO_BENCH_WALK_THREADS the number of threads that read folders (default for both: the scanner
// chooses).

#include "DuplicateScanner.h"
#include "PathSafety.h"
#include "Platform/FileManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>

using namespace CleanCore;

namespace {

// VmHWM of /proc/self/status in KiB: the peak resident memory so far.
long peakKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

int usage()
{
    std::fputs("usage: tavio-bench duplicates [--min-size BYTES] [--hidden] [--groups] DIR…\n", stderr);
    return 2;
}

void writeLine(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

int duplicates(const QStringList &arguments)
{
    qint64 minSize = 1024 * 1024; // the program's default minimum, 1 MB
    bool hidden = false;
    bool printGroups = false;
    QStringList roots;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--min-size")) {
            if (i + 1 >= arguments.size())
                return usage();
            bool ok = false;
            minSize = arguments[++i].toLongLong(&ok);
            if (!ok || minSize < 0)
                return usage();
        } else if (argument == QLatin1String("--hidden")) {
            hidden = true;
        } else if (argument == QLatin1String("--groups")) {
            printGroups = true;
        } else if (argument.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            roots << QDir::cleanPath(QFileInfo(argument).absoluteFilePath());
        }
    }
    if (roots.isEmpty())
        return usage();

    DuplicateScanner scanner(FileManager::defaultManager(), PathSafety::homeDirectory());
    if (const QByteArray threads = qgetenv("TAVIO_BENCH_THREADS"); !threads.isEmpty())
        scanner.setHashingThreads(threads.toInt());
    if (const QByteArray threads = qgetenv("TAVIO_BENCH_WALK_THREADS"); !threads.isEmpty())
        scanner.setWalkThreads(threads.toInt());

    using Clock = std::chrono::steady_clock;
    std::optional<Clock::time_point> walkStarted, hashingStarted, finished;
    long peakAfterWalk = -1;
    const auto progress = [&](const DuplicateScanProgress &report) {
        switch (report.phase()) {
        case DuplicateScanPhase::enumerating:
            walkStarted = Clock::now();
            break;
        case DuplicateScanPhase::hashing:
            if (!hashingStarted) {
                hashingStarted = Clock::now();
                peakAfterWalk = peakKiB(); // the candidates are sorted by now
            }
            break;
        case DuplicateScanPhase::finished:
            finished = Clock::now();
            break;
        }
    };
    const DuplicateScanResult result = scanner.scan(roots, minSize, hidden, progress);

    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 20);
    if (printGroups) {
        for (const DuplicateGroup &group : result.groups()) {
            for (const DuplicateFile &file : group.files())
                writeLine(file.path());
            writeLine(QString());
        }
    }
    writeLine(QStringLiteral("groups=%1 hashed=%2 scanned=%3 bytes=%4 seconds=%5")
                  .arg(result.groups().size())
                  .arg(result.hashedFileCount())
                  .arg(result.scannedFileCount())
                  .arg(result.scannedBytes())
                  .arg(QString::number(result.duration(), 'f', 3)));
    std::fflush(stdout);

    const auto seconds = [](Clock::time_point from, Clock::time_point to) {
        return QString::number(std::chrono::duration<double>(to - from).count(), 'f', 3);
    };
    if (walkStarted && finished) {
        const Clock::time_point walkEnded = hashingStarted.value_or(*finished);
        std::fprintf(stderr, "stages: enumerating=%s hashing=%s\n",
            qPrintable(seconds(*walkStarted, walkEnded)), qPrintable(seconds(walkEnded, *finished)));
    }
    std::fprintf(stderr, "peak memory: after the walk and the candidate order %ld KiB, at the end %ld KiB\n",
        peakAfterWalk, peakKiB());
    for (const QString &warning : result.warnings())
        std::fprintf(stderr, "warning: %s\n", warning.toUtf8().constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // No QCoreApplication: the engine needs no event loop, and without one the program maps less of Qt.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    if (arguments.isEmpty() || arguments.first() != QLatin1String("duplicates"))
        return usage();
    arguments.removeFirst();
    return duplicates(arguments);
}
