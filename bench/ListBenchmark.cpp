// Opening a file of 1,000,000 objects on 1000 x 1000 cells in the window
// and showing its list, the whole "Open tree.klz" command (goal: under
// 250 ms); the same for a level of 1,400,000 objects on a grid of 9280 x
// 9280 cells, 1.5 GB (goal: under 2 s and under 1 GB of private memory);
// and the list alone over names already in memory. Run with
// QT_QPA_PLATFORM=offscreen (set when missing).
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QListView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "bench/WindowBenchSupport.h"
#include "model/CollisionFileLoader.h"
#include "ui/MainWindow.h"
#include "ui/ObjectListModel.h"
#include "ui/UserDialogs.h"

namespace {

using namespace velkar;

const sample::SampleShape kMillionObjects{1000, 1000, 1'000'000, 1};

const std::string& MillionObjectPath() { return bench::SamplePath(kMillionObjects); }

// "Open tree.klz" on the file, up to the list drawn with its last name selected.
void BM_OpenMillionObjectFile(benchmark::State& state) {
    bench::AnswerWithPath dialogs(QString::fromStdString(MillionObjectPath()));
    ui::MainWindow window(&dialogs);
    window.show();
    auto* list = window.findChild<QListView*>(QStringLiteral("List1"));
    bench::PaintCounter counter(list->viewport());
    counter.waitForPaintAfter(0); // the window exposed, as a user has it before opening
    for (auto _ : state) {
        window.openFileFromDialog();
        const int before = counter.paints;
        list->viewport()->repaint();
        if (counter.paints == before) counter.waitForPaintAfter(before);
    }
    state.counters["objects"] = list->model()->rowCount();
    state.SetLabel("goal: < 250 ms");
}
BENCHMARK(BM_OpenMillionObjectFile)->Unit(benchmark::kMillisecond)->UseRealTime();

// The private (anonymous) memory of this process in MB, from /proc/self/status.
double PrivateMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("RssAnon:", 0) == 0) return std::stod(line.substr(8)) / 1024.0;
    return 0;
}

// "Open tree.klz" on a level whose grid holds 86 M cells, up to the list drawn,
// with the peak of private memory while it opens.
void BM_OpenLargeGridFile(benchmark::State& state) {
    const std::string& path = bench::SamplePath({9280, 9280, 1'400'000, 1});
    bench::AnswerWithPath dialogs(QString::fromStdString(path));
    ui::MainWindow window(&dialogs);
    window.show();
    auto* list = window.findChild<QListView*>(QStringLiteral("List1"));
    bench::PaintCounter counter(list->viewport());
    counter.waitForPaintAfter(0);
    std::atomic<bool> opening = true;
    std::atomic<double> peak = 0;
    std::thread meter([&] {
        while (opening) {
            peak = std::max(peak.load(), PrivateMegabytes());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (auto _ : state) {
        window.openFileFromDialog();
        const int before = counter.paints;
        list->viewport()->repaint();
        if (counter.paints == before) counter.waitForPaintAfter(before);
    }
    opening = false;
    meter.join();
    state.counters["objects"] = list->model()->rowCount();
    state.counters["private_MB"] = std::max(peak.load(), PrivateMegabytes());
    state.SetLabel("goal: < 2 s, < 1024 MB private");
}
BENCHMARK(BM_OpenLargeGridFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The list alone: a new set of a million names into the view, drawn at its end.
void BM_ShowMillionNames(benchmark::State& state) {
    const CollisionFile file = LoadCollisionFile(MillionObjectPath());
    ui::ObjectListModel model;
    QListView view;
    view.setUniformItemSizes(true);
    view.resize(185, 366);
    view.setModel(&model);
    view.show();
    for (auto _ : state) {
        model.setNames(nullptr);
        model.setNames(&file.ObjectNames);
        const QModelIndex last = model.index(model.rowCount() - 1);
        view.setCurrentIndex(last);
        view.scrollTo(last);
        view.repaint();
    }
}
BENCHMARK(BM_ShowMillionNames)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) { return velkar::bench::RunWindowBenchmarks(argc, argv); }
