#include "insert/CubeInsertion.h"

#include <bit>
#include <cmath>

#include "insert/CellRecordSizeTable.h"
#include "insert/InsertionPlan.h"
#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/AtomicReplace.h"
#include "model/FileContents.h"
#include "model/FileStamp.h"
#include "model/FormatError.h"
#include "model/NumberText.h"

namespace velkar {
namespace {

using namespace layout;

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
    const InsertionPlan plan = MakeInsertionPlan(loaded, old, input);
    const auto M = static_cast<std::int32_t>(plan.cells.size());
    if (progress) progress(0, M);

    Builder out(plan.newSize);
    // Header and name table, then the new entry and the moved name records.
    out.copy(old, 0, plan.E);
    PutI32(out.at(kDataOffsetField), plan.newDataOffset);
    PutI32(out.at(kObjectCountField), plan.N + 1);
    for (std::int32_t i = 0; i < plan.N; ++i)
        PutI32(out.at(kNameOffsetTable + kNameOffsetEntrySize * i), plan.newNameOffsets[static_cast<std::size_t>(i)]);
    out.i32(plan.B + kNameOffsetEntrySize);  // the new name record follows the moved ones
    out.copy(old, plan.E, plan.B);
    // The last byte before the new record ends the last old name, whatever stood there.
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
    RequireUnchanged(contents.stamp, loaded.Stamp, loaded.FilePath);
    std::int32_t cells = 0;
    const auto bytes = BuildFileWithCube(loaded, contents.bytes, input, [&](std::int32_t m, std::int32_t M) {
        cells = M;
        if (progress) progress(m, M);
    });
    ReplaceFile(loaded.FilePath, loaded.Stamp, bytes, fs);
    // From here the cube is in the file: a failure must not read as a refusal.
    const std::string done = "the cube was inserted into " + loaded.FilePath + ", but reading the file back failed: ";
    try {
        // What the window shows next is read back from the disk, not taken
        // from the bytes in memory.
        return {LoadCollisionFile(loaded.FilePath, fs), cells};
    } catch (const FileError& e) {
        throw FileError(done + e.what() + ". Open the file again.");
    } catch (const FormatError& e) {
        throw FileError(done + e.what() + ". Open the file again.");
    }
}

} // namespace velkar
