#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "insert/CubeInsertion.h"
#include "model/CollisionFile.h"
#include "storage/ByteSplice.h"

namespace velkar {

// The change that gives a cube a new box and material.
struct CubeChange {
    SpliceList splices;
    CubeBox box{};                       // as the record now stores it
    std::vector<std::int32_t> footprint; // the cells under the new box, ascending
    std::vector<std::int32_t> left;      // the cells it was taken out of, ascending
    std::vector<std::int32_t> entered;   // the cells it was entered into, ascending
};

// The change that gives Cube record `record` of `bytes` (the file that `file`
// was loaded from with its cell tables) the centre, extents and material of
// `shape` (whose name is not read): the record's box (ComputeCubeBox) and
// material rewritten, its reference taken out of every cell that lists it
// outside the new footprint (FindFootprintCells) and entered in front of the
// references of every footprint cell that does not list it yet, as an
// insertion enters it. Throws FormatError, producing nothing, as
// FindEditedCube and CellsListing do (a blank record is refused: it is
// brought back by restoring its bytes, and a box given to it would be lost
// by that restore), for a material outside 0 ... 45, a box beyond the float
// range, a footprint cell that holds 5000 references, a record beyond the
// reach of a reference with a footprint to enter, and a file that would
// outgrow 32-bit offsets.
CubeChange PlanCubeChange(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t record,
                          const CubeInput& shape);

} // namespace velkar
