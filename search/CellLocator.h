#pragma once
#include <cstdint>
#include <optional>

#include "model/CollisionFile.h"

namespace velkar {

// The X at which column i (1 ... W) ends: ClipAreaMinX + i x CellStepX,
// computed in double precision and rounded once to a float.
float CellUpperX(const CollisionFile& file, std::int32_t i);
// The Z at which row j (1 ... H) ends, computed as CellUpperX.
float CellUpperZ(const CollisionFile& file, std::int32_t j);

// The cell k = (j - 1) x W + i holding the point, where i is the smallest
// column with x < CellUpperX(i) and j the smallest row with z < CellUpperZ(j)
// (strict comparisons of floats: column 1 and row 1 reach to minus infinity).
// Nothing when no such column or row exists.
std::optional<std::int32_t> LocateCell(const CollisionFile& file, float x, float z);
// The column i of LocateCell alone: nothing when x lies at or beyond the grid's far X edge.
std::optional<std::int32_t> LocateColumn(const CollisionFile& file, float x);
// The row j of LocateCell alone: nothing when z lies at or beyond the grid's far Z edge.
std::optional<std::int32_t> LocateRow(const CollisionFile& file, float z);

} // namespace velkar
