#include "model/CollisionFileLoader.h"

#include <cstring>

#include "model/ByteReader.h"
#include "model/CellGrid.h"
#include "model/CheckedInt.h"
#include "model/FileContents.h"

namespace velkar {
namespace {

using namespace layout;

std::int32_t FieldAt(std::int32_t base, std::int32_t relative, const std::string& name) {
    return CheckedAdd(base, relative, "the offset of " + name, base);
}

std::int32_t NonNegative(const ByteReader& reader, std::int32_t offset, const std::string& name) {
    std::int32_t v = reader.i32(offset, name);
    if (v < 0)
        throw FormatError(name + " " + std::to_string(v) + " at offset " + std::to_string(offset) +
                              " is negative",
                          offset);
    return v;
}

} // namespace

CollisionFile ParseCollisionFile(std::span<const std::uint8_t> bytes, ParseDepth depth) {
    const ByteReader reader(bytes);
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
    const std::int32_t boundaries = CheckedAdd(
        CheckedAdd(f.CellCountX, f.CellCountZ, "CellCountX + CellCountZ"), kBoundaryExtra,
        "CellCountX + CellCountZ + 2");
    std::int32_t start = CheckedAdd(
        FieldAt(B, kDescriptorFixedSize, "the boundary values"),
        CheckedMul(kBoundaryEntrySize, boundaries, "the size of the boundary values"),
        "the start of the Mesh4ds section");
    for (CollisionKind kind : kSectionOrder) {
        const KindInfo& k = Info(kind);
        const std::int32_t count = counts[Index(kind)];
        const std::string section = "the " + std::string(k.name) + " section (" +
                                    std::to_string(count) + " records of " +
                                    std::to_string(k.recordSize) + " bytes)";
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

    // The name table and the 30-byte window of every name.
    reader.require(kNameOffsetTable, CheckedMul(N, kNameOffsetEntrySize, "the size of the name table"),
                   "the name table (" + std::to_string(N) + " entries)");
    // A file holds many names: the messages are made only when a check fails.
    static const std::string kNameOffset = "a name offset";  // the whole table was checked above
    f.NameOffsets.resize(static_cast<std::size_t>(N));
    for (std::int32_t i = 0; i < N; ++i)
        f.NameOffsets[i] = reader.i32(kNameOffsetTable + kNameOffsetEntrySize * i, kNameOffset);
    const bool whole = depth == ParseDepth::Whole;
    const bool names = depth != ParseDepth::Summary;
    if (names) f.ObjectNames.resize(static_cast<std::size_t>(N));
    for (std::int32_t i = 0; i < N; ++i) {
        const std::int64_t start = std::int64_t{f.NameOffsets[i]} + kNameRecordPrefix;
        if (start >= 0 && start <= reader.size() - kNameWindow) {
            if (names) std::memcpy(f.ObjectNames[i].data(), bytes.data() + start, kNameWindow);
            continue;
        }
        const std::string what = "object " + std::to_string(i) + "'s name";
        const std::int32_t at = CheckedAdd(f.NameOffsets[i], kNameRecordPrefix, "the offset of " + what,
                                           kNameOffsetTable + kNameOffsetEntrySize * i);
        auto window = reader.bytes(at, kNameWindow, what);
        std::copy(window.begin(), window.end(), f.ObjectNames[i].begin());
    }

    LoadCellGrid(reader, f, whole);
    return f;
}

CollisionFile LoadCollisionFile(const std::string& path, FileSystem& fs) {
    FileContents contents = ReadWholeFile(path, fs);
    CollisionFile f = ParseCollisionFile(contents.bytes);
    f.FilePath = path;
    f.Stamp = contents.stamp;
    return f;
}

} // namespace velkar
