// Loading a level-sized collision file: 500 x 500 cells and 200,000 objects,
// made by the sample generator and written to /tmp once per run.
#include <benchmark/benchmark.h>

#include <fstream>

#include "cli/FileCheck.h"
#include "cli/FileLoading.h"
#include "cli/SampleFile.h"
#include "model/CollisionFileLoader.h"
#include "model/FileContents.h"

namespace {

using namespace velkar;

const sample::SampleShape kLevel{500, 500, 200'000, 1};

const std::vector<std::uint8_t>& LevelBytes() {
    static const std::vector<std::uint8_t> bytes = sample::MakeSampleFile(kLevel);
    return bytes;
}

const std::string& LevelPath() {
    static const std::string path = [] {
        const std::string p = "/tmp/velkar-load-bench.klz";
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(LevelBytes().data()),
                  static_cast<std::streamsize>(LevelBytes().size()));
        return p;
    }();
    return path;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(LevelBytes().size()));
    state.counters["file_MB"] = static_cast<double>(LevelBytes().size()) / 1e6;
}

// The whole open command's work: one read of the file, then parsing it.
void BM_LoadCollisionFile(benchmark::State& state) {
    const std::string& path = LevelPath();
    for (auto _ : state) benchmark::DoNotOptimize(LoadCollisionFile(path));
    SetBytes(state);
}
BENCHMARK(BM_LoadCollisionFile)->Unit(benchmark::kMillisecond);

// klztool's load: the same parse on a read-only mapping of the file.
void BM_LoadFileMapped(benchmark::State& state) {
    const std::string& path = LevelPath();
    for (auto _ : state) benchmark::DoNotOptimize(cli::LoadFile(path));
    SetBytes(state);
}
BENCHMARK(BM_LoadFileMapped)->Unit(benchmark::kMillisecond);

// The read alone, the floor under the load.
void BM_ReadWholeFile(benchmark::State& state) {
    const std::string& path = LevelPath();
    for (auto _ : state) benchmark::DoNotOptimize(ReadWholeFile(path));
    SetBytes(state);
}
BENCHMARK(BM_ReadWholeFile)->Unit(benchmark::kMillisecond);

// Parsing bytes already in memory: header, names and the walk over the grid.
void BM_ParseCollisionFile(benchmark::State& state) {
    const auto& bytes = LevelBytes();
    for (auto _ : state) benchmark::DoNotOptimize(ParseCollisionFile(bytes));
    SetBytes(state);
}
BENCHMARK(BM_ParseCollisionFile)->Unit(benchmark::kMillisecond);

// klztool check on the same level.
void BM_CheckCollisionFile(benchmark::State& state) {
    const auto& bytes = LevelBytes();
    for (auto _ : state) benchmark::DoNotOptimize(cli::CheckCollisionFile(bytes));
    SetBytes(state);
}
BENCHMARK(BM_CheckCollisionFile)->Unit(benchmark::kMillisecond);

// Making the level in memory, as klztool sample does before its one write.
void BM_MakeSampleFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(sample::MakeSampleFile(kLevel));
    SetBytes(state);
}
BENCHMARK(BM_MakeSampleFile)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
