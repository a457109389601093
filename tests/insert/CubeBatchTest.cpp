#include <gtest/gtest.h>

#include <random>

#include "insert/CubeBatch.h"
#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The batch must write what inserting its cubes one by one writes, each into
// the file the ones before it left: footprints that overlap (so that a cell
// gets several references and grows with and without filler), none, the
// whole grid, names of odd and even length, both rules for the far edge.
TEST(CubeBatch, WritesWhatInsertingTheCubesOneByOneWrites) {
    for (unsigned seed = 1; seed <= 600; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        std::vector<BatchCube> cubes(1 + random() % 8);
        for (BatchCube& cube : cubes) {
            cube.input = test::RandomCube(random, fixture);
            cube.outsideGrid = random() % 2 ? OutsideGrid::ClipToGrid : OutsideGrid::NoCells;
        }
        Bytes expected = old;
        std::vector<std::vector<std::int32_t>> cells;
        for (const BatchCube& cube : cubes) {
            const CollisionFile loaded = ParseCollisionFile(expected);
            cells.push_back(CubeFootprint(loaded, cube.input, cube.outsideGrid).list());
            expected = BuildFileWithCube(loaded, expected, cube.input, {}, cube.outsideGrid);
        }
        std::size_t at = 0;
        const CubeBatch batch = PlanCubeBatch(ParseCollisionFile(old), old, cubes, at);
        ASSERT_TRUE(SplicesFit(batch.splices, static_cast<std::int64_t>(old.size()))) << "seed " << seed;
        ASSERT_EQ(ApplySplices(old, batch.splices), expected) << "seed " << seed;
        ASSERT_EQ(ApplySplices(expected, InvertSplices(batch.splices)), old) << "seed " << seed;
        ASSERT_EQ(batch.cubes.size(), cubes.size());
        for (std::size_t i = 0; i < cubes.size(); ++i) ASSERT_EQ(batch.cubes[i].cells, cells[i]) << "seed " << seed;
    }
}

// A refusal names the cube that a one-by-one insertion would refuse, and the
// batch produces nothing: a cube in no cell where cells are needed, a
// material out of range, an empty name.
TEST(CubeBatch, NamesTheCubeItRefuses) {
    std::mt19937 random(7);
    const test::FileSpec fixture = test::RandomFileSpec(random);
    const Bytes old = test::RandomFileBytes(random, fixture);
    const CollisionFile loaded = ParseCollisionFile(old);
    BatchCube good{test::RandomCube(random, fixture), OutsideGrid::ClipToGrid, false};
    good.input.material = 3;
    BatchCube nowhere = good;
    nowhere.input.x = 1e9;
    nowhere.needCells = true;
    BatchCube material = good;
    material.input.material = 46;
    BatchCube unnamed = good;
    unnamed.input.name.clear();
    for (const BatchCube& bad : {nowhere, material, unnamed}) {
        const std::vector<BatchCube> cubes{good, good, bad, good};
        std::size_t at = 99;
        EXPECT_THROW(PlanCubeBatch(loaded, old, cubes, at), FormatError);
        EXPECT_EQ(at, 2u);
    }
}

} // namespace
} // namespace velkar
