/*
 * Turns a stored Cube record back into the centre, extents and material a change starts from. It
 * also tells whether ComputeCubeBox reproduces the stored box exactly. ReadCubeRecordShape reads
 * only that record's bytes from disk, after checking that the file is unchanged since it was
 * loaded and that the record is not blank. ShapeOfCubeRecord decodes those bytes.
 */
#include "insert/CubeRecordShape.h"

#include <algorithm>
#include <array>
#include <bit>
#include <string>

#include "model/ByteReader.h"
#include "model/FormatError.h"
#include "storage/FileStamp.h"
#include "storage/ReadOnlyFile.h"

namespace velkar {

using namespace layout;

CubeInput CubeShapeOfBox(const CubeBox& box, int material) {
    CubeInput shape;
    // Sums and differences of two floats are exact in 64-bit, so the centre
    // less half the extent gives the stored minimum back.
    shape.x = (double{box.minX} + box.maxX) / 2;
    shape.y = (double{box.minY} + box.maxY) / 2;
    shape.z = (double{box.minZ} + box.maxZ) / 2;
    // With minX 1 and maxX 4, x is 2.5 and l is 3, and ComputeCubeBox gives back 2.5 − 1.5 = 1 and
    // 2.5 + 1.5 = 4.
    shape.l = double{box.maxX} - box.minX;
    shape.h = double{box.maxY} - box.minY;
    shape.b = double{box.maxZ} - box.minZ;
    shape.material = material;
    return shape;
}

// Comparing bit patterns treats 0.0 and −0.0 as different, and two NaNs with the same bits as
// equal.
bool SameBox(const CubeBox& a, const CubeBox& b) {
    const std::array<float, 6> x{a.minX, a.minY, a.minZ, a.maxX, a.maxY, a.maxZ};
    const std::array<float, 6> y{b.minX, b.minY, b.minZ, b.maxX, b.maxY, b.maxZ};
    for (std::size_t i = 0; i < x.size(); ++i)
        if (std::bit_cast<std::uint32_t>(x[i]) != std::bit_cast<std::uint32_t>(y[i])) return false;
    return true;
}

CubeRecordShape ShapeOfCubeRecord(std::int32_t record, std::span<const std::uint8_t> bytes) {
    static const std::string kWhat = "a cube record";
    const ByteReader reader(bytes);
    // Refuses a span shorter than a record before any field is read.
    reader.require(0, kCubeRecordSize, kWhat);
    CubeRecordShape out;
    out.record = record;
    out.objectIndex = reader.i32(kCubeObjectIndex, kWhat);
    // Floats in record order: MinX, MinY, MinZ, MaxX, MaxY, MaxZ.
    const std::array<float*, 6> fields{&out.box.minX, &out.box.minY, &out.box.minZ,
                                       &out.box.maxX, &out.box.maxY, &out.box.maxZ};
    for (std::size_t f = 0; f < fields.size(); ++f)
        *fields[f] = reader.f32(kCubeMinX + 4 * static_cast<std::int64_t>(f), kWhat);
    // The material byte is passed on as stored, without a range check, so it can exceed the
    // highest material code.
    out.shape = CubeShapeOfBox(out.box, bytes[kCubeMaterial]);
    try {
        // If ComputeCubeBox throws, `exact` keeps its default of false.
        out.exact = SameBox(ComputeCubeBox(out.shape), out.box);
    } catch (const FormatError&) {
        // A stored infinity or NaN: no input gives it back.
    }
    return out;
}

CubeRecordShape ReadCubeRecordShape(const CollisionFile& file, std::int32_t record, FileSystem& fs) {
    const std::string what = "Cube record " + std::to_string(record);
    if (record < 0 || record >= file.CubeCount)
        throw FormatError(ErrorKind::InputRefused,
                          "there is no " + what + ": " +
                              (file.CubeCount == 0 ? std::string("the file holds no Cube records")
                                                   : "the file's Cube records are numbered 0 ... " +
                                                         std::to_string(file.CubeCount - 1)));
    // Computed in 64-bit, so a large record number times the record size cannot overflow.
    const std::int64_t start = file.SectionStart(CollisionKind::Cube) + std::int64_t{kCubeRecordSize} * record;
    ReadOnlyFile in(file.FilePath, fs);
    const FileStamp now = StampOf(in.status());
    RequireUnchanged(now, file.Stamp, file.FilePath);
    // Written as two comparisons so that start plus the record size is never formed, and so cannot
    // overflow.
    if (start > now.size || now.size - start < kCubeRecordSize)
        throw FormatError(ErrorKind::PastEnd,
                          what + " at offset " + std::to_string(start) + " runs past the end of the file (" +
                              std::to_string(now.size) + " bytes)",
                          start);
    std::array<std::uint8_t, kCubeRecordSize> bytes{};
    in.read(bytes.data(), bytes.size(), start);
    // Only the bytes from kCubeMinX on are tested. A blank record may still hold an object index.
    if (std::all_of(bytes.begin() + kCubeMinX, bytes.end(), [](std::uint8_t b) { return b == 0; }))
        throw FormatError(ErrorKind::InputRefused, what + " is blank, as delete leaves a record", start);
    return ShapeOfCubeRecord(record, bytes);
}

} // namespace velkar
