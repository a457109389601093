#include "tests/insert/LiteralInsertion.h"

#include <algorithm>

#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "tests/support/CellReferenceInsertion.h"
#include "tests/support/FileBuilder.h"

namespace velkar::test {

using namespace layout;

namespace {

std::vector<std::uint8_t> Word(std::int32_t v) {
    std::vector<std::uint8_t> w(4);
    PutI32(w.data(), v);
    return w;
}

void Insert(std::vector<std::uint8_t>& bytes, std::int32_t at, const std::vector<std::uint8_t>& what) {
    bytes.insert(bytes.begin() + at, what.begin(), what.end());
}

// The first of `count` columns (or rows) whose upper bound lies above v, by a
// plain scan; `count` + 1 when none does.
std::int32_t FirstAboveByScan(float origin, float step, std::int32_t count, float v) {
    for (std::int32_t i = 1; i <= count; ++i)
        if (v < static_cast<float>(double{origin} + double{step} * i)) return i;
    return count + 1;
}

// The cells a box covers, its far corners pulled into the grid: every cell
// from the near corner's column and row to the far corner's (or the last).
std::vector<std::int32_t> ClippedCells(const CollisionFile& f, const float box[6]) {
    const std::int32_t W = f.CellCountX, H = f.CellCountZ;
    const std::int32_t i1 = FirstAboveByScan(f.ClipAreaMinX, f.CellStepX, W, box[0]);
    const std::int32_t j1 = FirstAboveByScan(f.ClipAreaMinZ, f.CellStepZ, H, box[2]);
    const std::int32_t i2 = std::min(FirstAboveByScan(f.ClipAreaMinX, f.CellStepX, W, box[3]), W);
    const std::int32_t j2 = std::min(FirstAboveByScan(f.ClipAreaMinZ, f.CellStepZ, H, box[5]), H);
    std::vector<std::int32_t> cells;
    if (i1 > W || j1 > H) return cells;
    for (std::int32_t j = j1; j <= j2; ++j)
        for (std::int32_t i = i1; i <= i2; ++i) cells.push_back((j - 1) * W + i);
    return cells;
}

} // namespace

std::vector<std::uint8_t> InsertCubeLiterally(const CollisionFile& loaded, std::vector<std::uint8_t> bytes,
                                              const CubeInput& input, OutsideGrid outsideGrid) {
    std::string name = input.name;
    if (name.size() % 2 == 0) name += "1";
    const auto L = static_cast<std::int32_t>(name.size());
    const std::int32_t N = loaded.ObjectCount, B = loaded.DataOffset;
    const std::int32_t E = 24 + 4 * N;
    const std::int32_t P = loaded.SectionStart(CollisionKind::RotationalCube);

    // The new name table entry, the moved name records, the new name record.
    Insert(bytes, E, Word(B + 4));
    if (B > E) bytes[static_cast<std::size_t>(B + 3)] = 0;
    std::vector<std::uint8_t> record = Word(2);
    record.insert(record.end(), name.begin(), name.end());
    record.push_back(0);
    Insert(bytes, B + 4, record);

    // The new cube record, last of the Cube section.
    const float box[6] = {static_cast<float>(input.x - input.l / 2), static_cast<float>(input.y - input.h / 2),
                          static_cast<float>(input.z - input.b / 2), static_cast<float>(input.x + input.l / 2),
                          static_cast<float>(input.y + input.h / 2), static_cast<float>(input.z + input.b / 2)};
    std::vector<std::uint8_t> cube(32);
    cube[0] = 0x81;
    cube[3] = static_cast<std::uint8_t>(input.material);
    PutI32(cube.data() + 4, N);
    for (int c = 0; c < 6; ++c) PutF32(cube.data() + 8 + 4 * c, box[c]);
    Insert(bytes, P + 9 + L, cube);

    const auto cells = outsideGrid == OutsideGrid::ClipToGrid
                           ? ClippedCells(loaded, box)
                           : FindFootprintCells(loaded, box[0], box[2], box[3], box[5]).list();

    // The header, in the order the command writes it.
    PutI32(bytes.data() + 8, B + 9 + L);
    for (std::int32_t i = 0; i < N; ++i) PutI32(bytes.data() + 24 + 4 * i, loaded.NameOffsets[i] + 4);
    PutI32(bytes.data() + 12, N + 1);
    PutI32(bytes.data() + B + 9 + L + 64, loaded.CubeCount + 1);

    CollisionFile reloaded = ParseCollisionFile(bytes);
    if (cells.empty()) return bytes;
    const std::int32_t recordOffset = reloaded.SectionStart(CollisionKind::RotationalCube) -
                                      reloaded.SectionStart(CollisionKind::Cube) - 32;
    const std::uint32_t reference = EncodeReference(static_cast<std::uint32_t>(recordOffset), 0x81);
    for (std::int32_t k : cells) {
        // Cell k's record lies where the walk over the records before it ends.
        std::int64_t at = reloaded.GridStart;
        for (std::int32_t c = 1; c < k; ++c) at += layout::CellRecordSize(I32At(bytes, static_cast<std::size_t>(at)));
        AddCellReference(bytes, static_cast<std::int32_t>(at), reference);
    }
    return bytes;
}

} // namespace velkar::test
