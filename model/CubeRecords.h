#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "model/CollisionFile.h"
#include "model/FileSystem.h"

namespace velkar {

// The ground-plane footprint of one Cube record: its box seen from above.
struct CubeBoxXZ {
    float minX, minZ, maxX, maxZ;
};

// The footprints of the file's Cube records, in record order, read from
// `bytes` (the file that `file` was loaded from). Records whose box bytes
// are all zero, as "Delete collision" leaves them, are left out. Throws
// FormatError when the Cube section runs past the end of the bytes.
std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, std::span<const std::uint8_t> bytes);

// As above, reading the file at file.FilePath. Throws FileError when it cannot
// be read or was changed on disk since `file` was loaded, FormatError as above.
std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, FileSystem& fs = SystemFileSystem());

} // namespace velkar
