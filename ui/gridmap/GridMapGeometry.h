#pragma once
// Where the grid map draws the cells of a collision file, and which point a
// click on it gives back. Plain arithmetic: no toolkit.
#include <cstdint>
#include <optional>

#include "model/CollisionFile.h"

namespace velkar::ui {

// A rectangle of the ground plane, in world units.
struct WorldRect {
    double minX, minZ, maxX, maxZ;
};

// A drawn cell by its column i (1 ... W) and row j (1 ... H).
struct GridCell {
    std::int32_t i, j;
};

// The rectangle the W x H cells are drawn in: column i from ClipAreaMinX +
// (i - 1) x CellStepX to ClipAreaMinX + i x CellStepX, rows alike along Z.
// Nothing when the grid has no cells or a step is zero or not finite.
std::optional<WorldRect> GridWorldRect(const CollisionFile& file);

// The drawn cell whose rectangle holds (x, z), or nothing outside the grid.
std::optional<GridCell> DrawnCell(const CollisionFile& file, double x, double z);

// The drawn rectangle of cell k (1 ... W x H).
WorldRect CellWorldRect(const CollisionFile& file, std::int32_t k);

// The point that a click at world position (x, z) sends, and the cell that
// LocateCell puts it in (nothing when it lies in no cell).
struct PickedPoint {
    float x, z;
    std::optional<std::int32_t> cell;
};

// The point a click at (x, z) gives back: rounded to the fewest decimals that
// keep it within half of `resolution` (the world size of one screen pixel),
// then moved, if rounding to floats put it across a cell bound, back into
// the drawn cell under (x, z), so that the search finds that cell.
PickedPoint PickPoint(const CollisionFile& file, double x, double z, double resolution);

} // namespace velkar::ui
