/*
 * Checks which grid cells a box's X–Z footprint covers. Cells are numbered row by row from 1 at
 * the grid's near corner. Hand-made cases cover bounds that lie on cell edges, boxes that leave
 * the grid, reversed extents, infinities and NaN, both with and without clipping to the grid. A
 * seeded random run compares the result with a plain scan that finds the cell of each corner and
 * fills the rectangle between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "insert/FootprintCells.h"

namespace velkar {
namespace {

// A state that holds only the grid fields, with square cells of side `step`.
CollisionFile Grid(std::int32_t w, std::int32_t h, float step = 10, float minX = 0, float minZ = 0) {
    CollisionFile f;
    f.CellCountX = w;
    f.CellCountZ = h;
    f.CellStepX = f.CellStepZ = step;
    f.ClipAreaMinX = minX;
    f.ClipAreaMinZ = minZ;
    return f;
}

struct Footprint {
    const char* why;
    float minX, minZ, maxX, maxZ;
    std::vector<std::int32_t> cells;
};

// On this 4 × 4 grid of 10-unit cells, column i of row j is cell 4(j − 1) + i. For example, the
// point (15, 25) lies in column 2 of row 3, which gives 4 · 2 + 2 = 10.
TEST(FindFootprintCells, RectangleOfCornerCellsOnAFourByFourGrid) {
    const CollisionFile grid = Grid(4, 4);
    const float inf = INFINITY;
    const Footprint cases[] = {
        {"two rows of three", 5, 5, 25, 15, {1, 2, 3, 5, 6, 7}},
        {"a bound belongs to the cell above it", 5, 5, 10, 5, {1, 2}},
        {"left of and below the grid", -15, -3, 5, 2, {1}},
        {"a single point", 15, 25, 15, 25, {10}},
        {"the whole grid", -100, -100, 39.9f, 39.9f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"reaches the far X edge", 5, 5, 40, 15, {}},
        {"reaches the far Z edge", 5, 5, 15, 40, {}},
        {"beyond both far edges", 45, 45, 50, 50, {}},
        {"negative X extent", 25, 5, 5, 15, {}},
        {"negative Z extent", 5, 15, 25, 5, {}},
        {"negative inside one cell", 8, 8, 2, 2, {1}},
        {"infinite maximum", 5, 5, inf, 5, {}},
        {"not a number", NAN, 5, 5, 5, {}},
    };
    for (const Footprint& c : cases)
        EXPECT_EQ(FindFootprintCells(grid, c.minX, c.minZ, c.maxX, c.maxZ).list(), c.cells) << c.why;
}

TEST(FindFootprintCells, ClippedToTheGridTakesTheCellsTheBoxCovers) {
    const CollisionFile grid = Grid(4, 4);
    const float inf = INFINITY;
    const Footprint cases[] = {
        {"inside: as without clipping", 5, 5, 25, 15, {1, 2, 3, 5, 6, 7}},
        {"reaches the far X edge", 5, 5, 40, 15, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"reaches the far Z edge", 25, 25, 35, 40, {11, 12, 15, 16}},
        {"over both far edges and the near ones",
         -5,
         -5,
         99,
         99,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"starts on the far X edge", 40, 5, 45, 15, {}},
        {"starts beyond the far Z edge", 5, 45, 15, 50, {}},
        {"negative X extent over the edge", 45, 5, 35, 15, {}},
        {"negative Z extent", 5, 15, 25, 5, {}},
        {"negative inside one cell", 8, 8, 2, 2, {1}},
        {"infinite maximum", 35, 35, inf, inf, {16}},
        {"not a number", NAN, 5, 5, 5, {}},
    };
    for (const Footprint& c : cases)
        EXPECT_EQ(FindFootprintCells(grid, c.minX, c.minZ, c.maxX, c.maxZ, OutsideGrid::ClipToGrid).list(), c.cells)
            << c.why;
    // NoCells must give the same cells as the default for every case, clipped cases included.
    for (const Footprint& c : cases)
        EXPECT_EQ(FindFootprintCells(grid, c.minX, c.minZ, c.maxX, c.maxZ, OutsideGrid::NoCells).list(),
                  FindFootprintCells(grid, c.minX, c.minZ, c.maxX, c.maxZ).list())
            << c.why;
}

TEST(FindFootprintCells, NarrowAndEmptyGrids) {
    // A one-cell-wide grid: Z 5 ... 35 covers rows 1 ... 4, so cells 1 ... 4; the next line is the
    // same along X.
    EXPECT_EQ(FindFootprintCells(Grid(1, 5), 0, 5, 0, 35).list(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(FindFootprintCells(Grid(5, 1), 5, 0, 35, 0).list(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    // A grid with zero cells on either axis gives no cells for any box.
    EXPECT_TRUE(FindFootprintCells(Grid(0, 4), 1, 1, 2, 2).empty());
    EXPECT_TRUE(FindFootprintCells(Grid(4, 0), 1, 1, 2, 2).empty());
}

// The point-to-cell rule as a plain scan over rows and columns.
std::int32_t ScanCell(const CollisionFile& f, float x, float z) {
    // Counts cells row by row and returns the first whose upper X and Z bounds both lie above the
    // point. A point exactly on a bound therefore falls in the next cell, and 0 means the point is
    // beyond the grid.
    std::int32_t k = 0;
    for (std::int32_t j = 1; j <= f.CellCountZ; ++j)
        for (std::int32_t i = 1; i <= f.CellCountX; ++i) {
            ++k;
            // The bound is summed in double and then rounded to float.
            const auto upperX = static_cast<float>(double{f.ClipAreaMinX} + double{f.CellStepX} * i);
            const auto upperZ = static_cast<float>(double{f.ClipAreaMinZ} + double{f.CellStepZ} * j);
            if (x < upperX && z < upperZ) return k;
        }
    return 0;
}

TEST(FindFootprintCells, AgreesWithACornerScanOnRandomGridsAndBoxes) {
    std::mt19937 random(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    for (int round = 0; round < 3000; ++round) {
        // The step of −2 gives a grid that runs backwards along both axes.
        const float steps[] = {1, 0.1f, 2.5f, 10, -2};
        const CollisionFile f = Grid(pick(1, 7), pick(1, 7), steps[pick(0, 4)], 0.3f * pick(-3, 3), 0.7f * pick(-3, 3));
        auto coord = [&](float origin, float step, std::int32_t n) {
            // Half-step multiples from 1.5 steps before the origin to 1.5 steps past the far edge,
            // so many coordinates land exactly on cell bounds or outside the grid.
            return origin + step * 0.5f * pick(-3, 2 * n + 3);
        };
        const float x0 = coord(f.ClipAreaMinX, f.CellStepX, f.CellCountX),
                    x1 = coord(f.ClipAreaMinX, f.CellStepX, f.CellCountX);
        const float z0 = coord(f.ClipAreaMinZ, f.CellStepZ, f.CellCountZ),
                    z1 = coord(f.ClipAreaMinZ, f.CellStepZ, f.CellCountZ);

        std::vector<std::int32_t> expected;
        const std::int32_t k1 = ScanCell(f, x0, z0), k2 = ScanCell(f, x1, z0), k3 = ScanCell(f, x0, z1);
        // Cells are expected only when all four corners fall in the grid. For example, on a 4-wide
        // grid with k1 = 6, k2 = 7 and k3 = 14, rows 0 ... 2 and columns 0 ... 1 give 6, 7, 10,
        // 11, 14, 15.
        if (k1 && k2 && k3 && ScanCell(f, x1, z1))
            for (std::int32_t r = 0; r <= (k3 - k1) / f.CellCountX; ++r)
                for (std::int32_t c = 0; c <= k2 - k1; ++c) expected.push_back(k1 + c + f.CellCountX * r);
        ASSERT_EQ(FindFootprintCells(f, x0, z0, x1, z1).list(), expected)
            << "grid " << f.CellCountX << " x " << f.CellCountZ << " step " << f.CellStepX << " box X " << x0 << " ... "
            << x1 << " Z " << z0 << " ... " << z1;
    }
}

} // namespace
} // namespace velkar
