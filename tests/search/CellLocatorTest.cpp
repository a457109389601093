/*
 * Tests LocateCell and CellUpperX on grids that exist only in memory. Cells are numbered from 1,
 * row by row: the point (-5, 35) on a 4 x 4 grid of step 10 lies in column 1 and row 4, so it is
 * cell 3 * 4 + 1 = 13. Coordinates below the grid's minimum, including minus infinity, fall in the
 * first column or row. Coordinates at or past the last bound, and NaN, give no cell.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/CollisionFile.h"
#include "search/CellLocator.h"

namespace velkar {
namespace {

// Sets only the grid fields, with the same step on both axes. Nothing is read from a file.
CollisionFile Grid(std::int32_t w, std::int32_t h, float step = 10, float minX = 0, float minZ = 0) {
    CollisionFile f;
    f.ClipAreaMinX = minX;
    f.ClipAreaMinZ = minZ;
    f.CellStepX = step;
    f.CellStepZ = step;
    f.CellCountX = w;
    f.CellCountZ = h;
    return f;
}

struct PointCase {
    float x, z;
    // An empty optional means the point lies in no cell.
    std::optional<std::int32_t> cell;
};

TEST(LocateCell, FourByFourGridOfStepTen) {
    const CollisionFile f = Grid(4, 4);
    // Bounds are exclusive at the top: 10 falls in column 2, 40 is outside a grid ending at 40,
    // and 9.999999f stays in column 1 because as a float it is still below 10.
    const PointCase cases[] = {
        {0, 0, 1},
        {10, 0, 2},
        {-5, 35, 13},
        {39.9f, 39.9f, 16},
        {40, 0, {}},
        {0, 40, {}},
        {-1e30f, -1e30f, 1},
        {9.999999f, 0, 1},
        {std::nanf(""), 0, {}},
        {-std::numeric_limits<float>::infinity(), 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(LocateCell(f, c.x, c.z), c.cell) << "(" << c.x << ", " << c.z << ")";
}

TEST(LocateCell, NoCellsMeansNoCell) {
    // A zero count on either axis leaves no cell for any point.
    EXPECT_EQ(LocateCell(Grid(0, 4), 0, 0), std::nullopt);
    EXPECT_EQ(LocateCell(Grid(4, 0), 0, 0), std::nullopt);
}

// Column i's upper bound is minX + i * step, worked out in double and rounded to float once. A
// value just below the bound stays in column i and the bound itself starts column i + 1.
TEST(LocateCell, BoundsAreRoundedOnceFromDoublePrecision) {
    // Float arithmetic would round twice (product, then sum) and drift from these bounds.
    CollisionFile f = Grid(1000, 1, 0.1f, 0.1f);
    // Steps of 37 visit 1, 38 and so on up to 1 + 37 * 27 = 1000.
    for (std::int32_t i = 1; i <= 1000; i += 37) {
        const float upper = static_cast<float>(static_cast<double>(0.1f) + i * static_cast<double>(0.1f));
        EXPECT_EQ(CellUpperX(f, i), upper);
        EXPECT_EQ(LocateCell(f, std::nextafter(upper, -1e9f), 0), i);
        // At i = 1000 the bound is the end of the grid, so no next column follows it.
        if (i < 1000) {
            EXPECT_EQ(LocateCell(f, upper, 0), i + 1);
        }
    }
}

TEST(LocateCell, NegativeStepScansFromTheFirstColumn) {
    // Bounds fall from column to column: the first bound above x is column 1 or none.
    CollisionFile f = Grid(3, 1, -10, 100, 0);
    // A positive z step, so z = 5 lies in row 1.
    f.CellStepZ = 10;
    EXPECT_EQ(LocateCell(f, 65, 5), 1);
    EXPECT_EQ(LocateCell(f, 89, 5), 1);
    EXPECT_EQ(LocateCell(f, 90, 5), std::nullopt); // no bound lies above 90
}

} // namespace
} // namespace velkar
