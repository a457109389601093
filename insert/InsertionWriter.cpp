#include "insert/InsertionWriter.h"

#include "insert/CellRecordSizeTable.h"
#include "insert/StreamOut.h"
#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/FormatError.h"

namespace velkar {

using namespace layout;

GrownFootprint WriteFileWithCube(const CollisionFile& loaded, std::span<const std::uint8_t> old,
                                 const InsertionPlan& plan, ByteSink& sink, const InsertProgress& progress) {
    const auto M = static_cast<std::int32_t>(plan.cells.size());
    if (progress) progress(0, M);
    StreamOut out(sink, old);

    // Header with the new DataOffset and ObjectCount, then the name table
    // (every entry moved by 4) and the new entry.
    out.copy(0, kDataOffsetField);
    out.i32(plan.newDataOffset);
    out.i32(plan.N + 1);
    out.copy(kObjectCountField + 4, kNameOffsetTable);
    out.i32s(loaded.NameOffsets, kNameOffsetEntrySize);
    out.i32(plan.B + kNameOffsetEntrySize); // the new name record follows the moved ones
    // The moved name records; the last byte before the new record ends the
    // last old name, whatever stood there.
    if (plan.B > plan.E) {
        out.copy(plan.E, plan.B - 1);
        out.byte(0);
    }
    out.i32(kNewNameRecordTag);
    out.append(reinterpret_cast<const std::uint8_t*>(plan.name.data()), plan.name.size());
    out.byte(0);

    // Descriptor, with the new CubeCount, and the sections up to the end of
    // the Cube section; then the new cube record.
    const std::int32_t cubeCountAt = plan.B + Info(CollisionKind::Cube).countField;
    out.copy(plan.B, cubeCountAt);
    out.i32(loaded.CubeCount + 1);
    out.copy(cubeCountAt + 4, plan.P);
    out.byte(kCubeCode);
    out.byte(0, 2);
    out.byte(plan.material);
    out.i32(plan.N);
    for (float v : {plan.box.minX, plan.box.minY, plan.box.minZ, plan.box.maxX, plan.box.maxY, plan.box.maxZ})
        out.f32(v);

    // The rest, with each footprint cell's record grown by the new reference.
    // A plan that did not read the footprint left its checks to this walk,
    // and what it learns of each cell's growth; one that did keeps both.
    const auto& sizes = BuildCellRecordSizeTable();
    CellLookup cells(loaded, old);
    GrownFootprint growth;
    if (!plan.growthKnown) growth.by8.reserve(plan.cells.size());
    std::int32_t from = plan.P, previousEnd = loaded.GridStart;
    std::int32_t m = 0;
    for (const std::int32_t k : plan.cells) {
        const CellPlace place = cells.at(k);
        const std::int32_t o = place.offset;
        const std::int32_t n = place.count;
        if (n >= kMaxCellReferences) RefuseFullCell(k, o, n);
        if (o < previousEnd) RefuseMisplacedCell(k, o);
        const std::int32_t S = sizes[static_cast<std::size_t>(n)];
        const bool by8 = sizes[static_cast<std::size_t>(n) + 1] - S == 8;
        out.copy(from, o);
        out.grownCell(o, n, S, plan.reference, by8);
        from = previousEnd = o + S;
        if (!plan.growthKnown) growth.by8.push_back(by8);
        growth.bytes += by8 ? 8 : 4; // at most 8 x W x H: no overflow
        if (progress) progress(++m, M);
    }
    out.copy(from, plan.T);
    out.flush();
    const std::int64_t planned = std::int64_t{plan.sizeBeforeGrowth} +
                                 (plan.growthKnown ? plan.gridGrowth : growth.bytes);
    if (out.position() != planned)
        throw FormatError("the rewritten file has " + std::to_string(out.position()) + " bytes instead of " +
                          std::to_string(planned));
    return growth;
}

} // namespace velkar
