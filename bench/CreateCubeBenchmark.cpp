// "CREATE CUBE" in the window, as the user runs it: a cube over the whole
// grid of a 500 x 500-cell sample of 200,000 objects (about 21 MB), with the
// progress bar, from the button press until the window shows the new file.
// Its floor is `dd bs=4M conv=fsync` of the same file into a fresh file,
// timed in pairs with it; the median of the per-pair ratios is the figure
// to hold against the goal. Run with QT_QPA_PLATFORM=offscreen (set when
// missing).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "bench/WindowBenchSupport.h"
#include "ui/MainWindow.h"

namespace {

using namespace velkar;
using Clock = std::chrono::steady_clock;

const sample::SampleShape kLevel{500, 500, 200'000, 1};
const std::string kWork = "/tmp/velkar-bench-create-cube.klz";
const std::string kDdTarget = "/tmp/velkar-bench-create-cube-dd.klz";

void SyncToDisk(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || fsync(fd) != 0) std::abort();
    close(fd);
}

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

double TimeDd() {
    std::filesystem::remove(kDdTarget);
    const std::string command = "dd if=" + kWork + " of=" + kDdTarget + " bs=4M conv=fsync status=none";
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) std::abort();
    return Seconds(start);
}

void SetBox(ui::MainWindow& window, const char* name, const QString& text) {
    window.findChild<QLineEdit*>(QString::fromLatin1(name))->setText(text);
}

void BM_CreateCubeOverTheWholeGrid(benchmark::State& state) {
    bench::AnswerWithPath dialogs(QString::fromStdString(kWork));
    ui::MainWindow window(&dialogs);
    window.show();
    auto* create = window.findChild<QPushButton*>(QStringLiteral("Command34"));
    std::vector<double> ratios, dd, clicks;
    for (auto _ : state) {
        std::filesystem::copy_file(bench::SamplePath(kLevel), kWork, std::filesystem::copy_options::overwrite_existing);
        // A user's file is on disk, not a copy still being written back that
        // would compete with the command's own sync (bench/compare syncs too).
        SyncToDisk(kWork);
        window.openFileFromDialog();
        window.showCubePanel();
        // The clip area runs from -5000 to 5000: a box from -4999.5 to 4999.5 covers every cell.
        SetBox(window, "kub_l", QStringLiteral("9999"));
        SetBox(window, "kub_b", QStringLiteral("9999"));
        SetBox(window, "kub_h", QStringLiteral("3"));
        SetBox(window, "imyat", QStringLiteral("everywhere"));
        window.findChild<QComboBox*>(QStringLiteral("svoystvo"))->setCurrentIndex(3);
        // The floor first on odd pairs and second on even ones, so that neither always meets a warm cache.
        const bool ddFirst = ratios.size() % 2 == 0;
        const double before = ddFirst ? TimeDd() : 0;
        const auto start = Clock::now();
        create->click();
        // Until the window shows it: the list at its new last name, the bar full.
        window.repaint();
        const double seconds = Seconds(start);
        const double floor = ddFirst ? before : TimeDd();
        state.SetIterationTime(seconds);
        ratios.push_back(seconds / floor);
        dd.push_back(floor);
        clicks.push_back(seconds);
    }
    state.counters["click_ms"] = bench::Median(clicks) * 1000;
    state.counters["dd_ms"] = bench::Median(dd) * 1000;
    state.counters["ratio_median"] = bench::Median(ratios);
    state.counters["ratio_min"] = *std::min_element(ratios.begin(), ratios.end());
    state.SetLabel("goal: ratio <= 1.5 x dd bs=4M conv=fsync");
    std::filesystem::remove(kWork);
    std::filesystem::remove(kDdTarget);
}
BENCHMARK(BM_CreateCubeOverTheWholeGrid)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

} // namespace

int main(int argc, char** argv) { return velkar::bench::RunWindowBenchmarks(argc, argv); }
