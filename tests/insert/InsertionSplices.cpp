/*
 * Turns one cube insertion into splices of the old bytes. Each splice sits at an old offset, holds
 * the old bytes it replaces, and holds the bytes put in their place. They come in this order:
 * header counts, name table and new name record, CubeCount, the cube record, then each footprint
 * cell's count, reference and any filler. InsertionSplicesSize bounds what the list takes, at 16
 * bytes per splice plus its bytes.
 */
#include "tests/insert/InsertionSplices.h"

#include "insert/CellRecordSizeTable.h"
#include "insert/SpliceBytes.h"
#include "model/ByteReader.h"
#include "model/CellLookup.h"

namespace velkar {
using namespace layout;

SpliceList InsertionSplices(const CollisionFile& loaded, std::span<const std::uint8_t> old, const InsertionPlan& plan) {
    SpliceList splices;
    splices.reserve(4 + 2 * plan.cells.size());

    // One splice covers both header words, so they must lie side by side with DataOffset first; 8
    // old bytes give way to 8 new ones.
    ByteSplice counts{kDataOffsetField, OldBytes(old, kDataOffsetField, kObjectCountField + 4), {}};
    AppendI32(counts.inserted, plan.newDataOffset);
    AppendI32(counts.inserted, plan.N + 1);
    splices.push_back(std::move(counts));

    // The name table, and the new name record after the moved ones: its byte
    // before is the NUL that ends the last old name, whatever stood there.
    ByteSplice names{kNameOffsetTable, OldBytes(old, kNameOffsetTable, plan.E), {}};
    names.inserted.reserve(names.removed.size() + 4);
    for (const std::int32_t offset : loaded.NameOffsets) AppendI32(names.inserted, offset + kNameOffsetEntrySize);
    AppendI32(names.inserted, plan.B + kNameOffsetEntrySize);
    ByteSplice record{plan.B, {}, {}};
    // When names lie between the table and the data, the record splice starts one byte early and
    // puts a NUL in that byte. When there are none (B equal to E), the table and record share one
    // offset, so they become a single splice.
    if (plan.B > plan.E) {
        record = {plan.B - 1, OldBytes(old, plan.B - 1, plan.B), {0}};
        splices.push_back(std::move(names));
    } else {
        record = std::move(names);
    }
    AppendI32(record.inserted, kNewNameRecordTag);
    record.inserted.insert(record.inserted.end(), plan.name.begin(), plan.name.end());
    record.inserted.push_back(0);
    splices.push_back(std::move(record));

    const std::int32_t cubeCountAt = plan.B + Info(CollisionKind::Cube).countField;
    ByteSplice cubeCount{cubeCountAt, OldBytes(old, cubeCountAt, cubeCountAt + 4), {}};
    AppendI32(cubeCount.inserted, loaded.CubeCount + 1);
    splices.push_back(std::move(cubeCount));

    // This is a pure insertion at P: code byte, two zero bytes, material, then N, the old object
    // count, so the new object comes last, then the min and max corners.
    ByteSplice cube{plan.P, {}, {kCubeCode, 0, 0, plan.material}};
    AppendI32(cube.inserted, plan.N);
    for (float v : {plan.box.minX, plan.box.minY, plan.box.minZ, plan.box.maxX, plan.box.maxY, plan.box.maxZ})
        AppendF32(cube.inserted, v);
    splices.push_back(std::move(cube));

    const auto& sizes = BuildCellRecordSizeTable();
    CellLookup cells(loaded, old);
    for (const std::int32_t k : plan.cells) {
        const CellPlace place = cells.at(k);
        const std::int32_t o = place.offset;
        const std::int32_t n = place.count;
        const std::int32_t S = sizes[static_cast<std::size_t>(n)];
        ByteSplice count{o, OldBytes(old, o, o + 4), {}};
        AppendI32(count.inserted, n + 1);
        splices.push_back(std::move(count));
        ByteSplice reference{o + kCellHeaderSize, {}, {}};
        AppendI32(reference.inserted, static_cast<std::int32_t>(plan.reference));
        splices.push_back(std::move(reference));
        // Going from n to n+1 references adds 4 bytes for the reference. When the size table says
        // the record grows by 8, four filler bytes also go at the old record's end, o + S.
        if (sizes[static_cast<std::size_t>(n) + 1] - S == 8)
            splices.push_back({o + S, {}, std::vector<std::uint8_t>(4, kCellFiller)});
    }
    return splices;
}

std::size_t InsertionSplicesSize(const InsertionPlan& plan) {
    constexpr std::size_t kSplice = 16;
    const auto table = static_cast<std::size_t>(plan.E - kNameOffsetTable);
    // The counts splice is 16 + 8 + 8. The names and the record are always counted as two splices:
    // the table removed and put back, its new entry, the byte removed with its NUL, then tag, name
    // and terminator.
    std::size_t size = kSplice + 16 + 2 * kSplice + 2 * table + 4 + 2 + 4 + static_cast<std::size_t>(plan.L) + 1;
    size += kSplice + 8 + kSplice + static_cast<std::size_t>(kCubeRecordSize);
    // Each cell's count and reference; the filler is counted for every cell.
    size += plan.cells.size() * (3 * kSplice + 8 + 4 + 4);
    return size;
}

} // namespace velkar
