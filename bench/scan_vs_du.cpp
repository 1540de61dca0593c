// The application scan and the leftover scan against `du -s` on the same fake home in one run.
// The tree holds 200,000 files laid out as application bundles in ~/Applications and as application
// data in the ~/Library category folders. Both sides run warm (one round first that is not counted),
// the best of several rounds counts, and the ratio ours / du is printed (aim: at most 1.3).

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
constexpr int kRounds = 3;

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
    double seconds = 1e9;
    qint64 apps = 0;
    qint64 residues = 0;
    qint64 bytes = 0;
};

Outcome best(const std::function<Outcome()> &run)
{
    return BenchSupport::bestOf(kRounds, run);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Decimal points in the figures whatever locale Qt took over from the environment.
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir dir;
    if (!dir.isValid())
        return 2;
    const QString home = dir.path() + QStringLiteral("/home");
    // The scanners look up ~/Applications, the register and the "~" of warnings through HOME.
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/.local/share")));

    QElapsedTimer building;
    building.start();
    buildHome(home);
    std::printf("fake home: %d files (%d bundles), built in %.1f s\n", g_files, kApplications,
        building.elapsed() / 1000.0);

    const std::shared_ptr<FileManager> files = FileManager::defaultManager();
    const Outcome ours = best([&] {
        QElapsedTimer timer;
        timer.start();
        const AppScanner appScanner(files, home);
        const InstalledAppsResult installed = appScanner.scan();
        const ResidueScanner residueScanner(files, home);
        const ResiduesResult residues = residueScanner.scan(installed.apps());
        Outcome o;
        o.seconds = timer.nsecsElapsed() / 1e9;
        o.apps = qint64(installed.apps().size());
        o.residues = qint64(residues.items().size());
        for (const InstalledApp &a : installed.apps())
            o.bytes += a.sizeBytes();
        for (const ResidueItem &r : residues.items())
            o.bytes += r.sizeBytes();
        return o;
    });

    const Outcome du = best([&] {
        QElapsedTimer timer;
        timer.start();
        QProcess process;
        process.start(QStringLiteral("du"), { QStringLiteral("-s"), QStringLiteral("-B1"), home });
        process.waitForFinished(-1);
        Outcome o;
        o.seconds = timer.nsecsElapsed() / 1e9;
        o.bytes = process.readAllStandardOutput().split('\t').value(0).toLongLong();
        return o;
    });

    std::printf("best of %d warm rounds\n", kRounds);
    std::printf("  AppScanner + ResidueScanner  %8.3f s  (%lld applications, %lld leftovers, %lld bytes)\n",
        ours.seconds, static_cast<long long>(ours.apps), static_cast<long long>(ours.residues),
        static_cast<long long>(ours.bytes));
    std::printf("  du -s                        %8.3f s  (%lld bytes, folders included)\n", du.seconds,
        static_cast<long long>(du.bytes));
    std::printf("  ratio ours / du              %8.2f  (aim: at most 1.30)\n", ours.seconds / du.seconds);
    return ours.apps == kApplications ? 0 : 1;
}
