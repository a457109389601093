#pragma once
#include <cstdint>
#include <vector>

#include "model/CollisionFile.h"

namespace velkar {

// The cells under the X/Z footprint of a box: the rectangle from the cell of
// (minX, minZ) to the columns of (maxX, minZ) and the rows of (minX, maxZ),
// row by row, each row from left to right. Empty when any of the four corners
// lies in no cell, or when the box has a negative extent that puts a corner
// left of or below the first one.
std::vector<std::int32_t> FindFootprintCells(const CollisionFile& file, float minX, float minZ, float maxX, float maxZ);

} // namespace velkar
