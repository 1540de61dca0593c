// Single-thread hashing throughput of FileHasher on a cached file against `openssl speed -evp sha256`
// (in memory, 1 MiB blocks) and `sha256sum` of the same file, interleaved in rotating order over
// TAVIO_BENCH_ROUNDS rounds (default 7); medians and the median of the per-round ratios are printed.
// The file is TAVIO_BENCH_MB mebibytes (default 1024) in the temporary folder ($TMPDIR).
#include "BenchSupport.h"

#include "Hashing.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 kMiB = 1024 * 1024;

// Floats through QString::number: the C locale may be Russian once Qt has started, and printf would
// then write a decimal comma.
std::string number(double value, int decimals = 2)
{
    return QString::number(value, 'f', decimals).toStdString();
}

qint64 benchSizeMiB()
{
    bool ok = false;
    const qint64 value = qEnvironmentVariable("TAVIO_BENCH_MB").toLongLong(&ok);
    return ok && value > 0 ? value : 1024;
}

std::optional<qint64> availableMemoryBytes()
{
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    if (!meminfo.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QRegularExpression line(
        QStringLiteral("^MemAvailable:\\s+(\\d+) kB"), QRegularExpression::MultilineOption);
    const auto match = line.match(QString::fromLatin1(meminfo.readAll()));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toLongLong() * 1024;
}

bool writeFile(const QString &path, qint64 bytes)
{
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    std::vector<unsigned char> block(8 * kMiB);
    std::mt19937_64 generator(42);
    for (size_t i = 0; i < block.size(); i += sizeof(std::uint64_t)) {
        const std::uint64_t value = generator();
        std::copy_n(reinterpret_cast<const unsigned char *>(&value), sizeof value, block.data() + i);
    }
    bool ok = true;
    for (qint64 written = 0; ok && written < bytes;) {
        // Vary each block a little so no layer can notice repeated content.
        block[0] = static_cast<unsigned char>(written / block.size());
        const size_t count = static_cast<size_t>(std::min<qint64>(bytes - written, block.size()));
        const ssize_t n = ::write(fd, block.data(), count);
        ok = n > 0;
        written += n;
    }
    // Flushed now so that write-back does not compete with the timed reads.
    ok = ok && ::fdatasync(fd) == 0;
    ::close(fd);
    return ok;
}

void readWhole(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    std::vector<char> buffer(8 * kMiB);
    while (::read(fd, buffer.data(), buffer.size()) > 0) { }
    ::close(fd);
}

// Bytes per second from `openssl speed`'s table row "sha256 <n>k" (thousands of bytes per second).
std::optional<double> opensslSpeed(QString *output)
{
    QProcess process;
    process.start(QStringLiteral("openssl"),
        { QStringLiteral("speed"), QStringLiteral("-evp"), QStringLiteral("sha256"), QStringLiteral("-bytes"),
            QStringLiteral("1048576"), QStringLiteral("-seconds"), QStringLiteral("1") });
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0)
        return std::nullopt;
    *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    const QRegularExpression row(QStringLiteral("^sha256\\s+([0-9.]+)k\\s*$"),
        QRegularExpression::MultilineOption | QRegularExpression::CaseInsensitiveOption);
    std::optional<double> speed;
    for (auto it = row.globalMatch(*output); it.hasNext();) {
        bool ok = false;
        const double thousands = it.next().captured(1).toDouble(&ok);
        if (ok)
            speed = thousands * 1000.0;
    }
    return speed;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 sizeMiB = benchSizeMiB();
    const qint64 bytes = sizeMiB * kMiB;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::cerr << "cannot create a temporary folder\n";
        return 1;
    }
    const QString path = dir.filePath(QStringLiteral("hash-bench.bin"));
    std::cout << "file: " << path.toStdString() << ", " << sizeMiB << " MiB\n";
    if (const auto available = availableMemoryBytes(); available && *available < bytes + bytes / 4)
        std::cout << "note: only " << *available / kMiB
                  << " MiB of memory available; the file may not stay cached (set TAVIO_BENCH_MB)\n";
    if (!writeFile(path, bytes)) {
        std::cerr << "cannot write the benchmark file (disk full?)\n";
        return 1;
    }
    readWhole(path);

    const int rounds = qEnvironmentVariableIsSet("TAVIO_BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("TAVIO_BENCH_ROUNDS"))
        : 7;
    CleanCore::FileHasher hasher;
    QString digest;
    QString opensslOutput;
    bool opensslFailed = false;
    double opensslBps = 0;
    // Each contender gives seconds per byte of the file, so that openssl's rate fits the same scheme.
    const auto ours = [&] {
        const auto start = std::chrono::steady_clock::now();
        digest = hasher.sha256Hex(path);
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            / double(bytes);
    };
    const auto openssl = [&] {
        const auto speed = opensslSpeed(&opensslOutput);
        opensslFailed = opensslFailed || !speed;
        opensslBps = speed.value_or(1);
        return 1.0 / opensslBps;
    };
    QString sumDigest;
    const auto sha256sum = [&] {
        const auto start = std::chrono::steady_clock::now();
        QProcess process;
        process.start(QStringLiteral("sha256sum"), { path });
        process.waitForFinished(-1);
        sumDigest = QString::fromLatin1(process.readAllStandardOutput().left(64));
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()
            / double(bytes);
    };
    const auto perByte = BenchSupport::interleaved(rounds, { ours, openssl, sha256sum });
    if (opensslFailed) {
        std::cerr << "could not run or read `openssl speed -evp sha256`:\n"
                  << opensslOutput.toStdString() << "\n";
        return 1;
    }
    const auto rate = [](const std::vector<double> &secondsPerByte) {
        return 1.0 / BenchSupport::median(secondsPerByte) / 1e6;
    };
    std::cout << "digest: " << digest.toStdString()
              << (digest == sumDigest ? " (sha256sum agrees)" : " (sha256sum DIFFERS)") << "\n";
    std::cout << "median of " << rounds << " interleaved rounds\n";
    std::cout << "  FileHasher (cached file, one thread): " << number(rate(perByte[0])) << " MB/s\n";
    std::cout << "  openssl speed -evp sha256 -bytes 1048576 (in memory): " << number(rate(perByte[1]))
              << " MB/s\n";
    std::cout << "  sha256sum (same cached file): " << number(rate(perByte[2])) << " MB/s\n";
    // Rates are inverse times: ours / openssl = openssl's seconds per byte / ours.
    const double ratio = BenchSupport::medianRatio(perByte[1], perByte[0]);
    std::cout << "  ratio FileHasher / openssl: " << number(ratio, 3)
              << (ratio >= 0.93 ? " (ok, >= 0.93)" : " (below 0.93)") << "\n";
    std::cout << "  ratio FileHasher / sha256sum: "
              << number(BenchSupport::medianRatio(perByte[2], perByte[0]), 3) << "\n";
    return digest == sumDigest ? 0 : 1;
}
