#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "model/CollisionFile.h"
#include "storage/ByteSplice.h"

namespace velkar {

// The change that removes a cube from a file.
struct CubeRemoval {
    SpliceList splices;
    std::vector<std::int32_t> cells; // the cells that listed it, ascending
};

// The change that removes Cube record `record` from `bytes`, the file that
// `file` was loaded from with its cell tables: its reference taken out of
// every cell that lists it (CellWithoutReference), and the record blanked as
// delete blanks it. The name table, the header and the Cube section's size
// stay as they are. Throws FormatError, producing nothing, as FindEditedCube
// and CellsListing do.
CubeRemoval PlanCubeRemoval(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t record);

} // namespace velkar
