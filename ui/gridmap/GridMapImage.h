#pragma once
#include <QImage>

#include <cstdint>

#include "model/CollisionFile.h"
#include "ui/gridmap/GridMapColourScale.h"

namespace velkar::ui {

// The cell shading of the grid map: one pixel per cell, the top image row
// holding row H (the far end of the Z axis), so that pixel (px, py) covers
// cell units u = px x cellsPerPixel along X and v = H - py x cellsPerPixel
// along Z from the grid's origin corner. Grids too large for one image get
// one pixel per block of cellsPerPixel x cellsPerPixel cells, coloured by the
// largest count in the block.
struct GridMapImage {
    QImage image; // null for a grid without cells
    std::int32_t cellsPerPixel = 1;
};

inline constexpr std::int64_t kMaxGridMapPixels = std::int64_t{16} * 1024 * 1024;

// The shading of `file`'s CellReferenceCounts in the colours of `scale`.
GridMapImage BuildGridMapImage(const CollisionFile& file, const GridMapColourScale& scale);

} // namespace velkar::ui
