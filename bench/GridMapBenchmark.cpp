// The "Grid map" command on a 1000 x 1000-cell sample of 1,000,000
// objects (about 350,000 cubes): from the menu until the map is drawn, the
// Cube section read from the file on disk (goal: under 100 ms), and its
// redraws after a pan or a zoom. Then the map alone on a made-up file of
// the same grid, drawn offscreen into an 800 x 600 picture: the first view
// and a repaint after a pan or a zoom, with few and with many cubes.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <random>

#include "bench/WindowBenchSupport.h"
#include "model/CollisionFile.h"
#include "model/CubeRecords.h"
#include "ui/MainWindow.h"
#include "ui/gridmap/GridMapView.h"
#include "ui/gridmap/GridMapWindow.h"

namespace velkar::ui {
namespace {

const sample::SampleShape kLevel{1000, 1000, 1'000'000, 1};

// "Find" > "Grid map" in a window that has the level open, until the map is
// drawn; closing the map between runs frees it, so each run is a first show.
void BM_GridMapCommandFirstShow(benchmark::State& state) {
    bench::AnswerWithPath dialogs(QString::fromStdString(bench::SamplePath(kLevel)));
    MainWindow window(&dialogs);
    window.show();
    window.openFileFromDialog();
    auto* command = window.findChild<QAction*>(QStringLiteral("gridmap"));
    std::size_t cubes = 0;
    for (auto _ : state) {
        command->trigger();
        // The map is new: its first paint comes once the platform exposes it.
        bench::PaintCounter counter(window.gridMap()->view());
        counter.waitForPaintAfter(0);
        state.PauseTiming();
        cubes = window.gridMap()->view()->cubeCount();
        window.gridMap()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
    state.counters["cubes"] = static_cast<double>(cubes);
    state.SetLabel("goal: < 100 ms");
}
BENCHMARK(BM_GridMapCommandFirstShow)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same map redrawn after a pan or a zoom about its fitted view.
template <bool Pan>
void LevelRedraw(benchmark::State& state) {
    bench::AnswerWithPath dialogs(QString::fromStdString(bench::SamplePath(kLevel)));
    MainWindow window(&dialogs);
    window.show();
    window.openFileFromDialog();
    window.findChild<QAction*>(QStringLiteral("gridmap"))->trigger();
    GridMapView* view = window.gridMap()->view();
    bench::PaintCounter counter(view);
    counter.waitForPaintAfter(0);
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (Pan) view->panBy(step % 2 ? QPointF(40, 25) : QPointF(-40, -25));
        else view->zoomAbout(QPointF(300, 250), step % 2 ? 1.25 : 0.8);
        const int before = counter.paints;
        view->repaint();
        if (counter.paints == before) counter.waitForPaintAfter(before);
    }
    state.counters["paints"] = counter.paints;
    state.SetLabel("goal: < 100 ms");
}
void BM_GridMapLevelPan(benchmark::State& state) { LevelRedraw<true>(state); }
void BM_GridMapLevelZoom(benchmark::State& state) { LevelRedraw<false>(state); }
BENCHMARK(BM_GridMapLevelPan)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GridMapLevelZoom)->Unit(benchmark::kMillisecond)->UseRealTime();

constexpr std::int32_t kSide = 1000;
constexpr float kStep = 4;

// Busy towns on quiet land: counts mostly 0 ... 5, some cells in the hundreds.
const CollisionFile& LargeFile() {
    static const CollisionFile file = [] {
        CollisionFile f;
        f.FilePath = "/bench/tree.klz";
        f.ClipAreaMinX = -2000;
        f.ClipAreaMinZ = -2000;
        f.ClipAreaMaxX = 2000;
        f.ClipAreaMaxZ = 2000;
        f.CellStepX = f.CellStepZ = kStep;
        f.CellCountX = f.CellCountZ = kSide;
        f.CellReferenceCounts.assign(static_cast<std::size_t>(kSide) * kSide + 1, 0);
        std::mt19937 random(11);
        for (std::size_t k = 1; k < f.CellReferenceCounts.size(); ++k)
            f.CellReferenceCounts[k] = static_cast<std::int32_t>(random() % 6);
        for (int town = 0; town < 40; ++town) {
            const int ci = static_cast<int>(random() % kSide), cj = static_cast<int>(random() % kSide);
            for (int j = std::max(0, cj - 15); j < std::min(kSide, cj + 15); ++j)
                for (int i = std::max(0, ci - 15); i < std::min(kSide, ci + 15); ++i)
                    f.CellReferenceCounts[static_cast<std::size_t>(j) * kSide + i + 1] +=
                        static_cast<std::int32_t>(random() % 400);
        }
        return f;
    }();
    return file;
}

std::vector<CubeBoxXZ> Cubes(int n) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> at(-2000, 1980), size(0.5f, 20);
    std::vector<CubeBoxXZ> cubes;
    for (int c = 0; c < n; ++c) {
        const float x = at(random), z = at(random);
        cubes.push_back({x, z, x + size(random), z + size(random)});
    }
    return cubes;
}

void Paint(GridMapView& view, QImage& target) {
    QPainter painter(&target);
    view.render(&painter);
}

void FirstView(benchmark::State& state) {
    const CollisionFile& file = LargeFile();
    const auto cubes = Cubes(static_cast<int>(state.range(0)));
    QImage target(800, 600, QImage::Format_RGB32);
    for (auto _ : state) {
        state.PauseTiming();
        auto view = std::make_unique<GridMapView>();
        view->resize(800, 600);
        state.ResumeTiming();
        view->setFile(file, cubes);
        Paint(*view, target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

// The second argument magnifies the fitted view first; the iterations pan
// back and forth by 40 x 25 pixels, or zoom in and out by 1.25.
template <bool Pan>
void Repaint(benchmark::State& state) {
    GridMapView view;
    view.resize(800, 600);
    view.setFile(LargeFile(), Cubes(static_cast<int>(state.range(0))));
    view.zoomAbout(QPointF(400, 300), static_cast<double>(state.range(1)));
    QImage target(800, 600, QImage::Format_RGB32);
    Paint(view, target);
    int step = 0;
    for (auto _ : state) {
        ++step;
        if (Pan) view.panBy(step % 2 ? QPointF(40, 25) : QPointF(-40, -25));
        else view.zoomAbout(QPointF(300, 250), step % 2 ? 1.25 : 0.8);
        Paint(view, target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

void PanRepaint(benchmark::State& state) { Repaint<true>(state); }
void ZoomRepaint(benchmark::State& state) { Repaint<false>(state); }

BENCHMARK(FirstView)->Arg(1000)->Arg(351000)->Unit(benchmark::kMillisecond);
BENCHMARK(PanRepaint)->ArgsProduct({{1000, 351000}, {1, 8, 200}})->Unit(benchmark::kMillisecond);
BENCHMARK(ZoomRepaint)->ArgsProduct({{1000, 351000}, {1, 8, 200}})->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velkar::ui

int main(int argc, char** argv) { return velkar::bench::RunWindowBenchmarks(argc, argv); }
