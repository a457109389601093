#include "insert/FootprintCells.h"

#include "search/CellLocator.h"

namespace velkar {

Footprint FindFootprintCells(const CollisionFile& file, float minX, float minZ, float maxX, float maxZ) {
    const auto k1 = LocateCell(file, minX, minZ);
    const auto k2 = LocateCell(file, maxX, minZ);
    const auto k3 = LocateCell(file, minX, maxZ);
    const auto k4 = LocateCell(file, maxX, maxZ);
    if (!k1 || !k2 || !k3 || !k4) return {};

    const std::int32_t W = file.CellCountX;
    // k1 and k2 share a row and k1 and k3 a column, so both differences are
    // exact and smaller than the grid: nothing here can overflow.
    const std::int32_t C = *k2 - *k1;
    const std::int32_t R = (*k3 - *k1) / W;
    if (C < 0 || R < 0) return {};

    return {*k1, C + 1, R + 1, W};
}

Footprint FindFootprintCells(const CollisionFile& file, float minX, float minZ, float maxX, float maxZ,
                             OutsideGrid outsideGrid) {
    if (outsideGrid == OutsideGrid::NoCells) return FindFootprintCells(file, minX, minZ, maxX, maxZ);
    const auto i1 = LocateColumn(file, minX);
    const auto j1 = LocateRow(file, minZ);
    if (!i1 || !j1) return {};
    // The grid's last column and row end where LocateColumn and LocateRow stop finding one.
    const std::int32_t i2 = LocateColumn(file, maxX).value_or(file.CellCountX);
    const std::int32_t j2 = LocateRow(file, maxZ).value_or(file.CellCountZ);
    if (i2 < *i1 || j2 < *j1) return {};
    const std::int32_t W = file.CellCountX;
    return {(*j1 - 1) * W + *i1, i2 - *i1 + 1, j2 - *j1 + 1, W};
}

} // namespace velkar
