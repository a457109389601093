// Cube insertion speed, two comparisons in one run:
//  - inserting a cube over every cell of a ~40 MB file of 500 x 500 cells
//    (read, rewrite, temporary file, fsync, rename, read back) against a
//    durable copy of the same file with dd (target: at most 2 times slower);
//  - on 100 x 100 cells, the one-pass rewrite against the literal per-cell
//    passes, where every cell shifts the rest of the file and walks the grid
//    again (target: at least 500 times faster).
// The files go to a fresh folder under $VELKAR_BENCH_DIR, else /tmp.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <stdexcept>

#include "cli/SampleFile.h"
#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "tests/insert/LiteralInsertion.h"

namespace {

using namespace velkar;

const sample::SampleShape kLarge{500, 500, 420000, 1};
const sample::SampleShape kSmall{100, 100, 16800, 1};

// A cube whose footprint is every cell of the sample's grid (clip area
// -10 W ... 10 W by -10 H ... 10 H).
CubeInput OverEveryCell(const sample::SampleShape& shape) {
    CubeInput in;
    in.l = 20.0 * shape.cellsX - 1;
    in.b = 20.0 * shape.cellsZ - 1;
    in.h = 4;
    in.name = "bench";
    in.material = 5;
    return in;
}

std::string BenchFolder() {
    static const std::string folder = [] {
        const char* base = std::getenv("VELKAR_BENCH_DIR");
        std::string pattern = std::string(base ? base : "/tmp") + "/velkar-bench-XXXXXX";
        if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make " + pattern);
        return pattern;
    }();
    return folder;
}

// Writes `bytes` to `path` and syncs it, so that no write-back of the setup
// falls into the timed part.
void WriteDurably(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) || ::fsync(fd) != 0)
        throw std::runtime_error("cannot write " + path);
    ::close(fd);
}

const std::vector<std::uint8_t>& LargeSample() {
    static const auto bytes = sample::MakeSampleFile(kLarge);
    return bytes;
}

void BM_InsertCubeOverEveryCell(benchmark::State& state) {
    const std::string path = BenchFolder() + "/tree.klz";
    const CubeInput cube = OverEveryCell(kLarge);
    std::int32_t cells = 0;
    for (auto _ : state) {
        state.PauseTiming();
        WriteDurably(path, LargeSample());
        const CollisionFile loaded = LoadCollisionFile(path);
        state.ResumeTiming();
        cells = InsertCube(loaded, cube).footprintCells;
    }
    if (cells != kLarge.cellsX * kLarge.cellsZ) state.SkipWithError("the cube does not cover every cell");
    state.counters["MB"] = static_cast<double>(LargeSample().size()) / 1e6;
    state.counters["cells"] = cells;
}

void BM_DurableCopyWithDd(benchmark::State& state) {
    const std::string from = BenchFolder() + "/source.klz";
    const std::string to = BenchFolder() + "/copy.klz";
    WriteDurably(from, LargeSample());
    const std::string command = "dd if=" + from + " of=" + to + " bs=4M conv=fsync status=none";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove(to);
        state.ResumeTiming();
        if (std::system(command.c_str()) != 0) state.SkipWithError("dd failed");
    }
    state.counters["MB"] = static_cast<double>(LargeSample().size()) / 1e6;
}

struct SmallSample {
    std::vector<std::uint8_t> bytes = sample::MakeSampleFile(kSmall);
    CollisionFile loaded = ParseCollisionFile(bytes);
    CubeInput cube = OverEveryCell(kSmall);
};
const SmallSample& Small() {
    static const SmallSample s;
    return s;
}

void BM_SinglePassOverEveryCell(benchmark::State& state) {
    const SmallSample& s = Small();
    for (auto _ : state) benchmark::DoNotOptimize(BuildFileWithCube(s.loaded, s.bytes, s.cube));
    state.counters["MB"] = static_cast<double>(s.bytes.size()) / 1e6;
}

void BM_LiteralPassesOverEveryCell(benchmark::State& state) {
    const SmallSample& s = Small();
    std::vector<std::uint8_t> result;
    for (auto _ : state) result = test::InsertCubeLiterally(s.loaded, s.bytes, s.cube);
    if (result != BuildFileWithCube(s.loaded, s.bytes, s.cube))
        state.SkipWithError("the literal passes and the single pass disagree");
}

BENCHMARK(BM_InsertCubeOverEveryCell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_DurableCopyWithDd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
BENCHMARK(BM_SinglePassOverEveryCell)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LiteralPassesOverEveryCell)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Keeps each case's real time per iteration so that the ratios can be told at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (!run.error_occurred && run.run_type == Run::RT_Iteration)
                seconds[run.run_name.function_name] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
    void PrintRatio(const char* what, const std::string& slow, const std::string& fast, const char* target) const {
        if (seconds.count(slow) && seconds.count(fast))
            std::printf("%s: %.2f (target %s)\n", what, seconds.at(slow) / seconds.at(fast), target);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    reporter.PrintRatio("insert over every cell / durable copy", "BM_InsertCubeOverEveryCell", "BM_DurableCopyWithDd",
                        "<= 2");
    reporter.PrintRatio("literal passes / single pass", "BM_LiteralPassesOverEveryCell", "BM_SinglePassOverEveryCell",
                        ">= 500");
    std::filesystem::remove_all(BenchFolder());
    return 0;
}
