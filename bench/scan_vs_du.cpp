// The application scan and the leftover scan against `du -s -B1 Applications Library` on the same fake
// home in one run.
//
//   scan_vs_du [HOME]
//
// HOME is a fake home grown by `bench/duplicates/corpus.py home HOME` (bundles laid out as real ones,
// Library data of installed and removed programs); without it a synthetic home of 200,000 files is built
// in a temporary folder. Both sides run warm (one turn first that is not counted), interleaved in
// rotating order; the medians and the median of the per-round ratios ours / du are printed (aim: at
// most 0.6). TAVIO_BENCH_ROUNDS sets the rounds (default 9).

#include "BenchSupport.h"

#include "AppScanner.h"
#include "Platform/FileManager.h"
#include "ResidueScanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <functional>

using namespace CleanCore;

namespace {

constexpr int kApplications = 500;
constexpr int kFilesPerBundle = 200; // Info.plist and the executable included
constexpr int kOrphans = 100;
constexpr int kFilesPerDataFolder = 50;

int g_files = 0;

void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    ++g_files;
}

QByteArray infoPlist(const QString &identifier, const QString &name)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                          "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                          "<plist version=\"1.0\"><dict>\n"
                          "<key>CFBundleIdentifier</key><string>%1</string>\n"
                          "<key>CFBundleName</key><string>%2</string>\n"
                          "<key>CFBundleShortVersionString</key><string>1.%3</string>\n"
                          "<key>CFBundleExecutable</key><string>main</string>\n"
                          "</dict></plist>\n")
        .arg(identifier, name)
        .arg(identifier.size())
        .toUtf8();
}

// A folder with `count` small files spread over sub-folders of 25.
void fillFolder(const QString &folder, int count, const QByteArray &content)
{
    for (int i = 0; i < count; ++i) {
        const QString sub = folder + QStringLiteral("/part%1").arg(i / 25);
        if (i % 25 == 0)
            QDir().mkpath(sub);
        writeFile(sub + QStringLiteral("/item%1.dat").arg(i), content);
    }
}

void buildHome(const QString &home)
{
    const QByteArray small(700, 'x');
    // Bundles: most at the top, some in suites one and two levels down.
    for (int a = 0; a < kApplications; ++a) {
        const QString folder = a % 5 == 0 ? QStringLiteral("/Applications/Suite%1").arg(a % 3)
            : a % 7 == 0                  ? QStringLiteral("/Applications/Tools/Sub%1").arg(a % 4)
                                          : QStringLiteral("/Applications");
        const QString name = QStringLiteral("Program %1").arg(a);
        const QString bundle = home + folder + QStringLiteral("/") + name + QStringLiteral(".app");
        const QString identifier = QStringLiteral("org.bench.program%1").arg(a);
        QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
        writeFile(bundle + QStringLiteral("/Contents/Info.plist"), infoPlist(identifier, name));
        writeFile(bundle + QStringLiteral("/Contents/MacOS/main"), QByteArray(4000, 'm'));
        fillFolder(bundle + QStringLiteral("/Contents/Resources"), kFilesPerBundle - 2, small);
    }

    // Application data of every installed program across the kinds, and some possible leftovers.
    const QString library = home + QStringLiteral("/Library/");
    for (const ResidueKind kind : allResidueKinds())
        QDir().mkpath(library + relativeLibraryPath(kind));
    const QStringList dataKinds { QStringLiteral("Caches"), QStringLiteral("Application Support"),
        QStringLiteral("Containers"), QStringLiteral("WebKit") };
    for (int a = 0; a < kApplications; ++a) {
        const QString identifier = QStringLiteral("org.bench.program%1").arg(a);
        fillFolder(library + dataKinds.at(a % dataKinds.size()) + QStringLiteral("/") + identifier,
            kFilesPerDataFolder * 3 - 2, small);
        writeFile(library + QStringLiteral("Preferences/") + identifier + QStringLiteral(".plist"), small);
        writeFile(library + QStringLiteral("Logs/") + QStringLiteral("Program %1.log").arg(a), small);
    }
    for (int o = 0; o < kOrphans; ++o) {
        const QString identifier = QStringLiteral("net.removed.tool%1").arg(o);
        fillFolder(library + QStringLiteral("Application Support/") + identifier, kFilesPerDataFolder, small);
    }
    // Fill up to exactly 200,000 files with a large cache of one program.
    const int rest = 200000 - g_files;
    if (rest > 0)
        fillFolder(library + QStringLiteral("Caches/org.bench.program1/bulk"), rest, small);
}

struct Outcome {
    qint64 apps = 0;
    qint64 residues = 0;
    qint64 bytes = 0;
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    QString home = app.arguments().value(1);
    if (home.isEmpty()) {
        home = dir.path() + QStringLiteral("/home");
        QElapsedTimer building;
        building.start();
        buildHome(home);
        std::printf("synthetic home: %d files (%d bundles), built in %.1f s\n", g_files, kApplications,
            building.elapsed() / 1000.0);
    } else {
        home = QDir(home).absolutePath();
        std::printf("home: %s\n", qPrintable(home));
    }
    // The scanners look up ~/Applications, the register and the "~" of warnings through HOME.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));
    const int rounds = qEnvironmentVariableIsSet("TAVIO_BENCH_ROUNDS")
        ? std::max(1, qEnvironmentVariableIntValue("TAVIO_BENCH_ROUNDS"))
        : 9;

    const std::shared_ptr<FileManager> files = FileManager::defaultManager();
    Outcome ours;
    qint64 duBytes = 0;
    const auto runOurs = [&] {
        QElapsedTimer timer;
        timer.start();
        const AppScanner appScanner(files, home);
        const InstalledAppsResult installed = appScanner.scan();
        const ResidueScanner residueScanner(files, home);
        const ResiduesResult residues = residueScanner.scan(installed.apps());
        const double seconds = timer.nsecsElapsed() / 1e9;
        ours = Outcome {};
        ours.apps = qint64(installed.apps().size());
        ours.residues = qint64(residues.items().size());
        for (const InstalledApp &a : installed.apps())
            ours.bytes += a.sizeBytes();
        for (const ResidueItem &r : residues.items())
            ours.bytes += r.sizeBytes();
        return seconds;
    };
    const auto runDu = [&] {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(QStringLiteral("du"),
            { QStringLiteral("-s"), QStringLiteral("-B1"), home + QStringLiteral("/Applications"),
                home + QStringLiteral("/Library") });
        process.waitForFinished(-1);
        const double seconds = timer.nsecsElapsed() / 1e9;
        duBytes = 0;
        for (const QByteArray &line : process.readAllStandardOutput().split('\n'))
            duBytes += line.split('\t').value(0).toLongLong();
        return seconds;
    };
    const bool oursOnly = qEnvironmentVariableIsSet("TAVIO_BENCH_OURS_ONLY"); // for profiling
    std::vector<std::function<double()>> contenders { runOurs };
    if (!oursOnly)
        contenders.push_back(runDu);
    const auto seconds = BenchSupport::interleaved(rounds, contenders);

    std::printf("median of %d warm rounds, interleaved\n", rounds);
    std::printf("  AppScanner + ResidueScanner  %8s s  (%lld applications, %lld leftovers, %lld bytes)\n",
        BenchSupport::number(BenchSupport::median(seconds[0])).constData(), static_cast<long long>(ours.apps),
        static_cast<long long>(ours.residues), static_cast<long long>(ours.bytes));
    if (!oursOnly) {
        std::printf("  du -s -B1 Applications Library %6s s  (%lld bytes, folders included)\n",
            BenchSupport::number(BenchSupport::median(seconds[1])).constData(),
            static_cast<long long>(duBytes));
        std::printf("  ratio ours / du              %8s  (median of per-round ratios; aim: at most 0.60)\n",
            BenchSupport::number(BenchSupport::medianRatio(seconds[0], seconds[1]), 2).constData());
    }
    return ours.apps > 0 ? 0 : 1;
}
