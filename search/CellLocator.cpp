#include "search/CellLocator.h"

#include "text/NumberText.h"

namespace velkar {
namespace {

float Upper(float origin, float step, std::int32_t index) {
    return RoundToFloat(static_cast<double>(origin) + static_cast<double>(index) * static_cast<double>(step));
}

// The smallest index in 1 ... count whose upper bound lies above v.
std::optional<std::int32_t> FirstAbove(float origin, float step, std::int32_t count, float v) {
    if (count <= 0) return std::nullopt;
    if (step >= 0) {
        // The bounds never decrease, so the answer can be bisected.
        std::int32_t lo = 1, hi = count;
        if (!(v < Upper(origin, step, hi))) return std::nullopt;
        while (lo < hi) {
            std::int32_t mid = lo + (hi - lo) / 2;
            if (v < Upper(origin, step, mid)) hi = mid;
            else lo = mid + 1;
        }
        return lo;
    }
    for (std::int32_t i = 1; i <= count; ++i)
        if (v < Upper(origin, step, i)) return i;
    return std::nullopt;
}

} // namespace

float CellUpperX(const CollisionFile& file, std::int32_t i) { return Upper(file.ClipAreaMinX, file.CellStepX, i); }

float CellUpperZ(const CollisionFile& file, std::int32_t j) { return Upper(file.ClipAreaMinZ, file.CellStepZ, j); }

std::optional<std::int32_t> LocateColumn(const CollisionFile& file, float x) {
    return FirstAbove(file.ClipAreaMinX, file.CellStepX, file.CellCountX, x);
}

std::optional<std::int32_t> LocateRow(const CollisionFile& file, float z) {
    return FirstAbove(file.ClipAreaMinZ, file.CellStepZ, file.CellCountZ, z);
}

std::optional<std::int32_t> LocateCell(const CollisionFile& file, float x, float z) {
    auto i = LocateColumn(file, x);
    if (!i) return std::nullopt;
    auto j = LocateRow(file, z);
    if (!j) return std::nullopt;
    // W x H fits 32 bits: the loader refused the file otherwise.
    return (*j - 1) * file.CellCountX + *i;
}

} // namespace velkar
