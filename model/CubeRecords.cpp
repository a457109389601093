/*
 * Decodes records of the Cube section into CubeRecordBox values, either from bytes already in
 * memory or straight from the file on disk, and reduces them to ground-plane footprints. Each
 * reader first checks the requested range against CubeCount through RangeStart, then checks that
 * the bytes exist, then decodes them with ParseRecords. The disk reader refuses a file whose stamp
 * no longer matches file.Stamp before reading anything. Footprints drops blank records.
 */
#include "model/CubeRecords.h"

#include <algorithm>
#include <string>

#include "model/ByteReader.h"
#include "model/FormatError.h"
#include "storage/FileStamp.h"
#include "storage/ReadOnlyFile.h"

namespace velkar {

using namespace layout;

namespace {

// Refuses a range outside the Cube section; returns its first byte in the file.
std::int64_t RangeStart(const CollisionFile& file, std::int32_t first, std::int32_t count) {
    // Written as a subtraction rather than first + count > CubeCount, so the test cannot overflow.
    // With CubeCount 10, first 8 and count 3, the test finds 10 - 8 = 2 < 3 and refuses.
    if (first < 0 || count < 0 || first > file.CubeCount || file.CubeCount - first < count)
        throw FormatError(ErrorKind::InputRefused,
                          "cube records " + std::to_string(first) + " ... " +
                              std::to_string(static_cast<std::int64_t>(first) + count - 1) +
                              " lie outside the Cube section (" + std::to_string(file.CubeCount) + " records)",
                          file.SectionStart(CollisionKind::Cube));
    // The multiplication is done in 64 bits, so a large record index cannot overflow.
    return file.SectionStart(CollisionKind::Cube) + static_cast<std::int64_t>(first) * kCubeRecordSize;
}

// Appends to `out` the `count` whole records that `records` holds.
void ParseRecords(std::span<const std::uint8_t> records, std::int64_t count, std::vector<CubeRecordBox>& out) {
    static const std::string kWhat = "a cube record";
    const ByteReader reader(records);
    // Checks once that the whole span holds `count` records before any field is decoded.
    reader.require(0, count * kCubeRecordSize, kWhat);
    const std::size_t first = out.size();
    // New records go after those `out` already holds, so the pieces that the disk reader decodes
    // add up in record order.
    out.resize(first + static_cast<std::size_t>(count));
    for (std::int64_t r = 0; r < count; ++r) {
        const std::int64_t at = r * kCubeRecordSize;
        // Covers the bytes from MinX to the end of the record; the record is blank only when all
        // of these are zero.
        const auto box = records.subspan(static_cast<std::size_t>(at + kCubeMinX), kCubeRecordSize - kCubeMinX);
        CubeRecordBox& c = out[first + static_cast<std::size_t>(r)];
        c.objectIndex = reader.i32(at + kCubeObjectIndex, kWhat);
        c.blank = std::all_of(box.begin(), box.end(), [](std::uint8_t b) { return b == 0; });
        // Floats in record order: MinX, MinY, MinZ, MaxX, MaxY, MaxZ.
        float* fields[] = {&c.minX, &c.minY, &c.minZ, &c.maxX, &c.maxY, &c.maxZ};
        // The six floats lie 4 bytes apart, starting at kCubeMinX.
        for (std::int64_t f = 0; f < 6; ++f) *fields[f] = reader.f32(at + kCubeMinX + 4 * f, kWhat);
    }
}

std::vector<CubeBoxXZ> Footprints(const std::vector<CubeRecordBox>& records) {
    std::vector<CubeBoxXZ> boxes;
    boxes.reserve(records.size());
    for (const CubeRecordBox& c : records)
        if (!c.blank) boxes.push_back(c.footprint());
    return boxes;
}

} // namespace

std::vector<CubeRecordBox> ReadCubeRecords(const CollisionFile& file, std::span<const std::uint8_t> bytes,
                                           std::int32_t first, std::int32_t count) {
    const std::int64_t start = RangeStart(file, first, count);
    const std::int64_t length = static_cast<std::int64_t>(count) * kCubeRecordSize;
    // A range inside the section can still run past the end of a short `bytes`.
    ByteReader(bytes).require(start, length, "the Cube section (" + std::to_string(file.CubeCount) + " records)");
    std::vector<CubeRecordBox> out;
    ParseRecords(bytes.subspan(static_cast<std::size_t>(start), static_cast<std::size_t>(length)), count, out);
    return out;
}

std::vector<CubeRecordBox> ReadCubeRecords(const CollisionFile& file, std::int32_t first, std::int32_t count,
                                           FileSystem& fs) {
    const std::int64_t start = RangeStart(file, first, count);
    const std::int64_t length = static_cast<std::int64_t>(count) * kCubeRecordSize;
    ReadOnlyFile in(file.FilePath, fs);
    // The stamp is compared before any read, so that bytes from a file changed by another program
    // are never decoded.
    const FileStamp now = StampOf(in.status());
    RequireUnchanged(now, file.Stamp, file.FilePath);
    // `start > now.size` is tested first, so `now.size - start` is never negative.
    if (start > now.size || now.size - start < length)
        throw FormatError(ErrorKind::PastEnd,
                          "the Cube section (" + std::to_string(file.CubeCount) + " records) at offset " +
                              std::to_string(start) + " runs past the end of the file (" + std::to_string(now.size) +
                              " bytes)",
                          start);
    // In pieces through one buffer: the bytes are decoded while still in
    // cache, and no second section-sized block of memory is touched.
    constexpr std::int32_t kPiece = 32768; // records
    std::vector<CubeRecordBox> out;
    out.reserve(static_cast<std::size_t>(count));
    // The buffer is sized for one piece. With count 70000, pieces of 32768, 32768 and 4464 records
    // pass through it.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min(count, kPiece)) * kCubeRecordSize);
    for (std::int32_t done = 0; done < count;) {
        const std::int32_t n = std::min(kPiece, count - done);
        const std::size_t size = static_cast<std::size_t>(n) * kCubeRecordSize;
        // Each piece is read from the offset of its first record, and the read throws when the
        // file ends early.
        in.read(bytes.data(), size, start + static_cast<std::int64_t>(done) * kCubeRecordSize);
        ParseRecords(std::span<const std::uint8_t>(bytes.data(), size), n, out);
        done += n;
    }
    return out;
}

std::vector<CubeRecordBox> ReadCubeSection(const CollisionFile& file, FileSystem& fs) {
    // Asks for the whole Cube section, records 0 through CubeCount - 1.
    return ReadCubeRecords(file, 0, file.CubeCount, fs);
}

std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, std::span<const std::uint8_t> bytes) {
    return Footprints(ReadCubeRecords(file, bytes, 0, file.CubeCount));
}

std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, FileSystem& fs) {
    return Footprints(ReadCubeSection(file, fs));
}

} // namespace velkar
