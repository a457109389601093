#pragma once
#include <cstdint>
#include <vector>

#include "insert/Footprint.h"
#include "model/CollisionFile.h"

namespace velkar {

// The cells under the X/Z footprint of a box: the rectangle from the cell of
// (minX, minZ) to the columns of (maxX, minZ) and the rows of (minX, maxZ),
// row by row, each row from left to right. Empty when any of the four corners
// lies in no cell, or when the box has a negative extent that puts a corner
// left of or below the first one.
Footprint FindFootprintCells(const CollisionFile& file, float minX, float minZ, float maxX, float maxZ);

// What an insertion does with a box whose footprint reaches the grid's far edge.
enum class OutsideGrid {
    // Enters it into no cell: the rule of FindFootprintCells.
    NoCells,
    // Enters it into the cells of the grid that the box does cover: a corner at
    // or beyond the far X or Z edge counts as lying in the last column or row.
    ClipToGrid,
};

// The footprint as `outsideGrid` says: FindFootprintCells for NoCells; for
// ClipToGrid the same rectangle with the far corners pulled into the grid,
// empty when (minX, minZ) lies in no cell or a negative extent puts a far
// corner's column or row before the near one's.
Footprint FindFootprintCells(const CollisionFile& file, float minX, float minZ, float maxX, float maxZ,
                             OutsideGrid outsideGrid);

} // namespace velkar
