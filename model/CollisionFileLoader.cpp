#include "model/CollisionFileLoader.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include "model/ByteReader.h"
#include "model/CellGrid.h"
#include "model/CheckedInt.h"
#include "model/FormatError.h"
#include "model/GridCheck.h"
#include "storage/MappedFile.h"

namespace velkar {
namespace {

using namespace layout;

std::int32_t FieldAt(std::int32_t base, std::int32_t relative, const std::string& name) {
    return CheckedAdd(base, relative, "the offset of " + name, base);
}

std::int32_t NonNegative(const ByteReader& reader, std::int32_t offset, const std::string& name) {
    std::int32_t v = reader.i32(offset, name);
    if (v < 0)
        throw FormatError(name + " " + std::to_string(v) + " at offset " + std::to_string(offset) + " is negative",
                          offset);
    return v;
}

enum class KeepNames { No, Copy, InPlace };

// Reads the name table into f.NameOffsets and checks that every 30-byte
// window lies inside the file; keeps the bytes the windows cover, from the
// first window's start to the last one's end, as a copy or in place.
void ReadNames(const ByteReader& reader, CollisionFile& f, KeepNames keep) {
    const std::int32_t N = f.ObjectCount;
    // Each offset is read once: the names are shown from the values checked
    // here, never from the file's table again, which another program may
    // change under a mapping. The table was checked whole: it is read
    // without a message per entry.
    std::vector<std::int32_t>& offsets = f.NameOffsets;
    offsets.resize(static_cast<std::size_t>(N));
    // Windows lie between the least and the greatest offset: when those two
    // fit, all do, and only a refused window is looked for entry by entry.
    std::int32_t low = INT32_MAX, high = INT32_MIN;
    for (std::int32_t i = 0; i < N; ++i) {
        const auto o =
            static_cast<std::int32_t>(reader.word(kNameOffsetTable + std::int64_t{kNameOffsetEntrySize} * i));
        offsets[static_cast<std::size_t>(i)] = o;
        low = std::min(low, o);
        high = std::max(high, o);
    }
    const std::int64_t first = std::int64_t{low} + kNameRecordPrefix,
                       last = std::int64_t{high} + kNameRecordPrefix + kNameWindow;
    if (N > 0 && !(reader.fits(first, kNameWindow) && reader.fits(last - kNameWindow, kNameWindow))) {
        for (std::int32_t i = 0; i < N; ++i) {
            const std::int32_t o = offsets[static_cast<std::size_t>(i)];
            if (reader.fits(std::int64_t{o} + kNameRecordPrefix, kNameWindow)) continue;
            const std::string what = "object " + std::to_string(i) + "'s name";
            const std::int32_t at = CheckedAdd(o, kNameRecordPrefix, "the offset of " + what,
                                               kNameOffsetTable + kNameOffsetEntrySize * i);
            reader.require(at, kNameWindow, what);
        }
    }
    if (keep == KeepNames::No) return;
    auto kept = std::make_shared<NameBytes>();
    if (N > 0) {
        kept->base = first;
        const auto covered = reader.bytes(first, last - first, "the names");
        if (keep == KeepNames::InPlace) kept->inPlace = covered;
        else kept->bytes.assign(covered.begin(), covered.end());
    }
    f.KeepNameBytes(std::move(kept));
}

// The names, as far as `depth` parses them, of `f`, parsed to Summary.
void ParseNames(const ByteReader& reader, CollisionFile& f, ParseDepth depth, bool namesInPlace) {
    if (depth == ParseDepth::Summary) return;
    // Names read in place cost nothing to keep: a checked parse keeps them
    // so, and only the editor's keeps a copy.
    ReadNames(reader, f,
              namesInPlace                 ? KeepNames::InPlace
              : depth == ParseDepth::Whole ? KeepNames::Copy
                                           : KeepNames::No);
}

// What a walk over the grid keeps at `depth`, which walks it.
CellTables GridTables(ParseDepth depth) { return depth == ParseDepth::Whole ? CellTables::Whole : CellTables::Index; }

// All that `depth` parses but the walk over the cell grid.
CollisionFile ParseBeforeGrid(const ByteReader& reader, ParseDepth depth, bool namesInPlace) {
    CollisionFile f;
    f.FileSize = reader.size();

    const std::int32_t B = reader.i32(kDataOffsetField, "DataOffset");
    const std::int32_t N = NonNegative(reader, kObjectCountField, "ObjectCount");
    f.DataOffset = B;
    f.ObjectCount = N;

    std::array<std::int32_t, kKindCount> counts{};
    for (const auto& k : kKinds) {
        const std::string name = std::string(k.name) + "Count";
        counts[Index(k.kind)] = NonNegative(reader, FieldAt(B, k.countField, name), name);
    }
    f.Mesh4dsCount = counts[Index(CollisionKind::Mesh4ds)];
    f.RotationalCubeCount = counts[Index(CollisionKind::RotationalCube)];
    f.CubeCount = counts[Index(CollisionKind::Cube)];
    f.SphereCount = counts[Index(CollisionKind::Sphere)];
    f.PlaneCount = counts[Index(CollisionKind::Plane)];
    f.CylinderCount = counts[Index(CollisionKind::Cylinder)];
    f.CellCountX = NonNegative(reader, FieldAt(B, kCellCountX, "CellCountX"), "CellCountX");
    f.CellCountZ = NonNegative(reader, FieldAt(B, kCellCountZ, "CellCountZ"), "CellCountZ");

    // Section starts, in file order; each section must lie inside the file.
    const std::int32_t boundaries = CheckedAdd(CheckedAdd(f.CellCountX, f.CellCountZ, "CellCountX + CellCountZ"),
                                               kBoundaryExtra, "CellCountX + CellCountZ + 2");
    std::int32_t start = CheckedAdd(FieldAt(B, kDescriptorFixedSize, "the boundary values"),
                                    CheckedMul(kBoundaryEntrySize, boundaries, "the size of the boundary values"),
                                    "the start of the Mesh4ds section");
    for (CollisionKind kind : kSectionOrder) {
        const KindInfo& k = Info(kind);
        const std::int32_t count = counts[Index(kind)];
        const std::string section = "the " + std::string(k.name) + " section (" + std::to_string(count) +
                                    " records of " + std::to_string(k.recordSize) + " bytes)";
        const std::int32_t size = CheckedMul(count, k.recordSize, "the size of " + section, start);
        reader.require(start, size, section);
        f.SectionStarts[Index(kind)] = start;
        start = CheckedAdd(start, size, "the end of " + section, start);
    }
    f.GridStart = CheckedAdd(start, kGapBeforeGrid, "GridStart", start);
    reader.require(start, kGapBeforeGrid, "the 4 bytes before the cell grid");

    f.ClipAreaMinX = reader.f32(FieldAt(B, kClipAreaMinX, "ClipAreaMinX"), "ClipAreaMinX");
    f.ClipAreaMinZ = reader.f32(FieldAt(B, kClipAreaMinZ, "ClipAreaMinZ"), "ClipAreaMinZ");
    f.ClipAreaMaxX = reader.f32(FieldAt(B, kClipAreaMaxX, "ClipAreaMaxX"), "ClipAreaMaxX");
    f.ClipAreaMaxZ = reader.f32(FieldAt(B, kClipAreaMaxZ, "ClipAreaMaxZ"), "ClipAreaMaxZ");
    f.CellStepX = reader.f32(FieldAt(B, kCellStepX, "CellStepX"), "CellStepX");
    f.CellStepZ = reader.f32(FieldAt(B, kCellStepZ, "CellStepZ"), "CellStepZ");
    f.SizeLimit = reader.f32(FieldAt(B, kSizeLimit, "SizeLimit"), "SizeLimit");

    // The name table itself lies inside the file at every depth.
    reader.require(kNameOffsetTable, CheckedMul(N, kNameOffsetEntrySize, "the size of the name table"),
                   "the name table (" + std::to_string(N) + " entries)");
    ParseNames(reader, f, depth, namesInPlace);
    return f;
}


// Runs `read` on `file` under ReadMapped's guard. A refusal of the contents
// of a file that changed on disk meanwhile is told as that change: what was
// read may have been a change half made by a program that takes no lock.
void ReadWhileUnchanged(const MappedFile& file, const std::function<void()>& read) {
    try {
        ReadMapped(file, read);
    } catch (const FormatError&) {
        if (file.changedOnDisk()) FailAsChangedWhileRead(file.path());
        throw;
    }
}

// Parses `file`'s mapping to `depth`. A parse that reads the names and walks
// the grid (every depth but Summary) walks it on a thread of its own while it
// reads the names: the two are apart in the file and in the state, and a
// large grid takes as long as its names. What either refuses is told as the
// parse in order would tell it: the names first.
CollisionFile ParseMapped(MappedFile& file, ParseDepth depth, bool namesInPlace,
                          const std::function<void(std::int64_t)>& passed) {
    const ByteReader reader(file.bytes());
    CollisionFile f;
    if (depth == ParseDepth::Summary) {
        ReadWhileUnchanged(file, [&] { f = ParseCollisionFile(file.bytes(), depth, passed, namesInPlace); });
        return f;
    }
    ReadWhileUnchanged(file, [&] { f = ParseBeforeGrid(reader, ParseDepth::Summary, namesInPlace); });
    // The names, before the grid, stay mapped while they are read.
    file.KeepBefore(f.GridStart);
    try {
        GridCheck walk(file, reader, f, GridTables(depth), passed);
        ReadMapped(file, [&] { ParseNames(reader, f, depth, namesInPlace); });
        walk.moveInto(f);
    } catch (const FormatError&) {
        if (file.changedOnDisk()) FailAsChangedWhileRead(file.path());
        throw;
    }
    return f;
}

} // namespace

CollisionFile ParseCollisionFile(std::span<const std::uint8_t> bytes, ParseDepth depth,
                                 const std::function<void(std::int64_t)>& passed, bool namesInPlace) {
    const ByteReader reader(bytes);
    CollisionFile f = ParseBeforeGrid(reader, depth, namesInPlace);
    if (depth != ParseDepth::Summary) LoadCellGrid(reader, f, passed, GridTables(depth));
    return f;
}

CollisionFile ParseBeforeCellGrid(std::span<const std::uint8_t> bytes) {
    return ParseBeforeGrid(ByteReader(bytes), ParseDepth::Checked, false);
}

CollisionFile LoadCollisionFile(const std::string& path, FileSystem& fs, ParseDepth depth) {
    MappedFile file(path, fs, MappedFile::Pages::OnTouch, MappedFile::Lock::Shared);
    // The grid is walked front to back: a stretch of it is kept resident at a time.
    CollisionFile f = ParseMapped(file, depth, false, [&](std::int64_t at) { file.KeepOnly(at, at + (4 << 20)); });
    f.FilePath = path;
    f.Stamp = file.stamp();
    return f;
}

void ReadCollisionFile(const std::string& path, ParseDepth depth, const std::function<void(CollisionFile&)>& use,
                       FileSystem& fs) {
    MappedFile file(path, fs, MappedFile::Pages::OnTouch, MappedFile::Lock::Shared);
    CollisionFile f = ParseMapped(file, depth, true, {});
    f.FilePath = path;
    f.Stamp = file.stamp();
    ReadWhileUnchanged(file, [&] { use(f); });
}

void ReadCollisionFile(const std::string& path, ParseDepth depth,
                       const std::function<void(CollisionFile&, GridCheck&)>& use, FileSystem& fs) {
    if (depth != ParseDepth::Checked)
        throw std::invalid_argument("only a checked parse checks the grid alongside its reader");
    MappedFile file(path, fs, MappedFile::Pages::OnTouch, MappedFile::Lock::Shared);
    const ByteReader reader(file.bytes());
    CollisionFile f;
    ReadWhileUnchanged(file, [&] { f = ParseBeforeGrid(reader, ParseDepth::Summary, true); });
    f.FilePath = path;
    f.Stamp = file.stamp();
    try {
        // The summary places the grid. Declared after the mapping, so that the
        // walk has ended before the mapping goes, however the rest ends; the
        // names are refused before the grid, as a parse in order would.
        GridCheck check(file, reader, f, GridTables(depth));
        ReadMapped(file, [&] {
            ParseNames(reader, f, depth, true);
            use(f, check);
        });
        check.wait();
    } catch (const FormatError&) {
        if (file.changedOnDisk()) FailAsChangedWhileRead(path);
        throw;
    }
}

} // namespace velkar
