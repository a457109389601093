// Writes the seed corpus of the fuzz targets: small sample files and
// hand-made ones for the load target, and the same files behind a few
// parameter blocks for the edit target.
//   fuzz_seed_corpus FOLDER   (writes FOLDER/load/* and FOLDER/edit/*)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/EditParameters.h"
#include "sample/SampleFile.h"
#include "tests/support/FileBuilder.h"

namespace {

using namespace velkar;
using Bytes = std::vector<std::uint8_t>;
using layout::CollisionKind;

std::vector<std::pair<std::string, Bytes>> SeedFiles() {
    std::vector<std::pair<std::string, Bytes>> files;
    for (const sample::SampleShape& shape :
         {sample::SampleShape{1, 1, 1, 1}, sample::SampleShape{2, 2, 6, 1}, sample::SampleShape{4, 3, 20, 2},
          sample::SampleShape{8, 8, 40, 3}, sample::SampleShape{16, 16, 200, 1}})
        files.emplace_back("sample-" + std::to_string(shape.cellsX) + "x" + std::to_string(shape.cellsZ) + "-" +
                               std::to_string(shape.objects),
                           sample::MakeSampleFile(shape));

    files.emplace_back("worked-example", test::BuildFile(test::WorkedExample()));

    test::FileSpec everyKind = test::WorkedExample();
    everyKind.names = {"first", "a name well over thirty bytes long", "x"};
    everyKind.counts = {2, 1, 3, 1, 1, 2};
    everyKind.cells = {
        {0x81000000u, 0x00000020u}, {}, {0x84000014u, 0x81000040u}, {0x80000000u, 0x82000000u, 0x83000000u}};
    files.emplace_back("every-kind", test::BuildFile(everyKind));

    test::FileSpec empty;
    empty.cellsX = empty.cellsZ = 0;
    files.emplace_back("no-objects-no-cells", test::BuildFile(empty));

    // References the check complains about: an unknown code, a record past its section, a misaligned one.
    test::FileSpec odd = test::WorkedExample();
    odd.cellsX = 3;
    odd.cells = {{0x7F000000u, 0x81000020u, 0x81000010u}, {0x81000000u, 0x81000000u}};
    odd.trailing = {1, 2, 3};
    files.emplace_back("odd-references-trailing-bytes", test::BuildFile(odd));

    // A cell on the verge of growing its record by 8 bytes.
    test::FileSpec full = test::WorkedExample();
    full.cells = {{0x81000000u, 0x81000000u, 0x81000000u, 0x81000000u}, {0x81000000u}, {}, {0x81000000u, 0x81000000u}};
    files.emplace_back("cells-of-every-growth", test::BuildFile(full));
    return files;
}

// Parameter blocks that reach the common paths: a delete in a cell with
// records, cubes over one and several cells, over the grid's edge, and
// raw values the fuzzer can bend.
std::vector<std::pair<std::string, fuzz::EditParameters>> SeedParameters() {
    fuzz::EditParameters one;
    one.kind = static_cast<std::uint8_t>(layout::Index(CollisionKind::Cube));
    one.cubeQuarters = {2, 2};
    one.material = 3;
    one.nameLength = 2;
    one.searchFraction = one.cubeFraction = {128, 128};

    fuzz::EditParameters wide = one;
    wide.searchCell = 5;
    wide.kind = static_cast<std::uint8_t>(layout::Index(CollisionKind::RotationalCube));
    wide.cubeCell = 5;
    wide.cubeQuarters = {9, 7};
    wide.material = 45;
    wide.nameLength = 31;
    wide.nameFirst = '0';

    fuzz::EditParameters raw = one;
    raw.flags = fuzz::EditParameters::kRawPoint | fuzz::EditParameters::kRawCube;
    raw.kind = static_cast<std::uint8_t>(layout::Index(CollisionKind::Mesh4ds));
    raw.rawPoint = {5, 5};
    raw.rawCube = {10, 1, 10, 25, 2, -4};
    return {{"one-cell", one}, {"several-cells", wide}, {"raw-values", raw}};
}

void Write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seed_corpus FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder / "load");
    std::filesystem::create_directories(folder / "edit");
    const auto parameters = SeedParameters();
    std::size_t p = 0;
    for (const auto& [name, bytes] : SeedFiles()) {
        Write(folder / "load" / (name + ".klz"), bytes);
        // Each file with two of the parameter blocks, taken in turn.
        for (int twice = 0; twice < 2; ++twice, ++p) {
            const auto& [what, e] = parameters[p % parameters.size()];
            Bytes input;
            const auto block = fuzz::WriteEditParameters(e);
            input.insert(input.end(), block.begin(), block.end());
            input.insert(input.end(), bytes.begin(), bytes.end());
            Write(folder / "edit" / (name + "." + what), input);
        }
    }
    return 0;
}
