/*
 * Checks the grid map's geometry against the search. For several grids and zoom levels, a click
 * anywhere in a drawn cell must give a picked point that LocateCell puts in that same cell, and a
 * point outside the grid is sent as the search sees it. A cube index built from thousands of
 * random footprints, then edited by blanking, restoring and appending, is compared query by query
 * with a scan of every record. The colour scale must grow lighter with the reference count, and
 * its legend must end at the maximum.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "search/CellLocator.h"
#include "ui/gridmap/GridMapColourScale.h"
#include "ui/gridmap/GridMapCubeIndex.h"
#include "ui/gridmap/GridMapGeometry.h"

namespace velkar::ui {
namespace {

// The grid fields copied into a CollisionFile by FileOf. name only labels the test, through
// PrintTo and the instantiation's naming lambda.
struct Grid {
    const char* name;
    float minX, minZ, stepX, stepZ;
    std::int32_t W, H;
};

void PrintTo(const Grid& g, std::ostream* os) { *os << g.name; }

CollisionFile FileOf(const Grid& g) {
    CollisionFile f;
    f.ClipAreaMinX = g.minX;
    f.ClipAreaMinZ = g.minZ;
    f.CellStepX = g.stepX;
    f.CellStepZ = g.stepZ;
    f.CellCountX = g.W;
    f.CellCountZ = g.H;
    return f;
}

class PickedPointLandsInTheDrawnCell : public testing::TestWithParam<Grid> {};

// Wherever the user clicks inside the drawn grid, and however far the view is
// zoomed, the point sent must be one the search puts in the cell drawn there:
// rounding to a short decimal or to a float must not carry it across a bound.
TEST_P(PickedPointLandsInTheDrawnCell, AtEveryBoundAndZoom) {
    const CollisionFile f = FileOf(GetParam());
    const std::int32_t W = f.CellCountX, H = f.CellCountZ;
    for (double resolution : {1e-6, 1e-3, 0.05, 1.0, 25.0}) {
        // Cells are numbered from 1 to W * H, row after row.
        for (std::int32_t k = 1; k <= W * H; ++k) {
            const WorldRect r = CellWorldRect(f, k);
            const double w = r.maxX - r.minX, h = r.maxZ - r.minZ;
            for (double u : {1e-6, 0.01, 0.5, 0.99, 1 - 1e-6}) {
                // u runs across X while 1 - u runs across Z, so the samples go from near one
                // corner, through the middle, to near the opposite corner. The samples 1e-6 from a
                // bound test the rounding.
                const double x = r.minX + u * w, z = r.minZ + (1 - u) * h;
                auto drawn = DrawnCell(f, x, z);
                ASSERT_TRUE(drawn) << x << ", " << z;
                // Numbering check. With W = 4, column i = 2 of row j = 3 gives (3 - 1) * 4 + 2 =
                // 10.
                ASSERT_EQ((drawn->j - 1) * W + drawn->i, k) << x << ", " << z;
                // resolution is the world distance one pixel spans. The point sent must land in
                // the clicked cell from 1e-6 up to 25 units per pixel.
                const PickedPoint p = PickPoint(f, x, z, resolution);
                ASSERT_EQ(p.cell, k) << "click at " << x << ", " << z << " (" << resolution << " per pixel) sent "
                                     << p.x << ", " << p.z;
                ASSERT_EQ(LocateCell(f, p.x, p.z), p.cell);
            }
        }
    }
}

// Steps and origins that floats cannot hold exactly, and a grid near a million, where adjacent
// floats are 0.0625 apart, close to the 0.07 step.
INSTANTIATE_TEST_SUITE_P(Grids, PickedPointLandsInTheDrawnCell,
                         testing::Values(Grid{"Round", 0, 0, 10, 10, 4, 4},
                                         Grid{"DecimalSteps", -3.7f, 0.1f, 0.1f, 0.3f, 40, 7},
                                         Grid{"FarFromTheOrigin", 1000000.0f, -2000000.0f, 0.07f, 0.3f, 30, 5},
                                         Grid{"Wide", -1500.5f, -900.25f, 13.7f, 9.1f, 200, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PickPoint, RoundsToThePixelSoThePointReadsShort) {
    const CollisionFile f = FileOf({"", 0, 0, 10, 10, 4, 4});
    // At 0.01 per pixel, 12.345678 rounds to 12.35 and 21.98765 to 21.99. That is column 2, row 3,
    // and cell (3 - 1) * 4 + 2 = 10.
    const PickedPoint p = PickPoint(f, 12.345678, 21.98765, 0.01);
    EXPECT_EQ(p.x, 12.35f);
    EXPECT_EQ(p.z, 21.99f);
    EXPECT_EQ(p.cell, 10);
}

TEST(PickPoint, OutsideTheGridSendsThePointAsTheSearchSeesIt) {
    const CollisionFile f = FileOf({"", 0, 0, 10, 10, 4, 4});
    // X -5 still counts as column 1 and Z 35 as row 4, giving cell (4 - 1) * 4 + 1 = 13. X 45 is
    // past the fourth column, so there is no cell.
    EXPECT_EQ(PickPoint(f, -5, 35, 0.1).cell, 13); // column 1 is open to the left
    EXPECT_EQ(PickPoint(f, 45, 5, 0.1).cell, std::nullopt);
    // With a zero X step there is no world rectangle for the grid.
    EXPECT_EQ(GridWorldRect(FileOf({"", 0, 0, 0, 10, 4, 4})).has_value(), false);
}

// Every drawn record whose footprint meets `area`, by looking at each.
std::vector<std::int32_t> Meeting(const GridMapCubeIndex& index, const WorldRect& area) {
    // Bounds compare inclusively, so a footprint that only touches the area counts as meeting it.
    std::vector<std::int32_t> expected;
    for (std::int32_t id = 0; id < index.recordCount(); ++id) {
        const CubeBoxXZ& c = index.footprint(id);
        if (index.drawn(id) && c.maxX >= area.minX && c.minX <= area.maxX && c.maxZ >= area.minZ && c.minZ <= area.maxZ)
            expected.push_back(id);
    }
    return expected;
}

CubeRecordBox Record(float minX, float minZ, float maxX, float maxZ, bool blank = false) {
    return {7, blank, minX, 0, minZ, maxX, 1, maxZ};
}

TEST(GridMapCubeIndex, FindsExactlyTheFootprintsThatMeetTheAreaAfterEdits) {
    // A fixed seed makes every run draw the same records and queries.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(-500, 500), size(0, 20);
    auto someCube = [&] {
        const float x = at(random), z = at(random);
        return Record(x, z, x + size(random), z + size(random));
    };
    std::vector<CubeRecordBox> records;
    for (int n = 0; n < 3000; ++n) records.push_back(someCube());
    records.push_back(Record(-2000, -10, 2000, 10));       // over many buckets
    records.push_back(Record(5, 5, 1, 1));                 // corners given the wrong way round
    records.push_back(Record(0, 0, NAN, 1));               // cannot be drawn
    records.push_back(Record(0, 0, 0, 0, /*blank=*/true)); // deleted
    GridMapCubeIndex index(records);
    ASSERT_EQ(index.recordCount(), static_cast<std::int32_t>(records.size()));
    // The record with a NaN corner and the blank one are counted as records but not drawn.
    ASSERT_EQ(index.drawnCount(), records.size() - 2);
    // Index 3001 is the record with its corners reversed. Its footprint comes back ordered,
    // starting at X 1.
    EXPECT_EQ(index.footprint(3001).minX, 1);

    auto check = [&](const char* after) {
        std::vector<std::int32_t> found;
        for (int q = 0; q < 100; ++q) {
            // w is zero on every fourth query, so point queries are checked as well.
            const float x = at(random) * 1.2f, z = at(random) * 1.2f, w = size(random) * 10 * (q % 4);
            const WorldRect area{x, z, x + w, z + w};
            index.query(area, found);
            std::sort(found.begin(), found.end());
            ASSERT_EQ(found, Meeting(index, area)) << after << ", query " << q;
        }
        const WorldRect everything{-1e9, -1e9, 1e9, 1e9}; // a whole view passes over the records in order
        index.query(everything, found);
        ASSERT_EQ(found, Meeting(index, everything)) << after;
    };
    check("built");
    // Deletes blank records, restores bring the same boxes back, insertions
    // append; past a few thousand changes the buckets are built again.
    for (int round = 0; round < 6000; ++round) {
        // Taken modulo the current record count, which grows with each append, so appended records
        // can be edited as well.
        const auto id = static_cast<std::int32_t>(random() % static_cast<unsigned>(index.recordCount()));
        switch (round % 3) {
        case 0: index.replace(id, Record(0, 0, 0, 0, true)); break;
        // An id past the first records.size() wraps around and gets the box of an earlier record.
        case 1: index.replace(id, records[static_cast<std::size_t>(id) % records.size()]); break;
        default: index.append(someCube());
        }
        if (round == 30) check("a few edits");
    }
    check("many edits");
    // 6000 rounds with one in three an append add 2000 records.
    EXPECT_EQ(index.recordCount(), static_cast<std::int32_t>(records.size()) + 2000);
}

TEST(GridMapColourScale, MoreReferencesAlwaysLookLighter) {
    for (std::int32_t max : {1, 5, 16, 17, 300, 100000}) {
        const GridMapColourScale scale(max);
        auto lightness = [&](std::int32_t n) {
            const QRgb c = scale.colourFor(n);
            // Perceived lightness from the Rec. 709 luma weights of the red, green and blue
            // channels.
            return 0.2126 * qRed(c) + 0.7152 * qGreen(c) + 0.0722 * qBlue(c);
        };
        EXPECT_EQ(scale.colourFor(0), GridMapColourScale::kEmpty);
        if (max > 1) {
            // Across the whole scale, the largest count must be more than 150 lighter than a count
            // of 1.
            EXPECT_GT(lightness(max), lightness(1) + 150) << "max " << max;
        }
        double last = -1;
        // Every count from 1 to 50 is checked, then the step grows by half each time: 50, 75, 112
        // and so on.
        for (std::int32_t n = 1; n <= max; n = n < 50 ? n + 1 : n * 3 / 2) {
            EXPECT_NE(scale.colourFor(n), GridMapColourScale::kEmpty);
            if (n > 1) {
                // Colour channels are whole numbers: neighbours may differ by their rounding.
                EXPECT_GE(lightness(n), last - 1) << "max " << max << ", count " << n;
            }
            // last holds the lightest value so far, so no count may fall more than 1 below any
            // earlier count.
            last = std::max(last, lightness(n));
        }
        const auto legend = scale.legendCounts();
        EXPECT_TRUE(std::is_sorted(legend.begin(), legend.end()));
        EXPECT_EQ(legend.back(), max);
    }
}

} // namespace
} // namespace velkar::ui
