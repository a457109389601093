#include "insert/CubeInsertion.h"

#include <climits>
#include <cmath>

#include "insert/CellRecordSizeTable.h"
#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/CheckedInt.h"
#include "model/CollisionFileLoader.h"
#include "model/FileAccess.h"
#include "model/FormatError.h"
#include "model/NumberText.h"

namespace velkar {
namespace {

using namespace layout;

// Everything the rewrite needs, worked out and checked before a byte is built.
struct Plan {
    std::string name;                 // as stored: an odd number of bytes
    std::int32_t L = 0;
    CubeBox box{};
    std::vector<std::int32_t> cells;  // the footprint, ascending
    std::uint32_t reference = 0;
    std::int32_t E = 0, B = 0, N = 0, P = 0, T = 0;
    std::int32_t newDataOffset = 0, newSize = 0;
    std::vector<std::int32_t> newNameOffsets;
};

void Require(bool ok, const std::string& what, std::int64_t offset = -1) {
    if (!ok) throw FormatError(what, offset);
}

// The loaded state must describe exactly these bytes: the rewrite copies
// whole stretches by the loaded offsets and would garble a different file.
void CheckLayout(const CollisionFile& loaded, std::span<const std::uint8_t> old, Plan& plan) {
    const ByteReader reader(old);
    Require(reader.size() <= INT32_MAX, "the file is larger than a 32-bit offset can address");
    plan.T = static_cast<std::int32_t>(reader.size());
    Require(plan.T == loaded.FileSize,
            "the file holds " + std::to_string(plan.T) + " bytes, not the " +
                std::to_string(loaded.FileSize) + " it had when it was opened");
    plan.B = loaded.DataOffset;
    plan.N = loaded.ObjectCount;
    Require(reader.i32(kDataOffsetField, "DataOffset") == plan.B &&
                reader.i32(kObjectCountField, "ObjectCount") == plan.N &&
                plan.N == static_cast<std::int32_t>(loaded.NameOffsets.size()),
            "the file's header does not match the file that was opened", kDataOffsetField);
    plan.E = CheckedAdd(kNameOffsetTable, CheckedMul(kNameOffsetEntrySize, plan.N, "the name table's size"),
                        "the end of the name table");
    Require(plan.B >= plan.E,
            "DataOffset " + std::to_string(plan.B) + " lies before the end of the name table (" +
                std::to_string(plan.E) + "); a new name cannot be added",
            kDataOffsetField);
    const std::int32_t cubeCountAt = CheckedAdd(plan.B, Info(CollisionKind::Cube).countField, "CubeCount's offset");
    Require(reader.i32(cubeCountAt, "CubeCount") == loaded.CubeCount,
            "the file's CubeCount does not match the file that was opened", cubeCountAt);

    plan.P = loaded.SectionStart(CollisionKind::RotationalCube);
    const std::int32_t cubeStart = loaded.SectionStart(CollisionKind::Cube);
    const std::int64_t cubeEnd = static_cast<std::int64_t>(cubeStart) + std::int64_t{kCubeRecordSize} * loaded.CubeCount;
    Require(cubeStart >= CheckedAdd(plan.B, kDescriptorFixedSize, "the descriptor's end") && cubeEnd == plan.P &&
                plan.P <= loaded.GridStart && loaded.GridStart <= plan.T,
            "the sections of the file do not lie where its header puts them", plan.B);
    const std::int64_t cells = std::int64_t{loaded.CellCountX} * loaded.CellCountZ;
    Require(loaded.CellOffsets.size() == static_cast<std::size_t>(cells) + 1 &&
                loaded.CellReferenceCounts.size() == loaded.CellOffsets.size() && loaded.GridEnd <= plan.T,
            "the cell grid of the file does not match the file that was opened", loaded.GridStart);
}

// The little-endian count at `o`, which the caller has checked to lie inside `bytes`.
std::int32_t CountAt(std::span<const std::uint8_t> bytes, std::int32_t o) {
    const std::uint8_t* p = bytes.data() + o;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                                     static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

// Each footprint cell must be able to take one more reference; adds up how
// much the grid grows. Runs once per cell of the footprint, so its messages
// are made only when a check fails.
std::int32_t CheckFootprint(const CollisionFile& loaded, std::span<const std::uint8_t> old, const Plan& plan) {
    const auto& sizes = BuildCellRecordSizeTable();
    std::int32_t growth = 0;
    std::int32_t previousEnd = loaded.GridStart;
    for (std::int32_t k : plan.cells) {
        const std::int32_t o = loaded.CellOffsets[static_cast<std::size_t>(k)];
        const std::int32_t n = loaded.CellReferenceCounts[static_cast<std::size_t>(k)];
        if (n < 0 || n >= kMaxCellReferences)
            throw FormatError("cell " + std::to_string(k) + " at offset " + std::to_string(o) + " already holds " +
                                  std::to_string(n) + " references; a cell takes at most " +
                                  std::to_string(kMaxCellReferences),
                              o);
        const std::int32_t S = sizes[static_cast<std::size_t>(n)];
        if (o < previousEnd || o > plan.T - S || CountAt(old, o) != n)
            throw FormatError("cell " + std::to_string(k) + " does not lie where the file that was opened had it", o);
        previousEnd = o + S;
        growth += sizes[static_cast<std::size_t>(n) + 1] - S;  // at most 8 x W x H: no overflow
    }
    return growth;
}

Plan MakePlan(const CollisionFile& loaded, std::span<const std::uint8_t> old, const CubeInput& input) {
    Require(input.material >= 0 && input.material < kMaterialCount,
            "the material code " + std::to_string(input.material) + " is outside 0 ... " +
                std::to_string(kMaterialCount - 1));
    Require(!input.name.empty(), "the cube has no name");
    Plan plan;
    plan.box = ComputeCubeBox(input);
    plan.name = input.name;
    if (plan.name.size() % 2 == 0) plan.name += '1';
    Require(plan.name.size() < INT32_MAX / 2, "the name is too long");
    plan.L = static_cast<std::int32_t>(plan.name.size());

    CheckLayout(loaded, old, plan);
    plan.cells = FindFootprintCells(loaded, plan.box.minX, plan.box.minZ, plan.box.maxX, plan.box.maxZ);
    if (!plan.cells.empty()) {
        // The new record is the last of the Cube section: a reference must reach it.
        const std::int64_t recordOffset = std::int64_t{kCubeRecordSize} * loaded.CubeCount;
        Require(recordOffset <= kMaxRecordOffset,
                "the new cube record would lie " + std::to_string(recordOffset) +
                    " bytes into the Cube section, beyond the reach of a cell reference (" +
                    std::to_string(kMaxRecordOffset) + ")",
                loaded.SectionStart(CollisionKind::Cube));
        plan.reference = EncodeReference(static_cast<std::uint32_t>(recordOffset), kCubeCode);
    }
    const std::int32_t growth = CheckFootprint(loaded, old, plan);

    const std::int32_t added = CheckedAdd(41, plan.L, "the size of the new name and cube");
    plan.newSize = CheckedAdd(CheckedAdd(plan.T, added, "the new file's size"), growth, "the new file's size");
    plan.newDataOffset = CheckedAdd(plan.B, 9 + plan.L, "the new DataOffset");
    CheckedAdd(plan.N, 1, "the new ObjectCount");
    CheckedAdd(loaded.CubeCount, 1, "the new CubeCount");
    plan.newNameOffsets.reserve(loaded.NameOffsets.size());
    for (std::size_t i = 0; i < loaded.NameOffsets.size(); ++i) {
        const std::int64_t moved = std::int64_t{loaded.NameOffsets[i]} + 4;
        if (moved > INT32_MAX)
            throw FormatError("name offset " + std::to_string(i) + " overflows 32-bit arithmetic when it moves by 4",
                              kNameOffsetTable + kNameOffsetEntrySize * static_cast<std::int64_t>(i));
        plan.newNameOffsets.push_back(static_cast<std::int32_t>(moved));
    }
    return plan;
}

class Builder {
public:
    explicit Builder(std::int32_t size) { out_.reserve(static_cast<std::size_t>(size)); }
    void copy(std::span<const std::uint8_t> old, std::int32_t from, std::int32_t to) {
        out_.insert(out_.end(), old.begin() + from, old.begin() + to);
    }
    void i32(std::int32_t v) {
        std::uint8_t b[4];
        PutI32(b, v);
        out_.insert(out_.end(), b, b + 4);
    }
    void f32(float v) { i32(std::bit_cast<std::int32_t>(v)); }
    void byte(std::uint8_t v, std::size_t count = 1) { out_.insert(out_.end(), count, v); }
    std::uint8_t* at(std::int32_t offset) { return out_.data() + offset; }
    std::int32_t size() const { return static_cast<std::int32_t>(out_.size()); }
    std::vector<std::uint8_t> take() { return std::move(out_); }

private:
    std::vector<std::uint8_t> out_;
};

} // namespace

CubeBox ComputeCubeBox(const CubeInput& in) {
    const double values[6] = {in.x - in.l / 2, in.y - in.h / 2, in.z - in.b / 2,
                              in.x + in.l / 2, in.y + in.h / 2, in.z + in.b / 2};
    const char* names[6] = {"CubeMinX", "CubeMinY", "CubeMinZ", "CubeMaxX", "CubeMaxY", "CubeMaxZ"};
    float box[6];
    for (int c = 0; c < 6; ++c) {
        box[c] = RoundToFloat(values[c]);
        if (!std::isfinite(box[c]))
            throw FormatError(std::string(names[c]) + " lies beyond the range of a 32-bit float");
    }
    return {box[0], box[1], box[2], box[3], box[4], box[5]};
}

std::vector<std::uint8_t> BuildFileWithCube(const CollisionFile& loaded, std::span<const std::uint8_t> old,
                                            const CubeInput& input, const InsertProgress& progress) {
    const Plan plan = MakePlan(loaded, old, input);
    const auto M = static_cast<std::int32_t>(plan.cells.size());
    if (progress) progress(0, M);

    Builder out(plan.newSize);
    // Header and name table, then the new entry and the moved name records.
    out.copy(old, 0, plan.E);
    PutI32(out.at(kDataOffsetField), plan.newDataOffset);
    PutI32(out.at(kObjectCountField), plan.N + 1);
    for (std::int32_t i = 0; i < plan.N; ++i)
        PutI32(out.at(kNameOffsetTable + kNameOffsetEntrySize * i), plan.newNameOffsets[static_cast<std::size_t>(i)]);
    out.i32(plan.B + 4);
    out.copy(old, plan.E, plan.B);
    if (plan.B > plan.E) *out.at(plan.B + 3) = 0;
    out.i32(kNewNameRecordTag);
    out.copy(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(plan.name.data()), plan.name.size()),
             0, plan.L);
    out.byte(0);

    // Descriptor and the sections up to the end of the Cube section, then the new cube.
    out.copy(old, plan.B, plan.P);
    PutI32(out.at(plan.newDataOffset + Info(CollisionKind::Cube).countField), loaded.CubeCount + 1);
    out.byte(kCubeCode);
    out.byte(0, 2);
    out.byte(static_cast<std::uint8_t>(input.material));
    out.i32(plan.N);
    for (float v : {plan.box.minX, plan.box.minY, plan.box.minZ, plan.box.maxX, plan.box.maxY, plan.box.maxZ})
        out.f32(v);

    // The rest, with each footprint cell's record grown by the new reference.
    const auto& sizes = BuildCellRecordSizeTable();
    std::int32_t from = plan.P;
    for (std::int32_t m = 0; m < M; ++m) {
        const auto k = static_cast<std::size_t>(plan.cells[static_cast<std::size_t>(m)]);
        const std::int32_t o = loaded.CellOffsets[k];
        const std::int32_t n = loaded.CellReferenceCounts[k];
        const std::int32_t S = sizes[static_cast<std::size_t>(n)];
        out.copy(old, from, o);
        out.i32(n + 1);
        out.copy(old, o + 4, o + kCellHeaderSize);
        out.i32(static_cast<std::int32_t>(plan.reference));
        out.copy(old, o + kCellHeaderSize, o + S);
        if (sizes[static_cast<std::size_t>(n) + 1] - S == 8) out.byte(kCellFiller, 4);
        from = o + S;
        if (progress) progress(m + 1, M);
    }
    out.copy(old, from, plan.T);
    if (out.size() != plan.newSize)
        throw FormatError("the rewritten file has " + std::to_string(out.size()) + " bytes instead of " +
                          std::to_string(plan.newSize));
    return out.take();
}

InsertOutcome InsertCube(const CollisionFile& loaded, const CubeInput& input, FileSystem& fs,
                         const InsertProgress& progress) {
    FileContents contents = ReadWholeFile(loaded.FilePath, fs);
    if (!(contents.stamp == loaded.Stamp))
        throw FileError(loaded.FilePath +
                        " was changed on disk by another program since it was opened; nothing was "
                        "written. Open it again.");
    std::int32_t cells = 0;
    const auto bytes = BuildFileWithCube(loaded, contents.bytes, input, [&](std::int32_t m, std::int32_t M) {
        cells = M;
        if (progress) progress(m, M);
    });
    const FileStamp written = ReplaceFile(loaded.FilePath, loaded.Stamp, bytes, fs);
    // From here the cube is in the file: a failure must not read as a refusal.
    const std::string done = "the cube was inserted into " + loaded.FilePath + ", but reading the file back failed: ";
    try {
        // The file holds exactly `bytes`, synced; reading them again from disk
        // would only cost a second pass over the file. Only when the new
        // file's stamp is unknown is it read back whole.
        if (written.size != static_cast<std::int64_t>(bytes.size())) return {LoadCollisionFile(loaded.FilePath, fs), cells};
        InsertOutcome outcome{ParseCollisionFile(bytes), cells};
        outcome.file.FilePath = loaded.FilePath;
        outcome.file.Stamp = written;
        return outcome;
    } catch (const FileError& e) {
        throw FileError(done + e.what() + ". Open the file again.");
    } catch (const FormatError& e) {
        throw FileError(done + e.what() + ". Open the file again.");
    }
}

} // namespace velkar
