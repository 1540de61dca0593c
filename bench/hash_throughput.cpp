// Hashing throughput of FileHasher on a cached file against `openssl speed` on the same machine, in one
// run. The file is TAVIO_BENCH_MB mebibytes (default 2048) in the temporary folder ($TMPDIR).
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
    return ok && value > 0 ? value : 2048;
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
            QStringLiteral("1048576"), QStringLiteral("-seconds"), QStringLiteral("3") });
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

    CleanCore::FileHasher hasher;
    double bestSeconds = 0;
    QString digest;
    for (int run = 0; run < 3; ++run) {
        const auto start = std::chrono::steady_clock::now();
        digest = hasher.sha256Hex(path);
        const double seconds
            = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (run == 0 || seconds < bestSeconds)
            bestSeconds = seconds;
    }
    const double ours = static_cast<double>(bytes) / bestSeconds;

    QString opensslOutput;
    const auto reference = opensslSpeed(&opensslOutput);
    std::cout << "digest: " << digest.toStdString() << "\n";
    std::cout << "FileHasher (cached file, 1 MiB reads, best of 3): " << number(ours / 1e6) << " MB/s\n";
    if (!reference) {
        std::cerr << "could not run or read `openssl speed -evp sha256`:\n"
                  << opensslOutput.toStdString() << "\n";
        return 1;
    }
    std::cout << "openssl speed -evp sha256 -bytes 1048576 (in memory): " << number(*reference / 1e6)
              << " MB/s\n";
    const double ratio = ours / *reference;
    std::cout << "ratio FileHasher / openssl: " << number(ratio, 3)
              << (ratio >= 0.85 ? " (ok, >= 0.85)" : " (below 0.85)") << "\n";
    return 0;
}
