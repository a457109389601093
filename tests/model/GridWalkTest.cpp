// The walk over the cell records guesses ahead where most cells are empty
// and waits for each count where they are not: either way it visits every
// record where a plain walk finds it and refuses a bad one by its number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/GridWalk.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

struct Visit {
    std::int32_t k;
    std::int64_t offset;
    std::int32_t count;
    friend bool operator==(const Visit&, const Visit&) = default;
};

// 100 x 100 cells: a first stretch of full cells, a second of empty ones,
// then cells that are empty or not by turns, so that the walk takes both ways.
std::vector<std::uint8_t> MixedGrid() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cellsX = 100;
    fixture.cellsZ = 100;
    fixture.cells.assign(10000, {});
    for (std::size_t i = 0; i < fixture.cells.size(); ++i)
        if (i < 4096 || (i >= 8192 && i % 3 != 0)) fixture.cells[i].assign(i % 5 + 1, 0x81000000u);
    return test::BuildFile(fixture);
}

std::vector<Visit> PlainWalk(const std::vector<std::uint8_t>& bytes, std::int64_t start, std::int32_t cells) {
    std::vector<Visit> visits;
    std::int64_t p = start;
    for (std::int32_t k = 1; k <= cells; ++k) {
        const std::int32_t n = test::I32At(bytes, static_cast<std::size_t>(p));
        visits.push_back({k, p, n});
        p += layout::CellRecordSize(n);
    }
    return visits;
}

TEST(GridWalk, VisitsEveryRecordWhereAPlainWalkFindsIt) {
    const std::vector<std::uint8_t> bytes = MixedGrid();
    const CollisionFile f = ParseCollisionFile(bytes, ParseDepth::Summary);
    std::vector<Visit> visits;
    const std::int64_t end = WalkCellGrid(ByteReader(bytes), f.GridStart, 10000, [&](auto k, auto at, auto n) {
        visits.push_back({k, at, n});
        return true;
    });
    const std::vector<Visit> plain = PlainWalk(bytes, f.GridStart, 10000);
    EXPECT_EQ(visits, plain);
    EXPECT_EQ(end, static_cast<std::int64_t>(bytes.size()));
    // A visit that says stop ends the walk after its record.
    std::int32_t seen = 0;
    const std::int64_t stopped = WalkCellGrid(ByteReader(bytes), f.GridStart, 10000,
                                              [&](auto k, auto, auto) { return ++seen, k < 5000; });
    EXPECT_EQ(seen, 5000);
    EXPECT_EQ(stopped, plain[5000].offset);
}

// Blocks of 256 cells: 10000 cells end in a block of 16, and the counts
// that stop a walk at 5000 stop it inside one.
TEST(GridWalk, TellsEachBlockWhereItsFirstRecordLies) {
    const std::vector<std::uint8_t> bytes = MixedGrid();
    const CollisionFile f = ParseCollisionFile(bytes, ParseDepth::Summary);
    const std::vector<Visit> plain = PlainWalk(bytes, f.GridStart, 10000);
    for (const std::int32_t stop : {10000, 5000}) {
        std::vector<Visit> blocks, expected, visits;
        const std::int64_t end = WalkCellGridInBlocks(
            ByteReader(bytes), f.GridStart, 10000,
            [&](auto k, auto at) {
                blocks.push_back({k, at, 0});
            },
            [&](auto k, auto at, auto n) {
                visits.push_back({k, at, n});
                return k < stop;
            });
        for (std::int32_t k = 1; k <= stop; k += kWalkBlock)
            expected.push_back({k, plain[static_cast<std::size_t>(k - 1)].offset, 0});
        EXPECT_EQ(blocks, expected) << "stop " << stop;
        EXPECT_EQ(visits, std::vector<Visit>(plain.begin(), plain.begin() + stop)) << "stop " << stop;
        EXPECT_EQ(end, stop == 10000 ? static_cast<std::int64_t>(bytes.size()) : plain[5000].offset);
    }
}

TEST(GridWalk, RefusesABadCountByItsCellInEitherWay) {
    const std::vector<std::uint8_t> good = MixedGrid();
    const CollisionFile f = ParseCollisionFile(good, ParseDepth::Summary);
    const std::vector<Visit> plain = PlainWalk(good, f.GridStart, 10000);
    for (const std::int32_t k : {1, 100, 4097, 5000, 8193, 9000, 10000}) {
        for (const std::uint32_t count : {0xFFFFFFFFu, 0x7FFFFFFFu, 1000000u}) {
            std::vector<std::uint8_t> bytes = good;
            const std::int64_t at = plain[static_cast<std::size_t>(k - 1)].offset;
            PutU32(bytes.data() + at, count);
            try {
                WalkCellGrid(ByteReader(bytes), f.GridStart, 10000, [](auto, auto, auto) { return true; });
                ADD_FAILURE() << "cell " << k << " with count " << count << " was not refused";
            } catch (const FormatError& e) {
                EXPECT_EQ(e.offset(), at);
                EXPECT_NE(std::string(e.what()).find("cell " + std::to_string(k) + "'s"), std::string::npos)
                    << e.what();
            }
        }
    }
}

} // namespace
} // namespace velkar
