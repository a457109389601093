#include "model/CubeRecords.h"

#include <algorithm>

#include "model/ByteReader.h"
#include "model/FileContents.h"
#include "model/FileStamp.h"
#include "model/FormatError.h"

namespace velkar {

using namespace layout;

std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, std::span<const std::uint8_t> bytes) {
    const ByteReader reader(bytes);
    const std::int64_t start = file.SectionStart(CollisionKind::Cube);
    const std::int64_t count = file.CubeCount;
    reader.require(start, count * kCubeRecordSize,
                   "the Cube section (" + std::to_string(count) + " records)");
    constexpr std::int32_t kBoxSize = kCubeRecordSize - kCubeMinX;  // six floats
    std::vector<CubeBoxXZ> boxes;
    boxes.reserve(static_cast<std::size_t>(count));
    for (std::int64_t r = 0; r < count; ++r) {
        const std::int64_t box = start + r * kCubeRecordSize + kCubeMinX;
        auto raw = reader.bytes(box, kBoxSize, "cube record " + std::to_string(r));
        if (std::all_of(raw.begin(), raw.end(), [](std::uint8_t b) { return b == 0; })) continue;
        // Floats in record order: MinX, MinY, MinZ, MaxX, MaxY, MaxZ.
        boxes.push_back({reader.f32(box, "CubeMinX"), reader.f32(box + 8, "CubeMinZ"),
                         reader.f32(box + 12, "CubeMaxX"), reader.f32(box + 20, "CubeMaxZ")});
    }
    return boxes;
}

std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, FileSystem& fs) {
    FileContents contents = ReadWholeFile(file.FilePath, fs);
    RequireUnchanged(contents.stamp, file.Stamp, file.FilePath);
    return ReadCubeBoxes(file, contents.bytes);
}

} // namespace velkar
