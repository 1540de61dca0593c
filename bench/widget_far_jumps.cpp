// Frame times of far jumps in a long list: a VirtualList of 20,000 application rows in a scroll area,
// as the applications screen shows them. Each frame moves the scroll bar thousands of rows away,
// delivers the events that follow (the rows' layout requests) and paints the viewport, as one frame of
// the window does. Prints the median, p95 and worst frame (aim: p95 at most 8 ms).
//
//   QT_QPA_PLATFORM=offscreen widget_far_jumps
//
// TAVIO_BENCH_JUMPS sets the number of jumps (default 300).

#include "Desktop/FileViewer.h"
#include "Screens/Applications/AppRow.h"
#include "Screens/Kit/VirtualList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace Pellistrander;

namespace {

class NoViewer final : public FileViewer {
public:
    void reveal(const QStringList &) override { }
};

constexpr int kRows = 20'000;
constexpr int kRowHeight = 56;

std::vector<CleanCore::InstalledApp> applications()
{
    std::vector<CleanCore::InstalledApp> apps;
    apps.reserve(kRows);
    const QDateTime base(QDate(2026, 12, 31), QTime(12, 0), Qt::UTC);
    const QStringList words { QStringLiteral("Редактор"), QStringLiteral("Player"),
        QStringLiteral("Studio Pro"), QStringLiteral("Синхронизация"), QStringLiteral("Mail") };
    for (int i = 0; i < kRows; ++i) {
        const QString name = words[i % words.size()] + QStringLiteral(" %1").arg(i);
        std::optional<QDateTime> used;
        if (i % 3)
            used = base.addDays(-(i % 900));
        apps.emplace_back(name, QStringLiteral("org.bench.app%1").arg(i),
            QStringLiteral("%1.%2").arg(i % 20).arg(i % 7),
            QStringLiteral("/Applications/") + name + QStringLiteral(".app"), qint64(i) * 7'340'033, used,
            used ? std::optional(CleanCore::LastUsedSource::spotlight) : std::nullopt, base, i % 97 == 0);
    }
    return apps;
}

double percentile(std::vector<double> values, double p)
{
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const std::vector<CleanCore::InstalledApp> apps = applications();
    const auto viewer = std::make_shared<NoViewer>();
    const QDateTime now(QDate(2026, 12, 31), QTime(14, 0), Qt::UTC);

    QScrollArea area;
    area.setWidgetResizable(true);
    area.resize(900, 720);
    auto *list = new VirtualList(
        [&](QWidget *parent) {
            return new AppRow(
                viewer, [now] { return now; }, parent);
        },
        [&](QWidget *row, int index) {
            const size_t i = size_t(index);
            static_cast<AppRow *>(row)->setInputs(apps[i], i % 5 == 0, i % 11 == 0, false, [] {});
        },
        [](int, int) { return kRowHeight; });
    list->setDividers(true, 64);
    area.setWidget(list);
    list->setCount(kRows);
    area.show();
    QApplication::processEvents();

    const int jumps = qEnvironmentVariableIsSet("TAVIO_BENCH_JUMPS")
        ? std::max(10, qEnvironmentVariableIntValue("TAVIO_BENCH_JUMPS"))
        : 300;
    QScrollBar *bar = area.verticalScrollBar();
    std::mt19937 random(7);
    const int rowsPerPixel = 1;
    std::vector<double> frames, binding, layout, painting; // per stage: scroll and bind, events, paint
    frames.reserve(size_t(jumps));
    int rowsMoved = 0;
    for (int k = 0; k < jumps + 10; ++k) {
        // At least 2,000 rows away from where the list stands.
        int target;
        do {
            target = int(random() % unsigned(bar->maximum() + 1));
        } while (std::abs(target - bar->value()) < 2000 * kRowHeight * rowsPerPixel);
        rowsMoved += std::abs(target - bar->value()) / kRowHeight;
        QElapsedTimer timer;
        timer.start();
        bar->setValue(target);
        const qint64 bound = timer.nsecsElapsed();
        QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        const qint64 laidOut = timer.nsecsElapsed();
        QApplication::processEvents();
        area.viewport()->repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        if (k >= 10) { // the first jumps make the pool's rows
            frames.push_back(ms);
            binding.push_back(bound / 1e6);
            layout.push_back((laidOut - bound) / 1e6);
            painting.push_back(ms - laidOut / 1e6);
        }
    }
    std::printf("%d far jumps in a list of %d rows (%d row widgets, on average %d rows per jump)\n", jumps,
        kRows, list->rowWidgetCount(), rowsMoved / (jumps + 10));
    std::printf("  frame median %s ms, p95 %s ms, worst %s ms (aim: p95 at most 8 ms)\n",
        qPrintable(QString::number(percentile(frames, 0.5), 'f', 2)),
        qPrintable(QString::number(percentile(frames, 0.95), 'f', 2)),
        qPrintable(QString::number(percentile(frames, 1.0), 'f', 2)));
    std::printf(
        "  stages (median / p95 ms): scroll and bind %s / %s, layout requests %s / %s, paint %s / %s\n",
        qPrintable(QString::number(percentile(binding, 0.5), 'f', 2)),
        qPrintable(QString::number(percentile(binding, 0.95), 'f', 2)),
        qPrintable(QString::number(percentile(layout, 0.5), 'f', 2)),
        qPrintable(QString::number(percentile(layout, 0.95), 'f', 2)),
        qPrintable(QString::number(percentile(painting, 0.5), 'f', 2)),
        qPrintable(QString::number(percentile(painting, 0.95), 'f', 2)));
    return 0;
}
