#include "insert/InsertionPlan.h"

#include <algorithm>
#include <climits>
#include <exception>
#include <thread>
#include <vector>

#include "insert/CellRecordSizeTable.h"
#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/CellGrid.h"
#include "model/CellLookup.h"
#include "model/CheckedInt.h"
#include "model/FormatError.h"
#include "storage/MappedFile.h"

namespace velkar {
namespace {

using namespace layout;

// What one more reference adds to a cell record at most: 5 bytes, rounded
// up to a multiple of 4.
constexpr std::int64_t kLargestCellGrowth = 8;

void Require(bool ok, const std::string& what, std::int64_t offset = -1, ErrorKind kind = ErrorKind::Damaged) {
    if (!ok) throw FormatError(kind, what, offset);
}

// The loaded state must describe exactly these bytes: the rewrite copies
// whole stretches by the loaded offsets and would garble a different file.
void CheckLayout(const CollisionFile& loaded, std::span<const std::uint8_t> old, InsertionPlan& plan) {
    const ByteReader reader(old);
    Require(reader.size() <= INT32_MAX, "the file is larger than a 32-bit offset can address");
    plan.T = static_cast<std::int32_t>(reader.size());
    Require(plan.T == loaded.FileSize, "the file holds " + std::to_string(plan.T) + " bytes, not the " +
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
    const std::int64_t cubeEnd = static_cast<std::int64_t>(cubeStart) +
                                 std::int64_t{kCubeRecordSize} * loaded.CubeCount;
    Require(cubeStart >= CheckedAdd(plan.B, kDescriptorFixedSize, "the descriptor's end") && cubeEnd == plan.P &&
                plan.P <= loaded.GridStart && loaded.GridStart <= plan.T,
            "the sections of the file do not lie where its header puts them", plan.B);
    Require(loaded.KeepsCellPlaces() && loaded.GridEnd <= plan.T,
            "the cell grid of the file does not match the file that was opened", loaded.GridStart);
}

// What checking a stretch of the footprint's cells found.
struct FootprintPart {
    std::int32_t growth = 0;
    std::vector<bool> growsBy8;
    std::int32_t firstCell = 0, firstStart = -1; // where the first cell lies, once its count passed
    std::int32_t lastEnd = 0;                    // where the last cell checked ends
    std::exception_ptr error;
};

// Checks the footprint's cells from place `first` to `last` (in its order):
// each must lie after the one before (the first after the grid's start) and
// be able to take one more reference. Adds up how much they grow. Its
// messages are made only when a check fails, since it runs once per cell.
void CheckFootprintPart(const CollisionFile& loaded, std::span<const std::uint8_t> old, const InsertionPlan& plan,
                        std::size_t first, std::size_t last, FootprintPart& part) {
    try {
        CellLookup cells(loaded, old);
        part.growsBy8.reserve(last - first);
        const auto& sizes = BuildCellRecordSizeTable();
        std::int32_t previousEnd = loaded.GridStart;
        auto cell = plan.cells.from(first);
        for (std::size_t m = first; m < last; ++m, ++cell) {
            const std::int32_t k = *cell;
            const CellPlace place = cells.at(k);
            const std::int32_t o = place.offset, n = place.count;
            if (n < 0 || n >= kMaxCellReferences) RefuseFullCell(k, o, n);
            if (m == first) {
                part.firstCell = k;
                part.firstStart = o;
            }
            const std::int32_t S = sizes[static_cast<std::size_t>(n)];
            if (o < previousEnd || o > plan.T - S) RefuseMisplacedCell(k, o);
            previousEnd = o + S;
            part.lastEnd = previousEnd;
            const std::int32_t grows = sizes[static_cast<std::size_t>(n) + 1] - S;
            part.growsBy8.push_back(grows == 8);
            part.growth += grows; // at most 8 x W x H: no overflow
        }
    } catch (...) {
        part.error = std::current_exception();
    }
}

// Each footprint cell must be able to take one more reference; adds up how
// much the grid grows. A large footprint is checked in two halves at once,
// and what is thrown is what checking it in order would throw first.
std::int32_t CheckFootprint(const CollisionFile& loaded, std::span<const std::uint8_t> old, InsertionPlan& plan) {
    const std::size_t count = plan.cells.size();
    FootprintPart front, back;
    front.lastEnd = loaded.GridStart;
    if (count < 2 || static_cast<std::int64_t>(count) < CellsWorthAThread()) {
        CheckFootprintPart(loaded, old, plan, 0, count, front);
    } else {
        // Each half reads a mapped file under a guard of its own thread, so
        // that a file cut short under the mapping ends that half alone and
        // this thread still waits for the other before it throws.
        const MappedFile* mapped = MappedReadOf(old);
        const auto check = [&](std::size_t first, std::size_t last, FootprintPart& part) {
            try {
                if (mapped) ReadMapped(*mapped, [&] { CheckFootprintPart(loaded, old, plan, first, last, part); });
                else CheckFootprintPart(loaded, old, plan, first, last, part);
            } catch (...) {
                part.error = std::current_exception();
            }
        };
        const std::size_t half = count / 2;
        std::thread second([&] { check(half, count, back); });
        check(0, half, front);
        second.join();
    }
    if (front.error) std::rethrow_exception(front.error);
    // The back half's first cell was checked against the grid's start alone.
    if (back.firstStart >= 0 && back.firstStart < front.lastEnd) RefuseMisplacedCell(back.firstCell, back.firstStart);
    if (back.error) std::rethrow_exception(back.error);
    plan.growsBy8 = std::move(front.growsBy8);
    plan.growsBy8.insert(plan.growsBy8.end(), back.growsBy8.begin(), back.growsBy8.end());
    return front.growth + back.growth;
}

// Whether no footprint cell can be full and the new file's offsets stay in
// 32 bits however the footprint grows: then the plan refuses nothing for
// which the footprint's cells must be read.
bool NothingToRefuseInFootprint(const CollisionFile& loaded, const InsertionPlan& plan) {
    const std::int64_t largest = std::int64_t{plan.T} + kNameOffsetEntrySize + kNameRecordPrefix + 1 + plan.L +
                                 kCubeRecordSize + kLargestCellGrowth * static_cast<std::int64_t>(plan.cells.size());
    return loaded.MostCellReferences >= 0 && loaded.MostCellReferences < kMaxCellReferences && largest <= INT32_MAX;
}

} // namespace

void RefuseFullCell(std::int32_t k, std::int32_t offset, std::int32_t count) {
    throw FormatError(ErrorKind::InputRefused,
                      "cell " + std::to_string(k) + " at offset " + std::to_string(offset) + " already holds " +
                          std::to_string(count) + " references; a cell takes at most " +
                          std::to_string(kMaxCellReferences),
                      offset);
}

void RefuseMisplacedCell(std::int32_t k, std::int32_t offset) {
    throw FormatError("cell " + std::to_string(k) + " does not lie where the file that was opened had it", offset);
}

std::int64_t InsertionPlan::newSizeAtMost() const {
    if (growthKnown) return newSize;
    return std::int64_t{sizeBeforeGrowth} + kLargestCellGrowth * static_cast<std::int64_t>(cells.size());
}

void SetGrowth(InsertionPlan& plan, GrownFootprint growth) {
    if (plan.growthKnown) return;
    plan.gridGrowth = growth.bytes;
    plan.growsBy8 = std::move(growth.by8);
    plan.newSize = CheckedAdd(plan.sizeBeforeGrowth, plan.gridGrowth, "the new file's size");
    plan.growthKnown = true;
}

InsertionPlan MakeInsertionPlan(const CollisionFile& loaded, std::span<const std::uint8_t> old, const CubeInput& input,
                                OutsideGrid outsideGrid, FootprintReading reading) {
    Require(input.material >= 0 && input.material < kMaterialCount,
            "the material code " + std::to_string(input.material) + " is outside 0 ... " +
                std::to_string(kMaterialCount - 1),
            -1, ErrorKind::InputRefused);
    Require(!input.name.empty(), "the cube has no name", -1, ErrorKind::InputRefused);
    InsertionPlan plan;
    plan.box = ComputeCubeBox(input);
    plan.material = static_cast<std::uint8_t>(input.material);
    plan.name = input.name;
    if (plan.name.size() % 2 == 0) plan.name += '1';
    Require(plan.name.size() < INT32_MAX / 2, "the name is too long", -1, ErrorKind::InputRefused);
    plan.L = static_cast<std::int32_t>(plan.name.size());

    CheckLayout(loaded, old, plan);
    plan.cells = FindFootprintCells(loaded, plan.box.minX, plan.box.minZ, plan.box.maxX, plan.box.maxZ, outsideGrid);
    // The new record is the last of the Cube section: a reference must reach it when a cell gets one.
    const std::int64_t recordOffset = std::int64_t{kCubeRecordSize} * loaded.CubeCount;
    if (!plan.cells.empty())
        Require(recordOffset <= kMaxRecordOffset,
                "the new cube record would lie " + std::to_string(recordOffset) +
                    " bytes into the Cube section, beyond the reach of a cell reference (" +
                    std::to_string(kMaxRecordOffset) + ")",
                loaded.SectionStart(CollisionKind::Cube), ErrorKind::InputRefused);
    plan.reference = EncodeReference(static_cast<std::uint32_t>(recordOffset), kCubeCode);
    plan.growthKnown = reading == FootprintReading::InPlan || !NothingToRefuseInFootprint(loaded, plan);
    if (plan.growthKnown) plan.gridGrowth = CheckFootprint(loaded, old, plan);

    // The new name table entry and name record go in front of the descriptor
    // (9 + L bytes), the cube record in front of the RotationalCube section (41 + L).
    const std::int32_t nameRecord = CheckedAdd(kNameRecordPrefix + 1, plan.L, "the size of the new name record");
    const std::int32_t beforeDescriptor = CheckedAdd(kNameOffsetEntrySize, nameRecord, "the size of the new name");
    plan.newDataOffset = CheckedAdd(plan.B, beforeDescriptor, "the new DataOffset");
    const std::int32_t added = CheckedAdd(beforeDescriptor, kCubeRecordSize, "the size of the new name and cube");
    plan.sizeBeforeGrowth = CheckedAdd(plan.T, added, "the new file's size");
    if (plan.growthKnown) plan.newSize = CheckedAdd(plan.sizeBeforeGrowth, plan.gridGrowth, "the new file's size");
    CheckedAdd(plan.N, 1, "the new ObjectCount");
    CheckedAdd(loaded.CubeCount, 1, "the new CubeCount");
    // Every name moves by 4; the new one goes at B + 4.
    std::int64_t first = plan.B + kNameOffsetEntrySize, last = first;
    for (std::size_t i = 0; i < loaded.NameOffsets.size(); ++i) {
        const std::int64_t moved = std::int64_t{loaded.NameOffsets[i]} + kNameOffsetEntrySize;
        if (moved > INT32_MAX)
            throw FormatError(ErrorKind::Overflow,
                              "name offset " + std::to_string(i) + " overflows 32-bit arithmetic when it moves by 4",
                              kNameOffsetTable + kNameOffsetEntrySize * static_cast<std::int64_t>(i));
        first = std::min(first, moved);
        last = std::max(last, moved);
    }
    plan.newNamesFrom = first + kNameRecordPrefix;
    plan.newNamesTo = last + kNameRecordPrefix + kNameWindow;
    return plan;
}

} // namespace velkar
