#include "insert/InsertionUndo.h"

#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "insert/CellRecordSizeTable.h"
#include "insert/CubeInsertion.h"
#include "insert/StreamOut.h"
#include "insert/WindowingSink.h"
#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "storage/AtomicReplace.h"
#include "storage/FileError.h"
#include "storage/MappedFile.h"
#include "storage/SplicedWrite.h"
#include "storage/ThreadedSink.h"

namespace velkar {
namespace {

using namespace layout;

// Where the insertion put things in the file after it, and what undoing it takes away.
struct Removal {
    std::int64_t E = 0;             // the end of the old name table
    std::int64_t newDataOffset = 0; // DataOffset after the insertion
    std::int64_t moved = 0;         // how far the insertion moved the descriptor: name entry and record
    std::int64_t cubeAt = 0;        // where the new cube record lies
    std::int64_t largestShrink = 0; // what undoing takes away at most
};

// The new cube record as the insertion wrote it.
std::array<std::uint8_t, kCubeRecordSize> CubeRecordOf(const InsertionRecord& r) {
    std::array<std::uint8_t, kCubeRecordSize> bytes{};
    bytes[0] = kCubeCode;
    bytes[kCubeMaterial] = static_cast<std::uint8_t>(r.input.material);
    PutI32(bytes.data() + kCubeObjectIndex, r.objectCount);
    const float box[6] = {r.box.minX, r.box.minY, r.box.minZ, r.box.maxX, r.box.maxY, r.box.maxZ};
    for (std::size_t c = 0; c < 6; ++c) PutF32(bytes.data() + kCubeMinX + 4 * c, box[c]);
    return bytes;
}

bool Holds(std::span<const std::uint8_t> bytes, std::int64_t at, std::span<const std::uint8_t> expected) {
    return at >= 0 && static_cast<std::uint64_t>(at) <= bytes.size() &&
           bytes.size() - static_cast<std::uint64_t>(at) >= expected.size() &&
           std::equal(expected.begin(), expected.end(), bytes.begin() + at);
}

// Checks that `f`, parsed from `bytes`, holds what the insertion of `r`
// wrote outside the grid, and works out the removal; nothing when it does not.
std::optional<Removal> PlanRemoval(const CollisionFile& f, std::span<const std::uint8_t> bytes,
                                   const InsertionRecord& r) {
    Removal plan;
    const std::int64_t L = static_cast<std::int64_t>(r.input.name.size());
    plan.E = kNameOffsetTable + std::int64_t{kNameOffsetEntrySize} * r.objectCount;
    plan.moved = kNameOffsetEntrySize + kNameRecordPrefix + L + 1;
    plan.newDataOffset = r.dataOffset + plan.moved;
    plan.cubeAt = r.cubeEnd + plan.moved;
    const ByteReader reader(bytes);
    if (r.objectCount < 0 || r.dataOffset < plan.E || f.DataOffset != plan.newDataOffset ||
        f.ObjectCount != std::int64_t{r.objectCount} + 1 || f.CubeCount != std::int64_t{r.cubeCount} + 1 ||
        f.SectionStart(CollisionKind::RotationalCube) != plan.cubeAt + kCubeRecordSize ||
        reader.word(plan.E) != static_cast<std::uint32_t>(r.dataOffset + kNameOffsetEntrySize))
        return std::nullopt;
    std::vector<std::uint8_t> name(4);
    PutI32(name.data(), kNewNameRecordTag);
    name.insert(name.end(), r.input.name.begin(), r.input.name.end());
    name.push_back(0);
    if (!Holds(bytes, r.dataOffset + kNameOffsetEntrySize, name) || !Holds(bytes, plan.cubeAt, CubeRecordOf(r)))
        return std::nullopt;
    // The footprint must be a rectangle of this grid.
    const Footprint& cells = r.cells;
    if (!cells.empty() &&
        (f.CellCountX <= 0 || cells.width() != f.CellCountX || cells.first() < 1 || cells.columns() > f.CellCountX ||
         (cells.first() - 1) % f.CellCountX + cells.columns() > f.CellCountX ||
         std::int64_t{cells.first()} + std::int64_t{f.CellCountX} * (cells.rows() - 1) + cells.columns() - 1 >
             std::int64_t{f.CellCountX} * f.CellCountZ))
        return std::nullopt;
    plan.largestShrink = plan.moved + kCubeRecordSize + 8 * static_cast<std::int64_t>(cells.size());
    return plan;
}

// Writes the file before the insertion from `bytes`, the file after it, into
// `sink`; refuses, having written part of it at most, a footprint cell that
// does not start with the new reference, or a result of another size than `sizeBefore`.
void WriteFileWithoutCube(const CollisionFile& f, std::span<const std::uint8_t> bytes, const InsertionRecord& r,
                          const Removal& plan, std::int64_t sizeBefore, ByteSink& sink) {
    StreamOut out(sink, bytes);
    out.copy(0, kDataOffsetField);
    out.i32(r.dataOffset);
    out.i32(r.objectCount);
    out.copy(kObjectCountField + 4, kNameOffsetTable);
    out.movedI32s(kNameOffsetTable, static_cast<std::size_t>(r.objectCount), -kNameOffsetEntrySize);
    // The old name records, but for the byte before DataOffset, which the new record's NUL replaced.
    if (r.dataOffset > plan.E) {
        out.copy(plan.E + kNameOffsetEntrySize, r.dataOffset + kNameOffsetEntrySize - 1);
        out.byte(r.byteBeforeData);
    }
    const std::int64_t cubeCountAt = plan.newDataOffset + Info(CollisionKind::Cube).countField;
    out.copy(plan.newDataOffset, cubeCountAt);
    out.i32(r.cubeCount);
    out.copy(cubeCountAt + 4, plan.cubeAt);

    const auto& sizes = BuildCellRecordSizeTable();
    CellLookup cells(f, bytes);
    const ByteReader reader(bytes);
    std::int64_t from = plan.cubeAt + kCubeRecordSize;
    for (const std::int32_t k : r.cells) {
        const CellPlace place = cells.at(k);
        const std::int32_t n = place.count;
        // An insertion leaves at most kMaxCellReferences in a cell, the reference it added first.
        if (n < 1 || n > kMaxCellReferences || reader.word(std::int64_t{place.offset} + kCellHeaderSize) != r.reference)
            RefuseOtherBytes(f.FilePath);
        out.copy(from, place.offset);
        out.shrunkCell(place.offset, n, sizes[static_cast<std::size_t>(n) - 1]);
        from = std::int64_t{place.offset} + sizes[static_cast<std::size_t>(n)];
    }
    out.copy(from, static_cast<std::int64_t>(bytes.size()));
    out.flush();
    if (out.position() != sizeBefore) RefuseOtherBytes(f.FilePath);
}

// `bytes` parsed, and the removal of the insertion of `record` from them;
// nothing when they do not read or do not hold the insertion.
std::optional<std::pair<CollisionFile, Removal>> ReadInserted(std::span<const std::uint8_t> bytes,
                                                              const InsertionRecord& record, const std::string& path) {
    std::optional<CollisionFile> parsed;
    try {
        parsed.emplace(ParseCollisionFile(bytes, ParseDepth::Checked));
    } catch (const FormatError&) {
        // The insertion left a file that reads; this one was changed since, without its stamp showing it.
        return std::nullopt;
    }
    parsed->FilePath = path;
    const std::optional<Removal> plan = PlanRemoval(*parsed, bytes, record);
    if (!plan) return std::nullopt;
    return std::pair{std::move(*parsed), *plan};
}

} // namespace

std::vector<std::uint8_t> BuildFileWithoutCube(std::span<const std::uint8_t> after, const InsertionRecord& record,
                                               std::int64_t sizeBefore) {
    const auto inserted = ReadInserted(after, record, "the file");
    if (!inserted) RefuseOtherBytes("the file");
    VectorSink sink;
    WriteFileWithoutCube(inserted->first, after, record, inserted->second, sizeBefore, sink);
    return std::move(sink.bytes);
}

FileStamp UndoInsertion(const std::string& path, const FileStamp& expected, const InsertionRecord& record,
                        std::int64_t sizeBefore, FileSystem& fs) {
    MappedFile after(path, fs);
    RequireUnchanged(after.stamp(), expected, path);
    std::optional<std::pair<CollisionFile, Removal>> inserted;
    ReadMapped(after, [&] { inserted = ReadInserted(after.bytes(), record, path); });
    if (!inserted) RefuseOtherBytes(path);
    const CollisionFile& parsed = inserted->first;
    const Removal& plan = inserted->second;
    return ReplaceFile(
        path, expected,
        [&](ByteSink& sink) {
            WindowingSink window(sink, after, 0, plan.largestShrink, ReadPages::GivenBack);
            // Outside ReadMapped, as in InsertCube.
            ThreadedSink threaded(window, sizeBefore);
            ReadMapped(after, [&] { WriteFileWithoutCube(parsed, after.bytes(), record, plan, sizeBefore, threaded); });
            threaded.finish();
        },
        fs);
}

FileStamp RedoInsertion(const std::string& path, const FileStamp& expected, const InsertionRecord& record,
                        FileSystem& fs) {
    std::optional<CollisionFile> loaded;
    ReadCollisionFile(
        path, ParseDepth::Checked,
        [&](CollisionFile& f) {
            // Nothing here reads a name; the mapping they lie in ends with this call.
            f.KeepNameBytes(nullptr);
            loaded.emplace(std::move(f));
        },
        fs);
    if (!(loaded->Stamp == expected) || !(CubeFootprint(*loaded, record.input, record.outsideGrid) == record.cells))
        RefuseOtherBytes(path);
    InsertOptions options;
    options.state = NewState::Summary;
    options.readPages = ReadPages::GivenBack;
    options.outsideGrid = record.outsideGrid;
    return InsertCube(*loaded, record.input, fs, options).file.Stamp;
}

} // namespace velkar
