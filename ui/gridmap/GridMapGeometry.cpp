/*
 * Maps a collision file's cell grid to world rectangles and turns a world position into the point
 * a click reports. GridWorldRect checks the grid's counts, steps and origin. DrawnCell uses it as
 * a guard, then finds each axis band by floor division. CellWorldRect turns a 1-based cell number
 * into its rectangle, column first. PickPoint rounds the position; when both steps are positive it
 * moves the float result into the band DrawnCell chose, using CellUpperX and CellUpperZ, and then
 * asks LocateCell for the cell.
 */
#include "ui/gridmap/GridMapGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "search/CellLocator.h"
#include "text/NumberText.h"

namespace velkar::ui {
namespace {

// A zero step would make Band divide by zero, and a NaN or infinite step gives no band at all.
bool UsableStep(float step) { return std::isfinite(step) && step != 0.0f; }

// The drawn index (1-based) of the band holding v, or nothing outside 1 ... count.
std::optional<std::int32_t> Band(float origin, float step, std::int32_t count, double v) {
    // Floor division also works for negative steps: with origin 10, step -2 and v 7, (7 - 10) / -2
    // = 1.5 floors to 1, which is drawn index 2.
    const double at = std::floor((v - static_cast<double>(origin)) / static_cast<double>(step));
    // The negated test also rejects the NaN that a NaN v produces.
    if (!(at >= 0) || at >= static_cast<double>(count)) return std::nullopt;
    return static_cast<std::int32_t>(at) + 1;
}

double RoundToDecimals(double v, double resolution) {
    if (!(resolution > 0) || !std::isfinite(v)) return v;
    // This picks the fewest decimals whose last place is no coarser than resolution, held to 0 ...
    // 9. For example, resolution 0.03 gives ceil(1.52) = 2 decimals, so 12.3456 becomes 12.35.
    const int decimals = std::clamp(static_cast<int>(std::ceil(-std::log10(resolution))), 0, 9);
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(v * scale) / scale;
    // Scaling a huge v can overflow to infinity; in that case the unrounded value is kept.
    return std::isfinite(rounded) ? rounded : v;
}

// Moves v into [upper(index - 1), upper(index)), the float interval that
// LocateCell gives band `index`; band 1 has no lower bound.
template <typename Upper>
float IntoBand(float v, std::int32_t index, Upper upper) {
    const float high = upper(index);
    const float low = index > 1 ? upper(index - 1) : -std::numeric_limits<float>::infinity();
    if (!(low < high)) return v; // a band too thin for floats cannot be hit
    if (v < low) return low;
    // A v at or above high belongs to the next band, so it steps down to the largest float below
    // high.
    if (!(v < high)) return std::nextafter(high, -std::numeric_limits<float>::infinity());
    return v;
}

} // namespace

std::optional<WorldRect> GridWorldRect(const CollisionFile& file) {
    if (file.CellCountX <= 0 || file.CellCountZ <= 0) return std::nullopt;
    if (!UsableStep(file.CellStepX) || !UsableStep(file.CellStepZ)) return std::nullopt;
    if (!std::isfinite(file.ClipAreaMinX) || !std::isfinite(file.ClipAreaMinZ)) return std::nullopt;
    const double x0 = file.ClipAreaMinX, z0 = file.ClipAreaMinZ;
    // The sums are taken in double so that count times step keeps its precision. A negative step
    // puts x1 below x0, hence the min and max.
    const double x1 = x0 + static_cast<double>(file.CellCountX) * file.CellStepX;
    const double z1 = z0 + static_cast<double>(file.CellCountZ) * file.CellStepZ;
    return WorldRect{std::min(x0, x1), std::min(z0, z1), std::max(x0, x1), std::max(z0, z1)};
}

std::optional<GridCell> DrawnCell(const CollisionFile& file, double x, double z) {
    // This guard keeps Band from dividing by a zero or non-finite step.
    if (!GridWorldRect(file)) return std::nullopt;
    auto i = Band(file.ClipAreaMinX, file.CellStepX, file.CellCountX, x);
    auto j = Band(file.ClipAreaMinZ, file.CellStepZ, file.CellCountZ, z);
    if (!i || !j) return std::nullopt;
    return GridCell{*i, *j};
}

WorldRect CellWorldRect(const CollisionFile& file, std::int32_t k) {
    // Cell numbers run along X first: with W = 4, k = 6 gives column 2, row 2.
    const std::int32_t i = (k - 1) % file.CellCountX + 1;
    const std::int32_t j = (k - 1) / file.CellCountX + 1;
    const double sx = file.CellStepX, sz = file.CellStepZ;
    const double xa = file.ClipAreaMinX + (i - 1) * sx, xb = file.ClipAreaMinX + i * sx;
    const double za = file.ClipAreaMinZ + (j - 1) * sz, zb = file.ClipAreaMinZ + j * sz;
    return {std::min(xa, xb), std::min(za, zb), std::max(xa, xb), std::max(za, zb)};
}

PickedPoint PickPoint(const CollisionFile& file, double x, double z, double resolution) {
    // The raw x and z choose the drawn cell, not the rounded ones, so the cell under the cursor
    // decides where the rounded point is pushed back to.
    PickedPoint p{RoundToFloat(RoundToDecimals(x, resolution)), RoundToFloat(RoundToDecimals(z, resolution)),
                  std::nullopt};
    // LocateCell's bounds only rise with the index when the steps are positive;
    // other grids get the point as it is.
    if (auto cell = DrawnCell(file, x, z); cell && file.CellStepX > 0 && file.CellStepZ > 0) {
        p.x = IntoBand(p.x, cell->i, [&](std::int32_t i) { return CellUpperX(file, i); });
        p.z = IntoBand(p.z, cell->j, [&](std::int32_t j) { return CellUpperZ(file, j); });
    }
    p.cell = LocateCell(file, p.x, p.z);
    return p;
}

} // namespace velkar::ui
