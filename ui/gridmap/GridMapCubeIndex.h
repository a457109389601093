#pragma once
#include <cstdint>
#include <vector>

#include "model/CubeRecords.h"
#include "ui/gridmap/GridMapGeometry.h"

namespace velkar::ui {

// The cube footprints of the grid map, bucketed on a coarse grid so that the
// few of them inside the visible rectangle are found without visiting all.
class GridMapCubeIndex {
public:
    GridMapCubeIndex() = default;
    // Keeps the footprints with finite corners, each with min <= max.
    explicit GridMapCubeIndex(const std::vector<CubeBoxXZ>& cubes);

    const std::vector<CubeBoxXZ>& cubes() const { return cubes_; }
    // Replaces `out` by the index into cubes() of every footprint that meets
    // `area` (edges included), each once, in no particular order.
    void query(const WorldRect& area, std::vector<std::int32_t>& out) const;

private:
    struct Span {
        std::int32_t x0, z0, x1, z1;
    };
    Span spanOf(double minX, double minZ, double maxX, double maxZ) const;

    std::vector<CubeBoxXZ> cubes_;
    std::vector<Span> spans_;            // the buckets each cube covers
    std::vector<std::int32_t> large_;    // cubes over too many buckets to list in each
    std::vector<std::int32_t> start_;    // bucket b's cubes: ids_[start_[b] ... start_[b + 1])
    std::vector<std::int32_t> ids_;
    double originX_ = 0, originZ_ = 0, sizeX_ = 1, sizeZ_ = 1;
    std::int32_t columns_ = 0, rows_ = 0;
};

} // namespace velkar::ui
