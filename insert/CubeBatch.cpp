/*
 * Plans the insertion of several cubes into a loaded file as a list of byte splices against the
 * old bytes, not as a rewritten copy. PlanCubeBatch checks the file's layout once through the
 * first cube's single insertion plan. It then walks the cubes in order, refusing bad ones and
 * keeping running totals of size, DataOffset, object count and Cube count, while it collects name
 * records, Cube records and one Entry per footprint cell. AddedReferences and FootprintGrowth
 * track the references each cell has gained so far, so that the per-cell limit and the growth take
 * all earlier cubes into account. At the end it emits splices for the header counts, the name
 * offset table and names, the Cube count and records, and, through CellSplices, each touched cell.
 */
#include "insert/CubeBatch.h"

#include <algorithm>
#include <climits>
#include <unordered_map>

#include "insert/CellRecordSizeTable.h"
#include "insert/InsertionPlan.h"
#include "insert/SpliceBytes.h"
#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/FormatError.h"

namespace velkar {
namespace {

using namespace layout;

// Throws a FormatError of `kind` at `offset` (-1 when none is given) unless `ok` holds; the kind
// defaults to refused input.
void Refuse(bool ok, const std::string& what, ErrorKind kind = ErrorKind::InputRefused, std::int64_t offset = -1) {
    if (!ok) throw FormatError(kind, what, offset);
}

// Chooses its advice by mode: under ClipToGrid the box misses the grid entirely, otherwise
// clipping is offered as a way out.
[[noreturn]] void RefuseNoCells(OutsideGrid outsideGrid) {
    if (outsideGrid == OutsideGrid::ClipToGrid)
        throw FormatError(ErrorKind::InputRefused,
                          "the cube's box covers no cell of the grid, not even clipped to it; nothing was "
                          "written. Add \"no-cells\": true instead to write it into no cell (it will never collide)");
    throw FormatError(ErrorKind::InputRefused,
                      "the cube's footprint reaches the grid's far edge or lies outside the grid, so it would be "
                      "entered into no cell and never collide; nothing was written. Add \"clip-to-grid\": true to "
                      "enter it into the cells of the grid that the box covers, or \"no-cells\": true to write it "
                      "into no cell");
}

// One footprint cell entered by cube `cube`.
struct Entry {
    std::int32_t cell;
    // The cube's index in the batch, which also orders the references within a cell.
    std::int32_t cube;
};

// The cells' splices: the count, the references of the cubes that cover it
// (the last cube's first) in front of its own, and the filler each growth adds.
void CellSplices(const CollisionFile& loaded, std::span<const std::uint8_t> old, std::vector<Entry>& entries,
                 const std::vector<PlannedCube>& cubes, SpliceList& splices) {
    // The stable sort groups entries by cell and keeps, within a cell, the batch order in which
    // they were pushed. The backward loop below then writes the last cube's reference first: cubes
    // 0 and 2 in one cell give reference 2, then reference 0, then the old references.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.cell < b.cell; });
    const auto& sizes = BuildCellRecordSizeTable();
    std::int64_t previousEnd = loaded.GridStart;
    CellLookup cells(loaded, old);
    for (std::size_t first = 0; first < entries.size();) {
        std::size_t last = first;
        while (last < entries.size() && entries[last].cell == entries[first].cell) ++last;
        const std::int32_t k = entries[first].cell;
        const CellPlace place = cells.at(k);
        const std::int32_t o = place.offset;
        const std::int32_t n = place.count;
        const auto m = static_cast<std::int32_t>(last - first);
        const std::int32_t S = sizes[static_cast<std::size_t>(n)];
        // Cells come in ascending order, so each must start at or after the end of the one before;
        // an overlap means the cell places do not match the bytes.
        if (o < previousEnd)
            throw FormatError("cell " + std::to_string(k) + " does not lie where the file that was opened had it", o);
        previousEnd = std::int64_t{o} + S;
        // The count is replaced in place, while the new references are a pure insertion after the
        // header and the filler a pure insertion at the old record's end, so the record's old
        // bytes keep their order.
        ByteSplice count{o, OldBytes(old, o, std::int64_t{o} + 4), {}};
        AppendI32(count.inserted, n + m);
        splices.push_back(std::move(count));
        ByteSplice references{std::int64_t{o} + kCellHeaderSize, {}, {}};
        references.inserted.reserve(static_cast<std::size_t>(m) * kCellReferenceSize);
        for (std::size_t e = last; e-- > first;)
            AppendI32(references.inserted,
                      static_cast<std::int32_t>(cubes[static_cast<std::size_t>(entries[e].cube)].reference));
        splices.push_back(std::move(references));
        std::int32_t fillers = 0;
        // Each added reference that raises the size by 8 rather than 4 needs 4 filler bytes. For
        // example, n = 3 and m = 2 step from 32 to 36 and then 36 to 44, giving one filler word,
        // so the record grows from 32 to 44 bytes.
        for (std::int32_t j = 0; j < m; ++j) {
            const auto had = static_cast<std::size_t>(n) + static_cast<std::size_t>(j);
            if (sizes[had + 1] - sizes[had] == 8) ++fillers;
        }
        if (fillers > 0)
            splices.push_back({std::int64_t{o} + S,
                               {},
                               std::vector<std::uint8_t>(4 * static_cast<std::size_t>(fillers), kCellFiller)});
        first = last;
    }
}

// The references the batch gave each cell so far: a table of every cell when
// the footprints cover much of the grid, else only the cells entered, so
// that a few small cubes on a grid of 86 M cells do not need 344 MB.
class AddedReferences {
public:
    AddedReferences(std::size_t cells, std::size_t entered) {
        // The table becomes dense once the entered cells exceed a sixteenth of the grid, e.g. more
        // than 62 for 1000 cells; it holds cells + 1 entries because cells count from 1. `entered`
        // counts a cell once per cube, so it can exceed the number of distinct cells.
        if (entered > cells / 16) dense_.assign(cells + 1, 0);
    }
    std::int32_t operator[](std::int32_t k) const {
        if (!dense_.empty()) return dense_[static_cast<std::size_t>(k)];
        const auto it = sparse_.find(k);
        return it == sparse_.end() ? 0 : it->second;
    }
    void add(std::int32_t k) {
        if (!dense_.empty()) ++dense_[static_cast<std::size_t>(k)];
        else ++sparse_[k];
    }

private:
    std::vector<std::int32_t> dense_;
    std::unordered_map<std::int32_t, std::int32_t> sparse_;
};

// What the cells of a footprint grow by when each takes one more reference
// besides the `added` ones the batch gave it before. Throws FormatError when
// a cell would hold more than 5000, or does not lie where `loaded` has it.
std::int64_t FootprintGrowth(const CollisionFile& loaded, std::span<const std::uint8_t> old, std::int32_t size,
                             const AddedReferences& added, const std::vector<std::int32_t>& cells) {
    CellLookup places(loaded, old);
    const auto& sizes = BuildCellRecordSizeTable();
    std::int64_t growth = 0;
    for (const std::int32_t k : cells) {
        const CellPlace place = places.at(k);
        const std::int32_t o = place.offset;
        const std::int32_t had = place.count;
        const std::int32_t n = had + added[k];
        // n includes the batch's earlier additions, so refusing at kMaxCellReferences leaves the
        // cell at most full after this cube; a negative stored count is refused too.
        if (had < 0 || n >= kMaxCellReferences)
            throw FormatError(ErrorKind::InputRefused,
                              "cell " + std::to_string(k) + " already holds " + std::to_string(n) +
                                  " references; a cell takes at most " + std::to_string(kMaxCellReferences),
                              o);
        // A cell the batch entered before was checked then.
        if (added[k] == 0) {
            const std::int32_t S = sizes[static_cast<std::size_t>(had)];
            // The record must start at GridStart or later and end by `size`.
            if (o < loaded.GridStart || o > size - S)
                throw FormatError("cell " + std::to_string(k) + " does not lie where the file that was opened had it",
                                  o);
        }
        // Only the step from n to n + 1 is counted, 4 or 8 bytes by the table.
        growth += sizes[static_cast<std::size_t>(n) + 1] - sizes[static_cast<std::size_t>(n)];
    }
    return growth;
}

} // namespace

CubeBatch PlanCubeBatch(const CollisionFile& loaded, std::span<const std::uint8_t> old,
                        std::span<const BatchCube> cubes, std::size_t& at) {
    CubeBatch batch;
    // An empty batch returns before `at` is touched.
    if (cubes.empty()) return batch;
    // `at` names the cube being planned, so a throw tells the caller which cube was refused; it is
    // set to the cube count once all cubes pass.
    at = 0;
    // The first cube checks the file's layout as a single insertion does.
    const InsertionPlan first = MakeInsertionPlan(loaded, old, cubes[0].input, cubes[0].outsideGrid);
    std::int32_t maxNameOffset = 0;
    // The largest old name offset bounds the overflow check in the loop, since every old offset
    // grows with each new table entry.
    for (const std::int32_t offset : loaded.NameOffsets) maxNameOffset = std::max(maxNameOffset, offset);

    // How many cells the footprints hold in all, to size what counts the
    // references added; a cube refused below counts as none.
    std::size_t entered = 0;
    // A cube whose box or footprint throws is skipped here; the main loop meets the same error
    // with `at` pointing at that cube.
    for (const BatchCube& cube : cubes) {
        try {
            const CubeBox box = ComputeCubeBox(cube.input);
            entered += FindFootprintCells(loaded, box.minX, box.minZ, box.maxX, box.maxZ, cube.outsideGrid).size();
        } catch (const FormatError&) {}
    }
    AddedReferences added(static_cast<std::size_t>(loaded.CellCountX) * static_cast<std::size_t>(loaded.CellCountZ),
                          entered);
    std::vector<Entry> entries;
    // Running totals start from the first cube's plan and the loaded Cube count, and grow cube by
    // cube.
    std::int64_t size = first.T, dataOffset = first.B, objects = first.N, cubeCount = loaded.CubeCount;
    std::vector<std::uint8_t> names, records;
    for (std::size_t i = 0; i < cubes.size(); ++i) {
        at = i;
        const CubeInput& input = cubes[i].input;
        Refuse(input.material >= 0 && input.material < kMaterialCount,
               "the material code " + std::to_string(input.material) + " is outside 0 ... " +
                   std::to_string(kMaterialCount - 1));
        Refuse(!input.name.empty(), "the cube has no name");
        PlannedCube cube;
        cube.object = static_cast<std::int32_t>(objects);
        cube.cubeRecord = static_cast<std::int32_t>(cubeCount);
        cube.box = ComputeCubeBox(input);
        cube.storedName = input.name;
        // Names are stored at an odd length, e.g. "ab" becomes "ab1"; with the closing zero the
        // name then takes an even number of bytes.
        if (cube.storedName.size() % 2 == 0) cube.storedName += '1';
        Refuse(cube.storedName.size() < INT32_MAX / 2, "the name is too long");
        cube.cells = FindFootprintCells(loaded, cube.box.minX, cube.box.minZ, cube.box.maxX, cube.box.maxZ,
                                        cubes[i].outsideGrid)
                         .list();
        if (cube.cells.empty() && cubes[i].needCells) RefuseNoCells(cubes[i].outsideGrid);
        // Each new record follows the old records and those planned before it in the Cube section.
        const std::int64_t recordOffset = std::int64_t{kCubeRecordSize} * cubeCount;
        // Only a cube entered into cells needs its record within a reference's reach.
        if (!cube.cells.empty())
            Refuse(recordOffset <= kMaxRecordOffset,
                   "the new cube record would lie " + std::to_string(recordOffset) +
                       " bytes into the Cube section, beyond the reach of a cell reference (" +
                       std::to_string(kMaxRecordOffset) + ")",
                   ErrorKind::InputRefused, loaded.SectionStart(CollisionKind::Cube));
        cube.reference = EncodeReference(static_cast<std::uint32_t>(recordOffset), kCubeCode);
        // Cell places are checked against first.T, not the running size, together with the
        // references the batch gave before this cube.
        const std::int64_t growth = FootprintGrowth(loaded, old, first.T, added, cube.cells);
        const std::int64_t nameRecord = kNameRecordPrefix + 1 + static_cast<std::int64_t>(cube.storedName.size());
        const std::int64_t newDataOffset = dataOffset + kNameOffsetEntrySize + nameRecord;
        // Each cube adds one name table entry, its name record, its Cube record and the growth of
        // its cells.
        const std::int64_t newSize = size + kNameOffsetEntrySize + nameRecord + kCubeRecordSize + growth;
        Refuse(newDataOffset <= INT32_MAX, "the new DataOffset overflows 32-bit arithmetic", ErrorKind::Overflow);
        Refuse(newSize <= INT32_MAX, "the new file's size overflows 32-bit arithmetic", ErrorKind::Overflow);
        Refuse(objects < INT32_MAX && cubeCount < INT32_MAX, "the new ObjectCount overflows 32-bit arithmetic",
               ErrorKind::Overflow);
        // After i + 1 cubes, the largest old offset has moved by i + 1 table entries.
        Refuse(std::int64_t{maxNameOffset} + kNameOffsetEntrySize * static_cast<std::int64_t>(i + 1) <= INT32_MAX,
               "a name offset overflows 32-bit arithmetic when it moves by 4", ErrorKind::Overflow);
        // Entries and counts are recorded only after every check for this cube has passed.
        for (const std::int32_t k : cube.cells) {
            added.add(k);
            entries.push_back({k, static_cast<std::int32_t>(i)});
        }
        // The name record, and the Cube record with the object number it names.
        AppendI32(names, kNewNameRecordTag);
        names.insert(names.end(), cube.storedName.begin(), cube.storedName.end());
        names.push_back(0);
        // The Cube record is the code, two zero bytes and the material, then the object number and
        // the box's six bounds.
        records.insert(records.end(), {kCubeCode, 0, 0, static_cast<std::uint8_t>(input.material)});
        AppendI32(records, cube.object);
        for (float v : {cube.box.minX, cube.box.minY, cube.box.minZ, cube.box.maxX, cube.box.maxY, cube.box.maxZ})
            AppendF32(records, v);
        size = newSize;
        dataOffset = newDataOffset;
        ++objects;
        ++cubeCount;
        batch.cubes.push_back(std::move(cube));
    }
    at = cubes.size();

    const auto K = static_cast<std::int32_t>(cubes.size());
    SpliceList& splices = batch.splices;
    // One splice rewrites the bytes from the DataOffset field through the ObjectCount field with
    // the final totals.
    ByteSplice counts{kDataOffsetField, OldBytes(old, kDataOffsetField, kObjectCountField + 4), {}};
    AppendI32(counts.inserted, static_cast<std::int32_t>(dataOffset));
    AppendI32(counts.inserted, static_cast<std::int32_t>(objects));
    splices.push_back(std::move(counts));

    // Every old name moves by 4 for each new table entry; the new names
    // follow the old ones in order, each after the one before.
    ByteSplice table{kNameOffsetTable, OldBytes(old, kNameOffsetTable, first.E), {}};
    table.inserted.reserve(table.removed.size() + 4 * static_cast<std::size_t>(K));
    // Each old offset moves by K table entries, since the table grows by K entries in front of
    // every old name.
    for (const std::int32_t offset : loaded.NameOffsets) AppendI32(table.inserted, offset + kNameOffsetEntrySize * K);
    // The first new name lies past first.B plus the K new entries; each later one starts past the
    // record before it (prefix, stored name and its zero).
    std::int64_t nameAt = first.B + std::int64_t{kNameOffsetEntrySize} * K;
    for (const PlannedCube& cube : batch.cubes) {
        AppendI32(table.inserted, static_cast<std::int32_t>(nameAt));
        nameAt += kNameRecordPrefix + 1 + static_cast<std::int64_t>(cube.storedName.size());
    }
    // The byte before the first new name ends the last old one, whatever stood there.
    if (first.B > first.E) {
        // Here old bytes lie between the table's end and first.B, so the names go in a second
        // splice and those bytes stay where they are.
        splices.push_back(std::move(table));
        ByteSplice record{first.B - 1, OldBytes(old, first.B - 1, first.B), {0}};
        record.inserted.insert(record.inserted.end(), names.begin(), names.end());
        splices.push_back(std::move(record));
    } else {
        // Otherwise the new names follow the table directly, in the same splice.
        table.inserted.insert(table.inserted.end(), names.begin(), names.end());
        splices.push_back(std::move(table));
    }

    // The Cube count field is found relative to first.B from the first cube's plan.
    const std::int32_t cubeCountAt = first.B + Info(CollisionKind::Cube).countField;
    ByteSplice cubeCountSplice{cubeCountAt, OldBytes(old, cubeCountAt, std::int64_t{cubeCountAt} + 4), {}};
    AppendI32(cubeCountSplice.inserted, static_cast<std::int32_t>(cubeCount));
    splices.push_back(std::move(cubeCountSplice));
    // All new Cube records go in as one insertion at first.P.
    splices.push_back({first.P, {}, std::move(records)});
    // The cell splices come last, built from the entries gathered in the loop.
    CellSplices(loaded, old, entries, batch.cubes, splices);
    return batch;
}

} // namespace velkar
