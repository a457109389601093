/*
 * Finds a ground point whose collision search lists a given record kind, scanning cell centres in
 * order.
 */
#include "tests/robustness/PointListing.h"

#include <gtest/gtest.h>

namespace velkar::test {

GroundPoint PointListing(const CollisionFile& file, layout::CollisionKind kind) {
    for (std::int32_t k = 1; k <= file.CellCount(); ++k) {
        // Cells number from 1 row by row: with CellCountX 4, cell 6 is column 1, row 1.
        const std::int32_t i = (k - 1) % file.CellCountX, j = (k - 1) / file.CellCountX;
        const GroundPoint p{file.ClipAreaMinX + (i + 0.5f) * file.CellStepX,
                            file.ClipAreaMinZ + (j + 0.5f) * file.CellStepZ};
        if (!ListOf(FindCollisionsAtPoint(file, p.x, p.z), kind).Entries.empty()) return p;
    }
    // No cell lists it: records a failure and returns the origin.
    ADD_FAILURE() << "no cell lists a " << layout::Info(kind).name << " record";
    return {0, 0};
}

const ResultList& ListOf(const SearchResult& result, layout::CollisionKind kind) {
    return result.Lists[layout::Index(kind)];
}

} // namespace velkar::test
