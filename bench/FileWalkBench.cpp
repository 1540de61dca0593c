// Walk speed of the file manager's enumerator against the usual alternatives, on the same tree in one
// run: fts(FTS_PHYSICAL) and Qt's QDirIterator with an lstat per entry (QFileInfo). Prints entries per
// second of each and their ratios: medians of interleaved rounds, after one warm-up turn.

#include "BenchSupport.h"

#include "Platform/FileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <fts.h>
#include <functional>
#include <sys/stat.h>

using namespace CleanCore;

namespace {

// Makes folders * filesPerFolder files of one byte each, so the expected byte total equals the
// number of files.
void buildTree(const QString &root, int folders, int filesPerFolder)
{
    for (int f = 0; f < folders; ++f) {
        // Spreads the folders over ten groups to give the tree a second level: folder 37 lands in
        // group7/folder37. With 400 folders of 100 files a walk should count 10 + 400 + 40000 =
        // 40410 entries, the root not included.
        const QString folder = root + QStringLiteral("/group%1/folder%2").arg(f % 10).arg(f);
        QDir().mkpath(folder);
        for (int i = 0; i < filesPerFolder; ++i) {
            QFile file(folder + QStringLiteral("/file-%1.dat").arg(i));
            file.open(QIODevice::WriteOnly);
            file.write("x");
        }
    }
}

struct Outcome {
    double seconds;
    qint64 entries;
    qint64 bytes; // summed so the work cannot be optimised away and all three agree
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString root = dir.path() + QStringLiteral("/tree");
    const int folders = 400, filesPerFolder = 100;
    buildTree(root, folders, filesPerFolder);
    const int rounds = 9;

    const auto manager = FileManager::defaultManager();
    Outcome ours {}, fts {}, qt {};
    // The timer starts before the enumerator is made, so its setup counts as part of the walk, as
    // fts_open and the QDirIterator constructor do below.
    const auto walkOurs = [&] {
        QElapsedTimer timer;
        timer.start();
        Outcome o { 0, 0, 0 };
        auto enumerator = manager->enumerator(root, {}, {});
        while (const FileEntry *entry = enumerator->nextEntry()) {
            ++o.entries;
            // The values are optional and are checked before use; an entry without them still
            // counts as an entry but adds no bytes.
            if (entry->values && entry->values->isRegularFile)
                o.bytes += entry->values->fileSize;
        }
        o.seconds = timer.nsecsElapsed() / 1e9;
        return o;
    };

    const QByteArray rootBytes = QFile::encodeName(root);
    const auto walkFts = [&] {
        QElapsedTimer timer;
        timer.start();
        Outcome o { 0, 0, 0 };
        // fts_open wants a null-terminated array of non-const strings, hence the cast. rootBytes
        // is made outside the lambda and outlives each walk.
        char *paths[] = { const_cast<char *>(rootBytes.constData()), nullptr };
        // FTS_NOCHDIR keeps fts from changing the working directory of the process, which the
        // other contenders share.
        FTS *tree = fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR, nullptr);
        while (FTSENT *entry = fts_read(tree)) {
            // fts reports the root itself at level 0 and each folder a second time on the way out
            // (FTS_DP). Both are skipped, or the count would not match the other two walks.
            if (entry->fts_level == 0 || entry->fts_info == FTS_DP)
                continue;
            // The path text the engine needs, as our enumerator makes it.
            const QString path
                = QFile::decodeName(QByteArray::fromRawData(entry->fts_path, int(entry->fts_pathlen)));
            ++o.entries;
            // Testing the path also gives the decoded text a use.
            if (entry->fts_info == FTS_F && !path.isEmpty())
                o.bytes += entry->fts_statp->st_size;
        }
        fts_close(tree);
        o.seconds = timer.nsecsElapsed() / 1e9;
        return o;
    };

    const auto walkQt = [&] {
        QElapsedTimer timer;
        timer.start();
        Outcome o { 0, 0, 0 };
        // Hidden and System add dot files and broken links, which AllEntries alone leaves out.
        // Without FollowSymlinks the iterator does not descend into linked folders, as with
        // FTS_PHYSICAL.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            const QFileInfo info = it.fileInfo();
            ++o.entries;
            // isFile() follows a link to its target, so links are excluded explicitly; fts
            // likewise gives them a type other than FTS_F.
            if (info.isFile() && !info.isSymLink())
                o.bytes += info.size();
        }
        o.seconds = timer.nsecsElapsed() / 1e9;
        return o;
    };

    // Each lambda keeps its latest outcome for the entry and byte counts and returns only the
    // time. The results come back in this order, whatever order a round ran in.
    const auto seconds = BenchSupport::interleaved(rounds,
        { [&] { return (ours = walkOurs()).seconds; }, [&] { return (fts = walkFts()).seconds; },
            [&] { return (qt = walkQt()).seconds; } });
    // Replaces the last round's time with the median, the fifth of nine sorted values.
    ours.seconds = BenchSupport::median(seconds[0]);
    fts.seconds = BenchSupport::median(seconds[1]);
    qt.seconds = BenchSupport::median(seconds[2]);
    std::printf("tree: %d folders x %d files (%lld entries), median of %d interleaved rounds\n", folders,
        filesPerFolder, static_cast<long long>(ours.entries), rounds);
    // The factor is the other walk's time over ours: 0.050 s against 0.020 s prints 2.50x, and our
    // own line prints 1.00x.
    const auto line = [&](const char *name, const Outcome &o) {
        std::printf("  %-28s %10.0f entries/s  (%lld entries, %lld bytes)  ours is %.2fx faster\n", name,
            o.entries / o.seconds, static_cast<long long>(o.entries), static_cast<long long>(o.bytes),
            o.seconds / ours.seconds);
    };
    line("FileManager enumerator", ours);
    line("fts(FTS_PHYSICAL)", fts);
    line("QDirIterator + QFileInfo", qt);
    // Speeds compare only when the walks saw the same entries, so differing counts make the exit
    // status 1.
    return ours.entries == fts.entries && ours.entries == qt.entries ? 0 : 1;
}
