/*
 * Works out the state of a file rewritten with one more cube without parsing it again. During the
 * rewrite, a NameCapturingSink sits in the byte stream, passes every write on and copies the bytes
 * that fall in the plan's name window [newNamesFrom, newNamesTo). Once the whole file is written,
 * take() hands those bytes to DeriveFileWithCube. That function shifts the loaded offsets, counts
 * and cell tables by the plan's name, cube and footprint growth.
 */
#include "insert/InsertedFile.h"

#include <algorithm>


namespace velkar {

using namespace layout;

NameCapturingSink::NameCapturingSink(ByteSink& next, const InsertionPlan& plan)
    : next_(next), names_(std::make_shared<NameBytes>()), to_(plan.newNamesTo) {
    names_->base = plan.newNamesFrom;
    names_->bytes.reserve(static_cast<std::size_t>(plan.newNamesTo - plan.newNamesFrom));
}

void NameCapturingSink::capture(std::span<const std::uint8_t> bytes) {
    const std::int64_t end = position_ + static_cast<std::int64_t>(bytes.size());
    // Clips this chunk to the name window. For example, position_ 100 and 50 bytes give end 150;
    // with base 120 and to_ 200 that is from 120 to 150, so bytes 20 to 49 of the chunk are kept.
    const std::int64_t from = std::max(position_, names_->base), to = std::min(end, to_);
    if (from < to)
        names_->bytes.insert(names_->bytes.end(), bytes.begin() + (from - position_), bytes.begin() + (to - position_));
    position_ = end;
}

void NameCapturingSink::write(std::span<const std::uint8_t> bytes) {
    capture(bytes);
    next_.write(bytes);
}

void NameCapturingSink::writeLasting(std::span<const std::uint8_t> bytes) {
    capture(bytes);
    next_.writeLasting(bytes);
}

CollisionFile DeriveFileWithCube(const CollisionFile& loaded, const InsertionPlan& plan,
                                 std::shared_ptr<const NameBytes> names, const FileStamp& stamp, NewState state) {
    CollisionFile f;
    f.FilePath = loaded.FilePath;
    f.Stamp = stamp;
    f.FileSize = plan.newSize;
    f.DataOffset = plan.newDataOffset;
    f.ObjectCount = plan.N + 1;
    f.Mesh4dsCount = loaded.Mesh4dsCount;
    f.RotationalCubeCount = loaded.RotationalCubeCount;
    f.CubeCount = loaded.CubeCount + 1;
    f.SphereCount = loaded.SphereCount;
    f.PlaneCount = loaded.PlaneCount;
    f.CylinderCount = loaded.CylinderCount;
    f.ClipAreaMinX = loaded.ClipAreaMinX;
    f.ClipAreaMinZ = loaded.ClipAreaMinZ;
    f.ClipAreaMaxX = loaded.ClipAreaMaxX;
    f.ClipAreaMaxZ = loaded.ClipAreaMaxZ;
    f.CellStepX = loaded.CellStepX;
    f.CellStepZ = loaded.CellStepZ;
    f.SizeLimit = loaded.SizeLimit;
    f.CellCountX = loaded.CellCountX;
    f.CellCountZ = loaded.CellCountZ;

    // The name and its entry go in front of the descriptor, the cube record
    // in front of the RotationalCube section.
    const std::int32_t nameShift = plan.newDataOffset - plan.B;
    // Whatever lies after the Cube section moves by the new name and by the new cube record.
    const std::int32_t cubeShift = nameShift + kCubeRecordSize;
    for (CollisionKind kind : kSectionOrder) {
        // These two sections begin in front of the new record, so they move by the name alone.
        const bool beforeCubeEnd = kind == CollisionKind::Mesh4ds || kind == CollisionKind::Cube;
        f.SectionStarts[Index(kind)] = loaded.SectionStart(kind) + (beforeCubeEnd ? nameShift : cubeShift);
    }
    f.GridStart = loaded.GridStart + cubeShift;
    // The grid's end also moves by what the footprint's cell records grow by.
    f.GridEnd = loaded.GridEnd + cubeShift + plan.gridGrowth;
    // A negative count is left as it is; otherwise it goes up by one when any cell takes the new
    // reference.
    if (loaded.MostCellReferences >= 0) f.MostCellReferences = loaded.MostCellReferences + (plan.cells.empty() ? 0 : 1);
    if (state == NewState::Summary) return f;

    f.NameOffsets.reserve(loaded.NameOffsets.size() + 1);
    for (std::int32_t offset : loaded.NameOffsets) f.NameOffsets.push_back(offset + kNameOffsetEntrySize);
    // Every old name moved by 4 for the new table entry, and the new name's record starts at the
    // old DataOffset, also moved by 4.
    f.NameOffsets.push_back(plan.B + kNameOffsetEntrySize);
    if (names) f.KeepNameBytes(std::move(names));

    // Each footprint cell holds one more reference.
    f.CellReferenceCounts = loaded.CellReferenceCounts;
    // An empty table stays empty rather than being indexed.
    if (!f.CellReferenceCounts.empty())
        for (const std::int32_t k : plan.cells) ++f.CellReferenceCounts[static_cast<std::size_t>(k)];
    // An indexed cell moves by what was inserted in front of it: the name
    // and cube, and the growth of the footprint cells before it.
    f.CellIndex.resize(loaded.CellIndex.size());
    std::int32_t shift = cubeShift;
    auto footprint = plan.cells.begin();
    std::size_t m = 0;
    for (std::size_t s = 0; s < loaded.CellIndex.size(); ++s) {
        const auto cell = static_cast<std::int32_t>(s) * CollisionFile::kCellIndexStride + 1;
        // Footprint cells are ascending, so one pass adds the growth of each footprint cell before
        // this indexed cell. For example, footprint cells 3 (+4) and 9 (+8) give an indexed cell 5
        // a shift of cubeShift + 4, and cell 12 a shift of cubeShift + 12.
        for (; footprint != plan.cells.end() && *footprint < cell; ++footprint, ++m) shift += plan.growsBy8[m] ? 8 : 4;
        f.CellIndex[s] = loaded.CellIndex[s] + shift;
    }
    return f;
}

} // namespace velkar
