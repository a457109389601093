#include "ui/gridmap/GridMapCubeIndex.h"

#include <algorithm>
#include <cmath>

namespace velkar::ui {
namespace {

constexpr std::int64_t kLargeSpan = 64;  // buckets; beyond it a cube is tested on every query

std::int32_t Clamp(double v, std::int32_t count) {
    if (!(v > 0)) return 0;
    return v >= count - 1 ? count - 1 : static_cast<std::int32_t>(v);
}

} // namespace

GridMapCubeIndex::GridMapCubeIndex(const std::vector<CubeBoxXZ>& cubes) {
    for (const CubeBoxXZ& c : cubes) {
        if (!std::isfinite(c.minX) || !std::isfinite(c.minZ) || !std::isfinite(c.maxX) ||
            !std::isfinite(c.maxZ))
            continue;
        cubes_.push_back({std::min(c.minX, c.maxX), std::min(c.minZ, c.maxZ), std::max(c.minX, c.maxX),
                          std::max(c.minZ, c.maxZ)});
    }
    if (cubes_.empty()) return;

    double x0 = cubes_[0].minX, z0 = cubes_[0].minZ, x1 = cubes_[0].maxX, z1 = cubes_[0].maxZ;
    for (const CubeBoxXZ& c : cubes_) {
        x0 = std::min<double>(x0, c.minX);
        z0 = std::min<double>(z0, c.minZ);
        x1 = std::max<double>(x1, c.maxX);
        z1 = std::max<double>(z1, c.maxZ);
    }
    // About four cubes per bucket when they are spread evenly.
    const auto side = static_cast<std::int32_t>(
        std::clamp(std::ceil(std::sqrt(static_cast<double>(cubes_.size()) / 4)), 1.0, 1024.0));
    columns_ = x1 > x0 ? side : 1;
    rows_ = z1 > z0 ? side : 1;
    originX_ = x0;
    originZ_ = z0;
    sizeX_ = x1 > x0 ? (x1 - x0) / columns_ : 1;
    sizeZ_ = z1 > z0 ? (z1 - z0) / rows_ : 1;

    const auto n = static_cast<std::int32_t>(cubes_.size());
    spans_.resize(cubes_.size());
    start_.assign(static_cast<std::size_t>(columns_) * rows_ + 1, 0);
    for (std::int32_t id = 0; id < n; ++id) {
        const CubeBoxXZ& c = cubes_[id];
        const Span s = spans_[id] = spanOf(c.minX, c.minZ, c.maxX, c.maxZ);
        if (static_cast<std::int64_t>(s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) > kLargeSpan) {
            large_.push_back(id);
            continue;
        }
        for (std::int32_t bz = s.z0; bz <= s.z1; ++bz)
            for (std::int32_t bx = s.x0; bx <= s.x1; ++bx) ++start_[bz * columns_ + bx + 1];
    }
    for (std::size_t b = 1; b < start_.size(); ++b) start_[b] += start_[b - 1];
    ids_.resize(static_cast<std::size_t>(start_.back()));
    std::vector<std::int32_t> fill(start_.begin(), start_.end() - 1);
    for (std::int32_t id = 0; id < n; ++id) {
        const Span& s = spans_[id];
        if (static_cast<std::int64_t>(s.x1 - s.x0 + 1) * (s.z1 - s.z0 + 1) > kLargeSpan) continue;
        for (std::int32_t bz = s.z0; bz <= s.z1; ++bz)
            for (std::int32_t bx = s.x0; bx <= s.x1; ++bx) ids_[fill[bz * columns_ + bx]++] = id;
    }
}

GridMapCubeIndex::Span GridMapCubeIndex::spanOf(double minX, double minZ, double maxX,
                                                double maxZ) const {
    return {Clamp((minX - originX_) / sizeX_, columns_), Clamp((minZ - originZ_) / sizeZ_, rows_),
            Clamp((maxX - originX_) / sizeX_, columns_), Clamp((maxZ - originZ_) / sizeZ_, rows_)};
}

void GridMapCubeIndex::query(const WorldRect& area, std::vector<std::int32_t>& out) const {
    out.clear();
    auto meets = [&](const CubeBoxXZ& c) {
        return c.maxX >= area.minX && c.minX <= area.maxX && c.maxZ >= area.minZ && c.minZ <= area.maxZ;
    };
    for (std::int32_t id : large_)
        if (meets(cubes_[id])) out.push_back(id);
    if (ids_.empty()) return;
    const Span q = spanOf(area.minX, area.minZ, area.maxX, area.maxZ);
    for (std::int32_t bz = q.z0; bz <= q.z1; ++bz)
        for (std::int32_t bx = q.x0; bx <= q.x1; ++bx) {
            const std::size_t b = static_cast<std::size_t>(bz) * columns_ + bx;
            for (std::int32_t a = start_[b]; a < start_[b + 1]; ++a) {
                const std::int32_t id = ids_[a];
                const Span& s = spans_[id];
                // A cube listed in several buckets of the query counts in the first of them.
                if (bx != std::max(s.x0, q.x0) || bz != std::max(s.z0, q.z0)) continue;
                if (meets(cubes_[id])) out.push_back(id);
            }
        }
}

} // namespace velkar::ui
