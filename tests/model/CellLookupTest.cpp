// A cell's place comes from the index of every 256th cell and a walk from
// there: whatever the order cells are asked for in, it is where a walk from
// the first cell puts it.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "model/CellLookup.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

struct Grid {
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> offsets; // entries 1 ... W x H, walked from the first cell
};

Grid RandomGrid(std::mt19937& random, std::int32_t w, std::int32_t h) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cellsX = w;
    fixture.cellsZ = h;
    fixture.cells.assign(static_cast<std::size_t>(w * h), {});
    for (auto& refs : fixture.cells)
        refs.assign(static_cast<std::size_t>(std::uniform_int_distribution<int>(0, 9)(random)), 0x81000000u);
    Grid grid{test::BuildFile(fixture), {0}};
    std::int64_t at = ParseCollisionFile(grid.bytes, ParseDepth::Summary).GridStart;
    for (std::int32_t k = 1; k <= w * h; ++k) {
        grid.offsets.push_back(static_cast<std::int32_t>(at));
        at += layout::CellRecordSize(test::I32At(grid.bytes, static_cast<std::size_t>(at)));
    }
    return grid;
}

TEST(CellLookup, FindsEveryCellInAnyOrder) {
    std::mt19937 random(7);
    for (const auto& [w, h] : {std::pair{1, 1}, {16, 16}, {17, 15}, {40, 33}, {1, 700}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        const Grid grid = RandomGrid(random, w, h);
        const CollisionFile f = ParseCollisionFile(grid.bytes, ParseDepth::Checked);
        EXPECT_EQ(f.CellIndex.size(), static_cast<std::size_t>((w * h + 255) / 256));
        std::vector<std::int32_t> order(static_cast<std::size_t>(w * h));
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<std::int32_t>(i) + 1;
        CellLookup ascending(f, grid.bytes);
        for (const std::int32_t k : order) {
            const CellPlace place = ascending.at(k);
            ASSERT_EQ(place.offset, grid.offsets[static_cast<std::size_t>(k)]) << "cell " << k;
            ASSERT_EQ(place.count, test::I32At(grid.bytes, static_cast<std::size_t>(place.offset)));
        }
        std::shuffle(order.begin(), order.end(), random);
        CellLookup shuffled(f, grid.bytes);
        for (const std::int32_t k : order)
            ASSERT_EQ(shuffled.at(k).offset, grid.offsets[static_cast<std::size_t>(k)]) << "cell " << k;
    }
}

TEST(CellLookup, RefusesCellsOutsideTheGridAndFilesWithoutAnIndex) {
    std::mt19937 random(8);
    const Grid grid = RandomGrid(random, 20, 20);
    const CollisionFile f = ParseCollisionFile(grid.bytes, ParseDepth::Checked);
    CellLookup cells(f, grid.bytes);
    EXPECT_THROW(cells.at(0), FormatError);
    EXPECT_THROW(cells.at(401), FormatError);
    EXPECT_NO_THROW(cells.at(400));
    EXPECT_THROW(cells.at(401), FormatError); // the next after the last
    EXPECT_THROW(CellLookup(ParseCollisionFile(grid.bytes, ParseDepth::Summary), grid.bytes), FormatError);
    const std::vector<std::uint8_t> shorter(grid.bytes.begin(), grid.bytes.end() - 1);
    EXPECT_THROW(CellLookup(f, shorter), FormatError);
}

// Bytes other than those the index was made from: a count that sends the
// walk past the end is refused, never read beyond the bytes.
TEST(CellLookup, AWalkOverChangedBytesIsRefusedInsideTheBytes) {
    std::mt19937 random(9);
    Grid grid = RandomGrid(random, 20, 20);
    const CollisionFile f = ParseCollisionFile(grid.bytes, ParseDepth::Checked);
    for (const std::uint32_t count : {0x7FFFFFFFu, 0xFFFFFFFFu, 100000u}) {
        std::vector<std::uint8_t> changed = grid.bytes;
        PutU32(changed.data() + grid.offsets[300], count);
        CellLookup cells(f, changed);
        EXPECT_THROW(cells.at(320), FormatError) << count;
        // Asked for one after another, as a footprint's row asks.
        CellLookup inOrder(f, changed);
        for (std::int32_t k = 1; k < 300; ++k) ASSERT_NO_THROW(inOrder.at(k));
        EXPECT_THROW(inOrder.at(300), FormatError) << count;
    }
}

// A lookup over one stretch of the file finds the cells of that stretch where
// a lookup over the whole file does, and refuses those whose walk or record
// lies outside it.
TEST(CellLookup, AStretchFindsOnlyTheCellsInsideIt) {
    std::mt19937 random(10);
    const Grid grid = RandomGrid(random, 30, 30);
    const CollisionFile f = ParseCollisionFile(grid.bytes, ParseDepth::Checked);
    const auto stretchOf = [&](std::int64_t from, std::int64_t to) {
        return std::span<const std::uint8_t>(grid.bytes)
            .subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    };
    const std::int64_t from = f.CellIndex[1], to = f.CellIndex[2]; // cells 257 ... 512
    CellLookup cells(f, stretchOf(from, to), from);
    for (const std::int32_t k : {257, 300, 512, 400}) {
        const CellPlace place = cells.at(k);
        EXPECT_EQ(place.offset, grid.offsets[static_cast<std::size_t>(k)]) << "cell " << k;
        const auto record = cells.record(k);
        EXPECT_EQ(record.data(), grid.bytes.data() + place.offset) << "cell " << k;
    }
    EXPECT_THROW(cells.at(256), FormatError);
    EXPECT_THROW(cells.at(513), FormatError);
    CellLookup cut(f, stretchOf(from, grid.offsets[400] + 8), from); // cell 400's header cut short
    EXPECT_NO_THROW(cut.at(399));
    EXPECT_THROW(cut.at(400), FormatError);
    // A stretch that does not lie inside the file the index was made from.
    EXPECT_THROW(CellLookup(f, stretchOf(from, to), -1), FormatError);
    EXPECT_THROW(CellLookup(f, stretchOf(from, to), f.FileSize - (to - from) + 1), FormatError);
    EXPECT_NO_THROW(CellLookup(f, stretchOf(from, to), f.FileSize - (to - from)));
}

} // namespace
} // namespace velkar
