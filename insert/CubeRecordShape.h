#pragma once
#include <cstdint>
#include <span>

#include "insert/CubeInsertion.h"
#include "model/CollisionFile.h"
#include "storage/FileSystem.h"

namespace velkar {

// One Cube record as a change of it starts out: the values that give it back.
struct CubeRecordShape {
    std::int32_t record = 0;      // its number in the Cube section, from 0
    std::int32_t objectIndex = 0; // its name is ObjectNames[objectIndex]
    CubeBox box{};                // as the record stores it
    // The centre and extents of `box` (CubeShapeOfBox), and the material
    // byte as stored (0 ... 255; a material only below 46).
    CubeInput shape;
    // Whether ComputeCubeBox turns `shape` back into `box`, bit for bit.
    bool exact = false;
};

// The centre and extents of `box`, computed in 64-bit from its stored
// floats, and `material`. ComputeCubeBox turns them back into `box`, so that
// a change with them leaves the record as it is, unless a side of the box
// lies so close to 0 next to a far larger one that no centre and extent
// reach it.
CubeInput CubeShapeOfBox(const CubeBox& box, int material);

// True when `a` and `b` hold the same floats, bit for bit.
bool SameBox(const CubeBox& a, const CubeBox& b);

// The values of Cube record `record` of `bytes`, the record's 32 bytes.
CubeRecordShape ShapeOfCubeRecord(std::int32_t record, std::span<const std::uint8_t> bytes);

// Cube record `record` of the file that `file` was loaded from, reading only
// that record from file.FilePath. Throws FormatError (InputRefused) when
// `record` is not a record of the Cube section or the record is blank, as
// delete leaves it; FormatError when the record runs past the end of the
// file; FileError when the file cannot be read or changed on disk since
// `file` was loaded or last written by us.
CubeRecordShape ReadCubeRecordShape(const CollisionFile& file, std::int32_t record,
                                    FileSystem& fs = SystemFileSystem());

} // namespace velkar
