#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "model/CollisionFile.h"
#include "storage/FileSystem.h"

namespace velkar {

// The ground-plane footprint of one Cube record: its box seen from above.
struct CubeBoxXZ {
    float minX, minZ, maxX, maxZ;
};

// One record of the Cube section as the grid map shows it.
struct CubeRecordBox {
    std::int32_t objectIndex; // its name is ObjectNames[objectIndex]
    bool blank;               // the box bytes are all zero, as "Delete collision" leaves them
    float minX, minY, minZ, maxX, maxY, maxZ;
    CubeBoxXZ footprint() const { return {minX, minZ, maxX, maxZ}; }
    bool operator==(const CubeRecordBox&) const = default;
};

// Cube records first ... first + count - 1 of `file`, read from `bytes` (the
// file that `file` was loaded from). Throws FormatError when the range lies
// outside the Cube section or runs past the end of the bytes.
std::vector<CubeRecordBox> ReadCubeRecords(const CollisionFile& file, std::span<const std::uint8_t> bytes,
                                           std::int32_t first, std::int32_t count);

// As above, reading only those records' bytes from file.FilePath. Throws
// FileError when the file cannot be read or was changed on disk since `file`
// was loaded or last written by us; FormatError as above.
std::vector<CubeRecordBox> ReadCubeRecords(const CollisionFile& file, std::int32_t first, std::int32_t count,
                                           FileSystem& fs = SystemFileSystem());

// Every record of the Cube section, read from disk as above.
std::vector<CubeRecordBox> ReadCubeSection(const CollisionFile& file, FileSystem& fs = SystemFileSystem());

// The footprints of the file's Cube records that are not blank, in record
// order, read from `bytes`. Throws FormatError when the Cube section runs
// past the end of the bytes.
std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, std::span<const std::uint8_t> bytes);

// As above, reading the Cube section from file.FilePath; throws FileError as
// ReadCubeRecords does, FormatError as above.
std::vector<CubeBoxXZ> ReadCubeBoxes(const CollisionFile& file, FileSystem& fs = SystemFileSystem());

} // namespace velkar
