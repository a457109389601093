#include <gtest/gtest.h>

#include <random>

#include "insert/CubeInsertion.h"
#include "insert/InsertionPlan.h"
#include "model/CollisionFileLoader.h"
#include "tests/insert/InsertionSplices.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The splices must describe the very file the insertion writes, and take it
// back exactly: with names ending before DataOffset or exactly at it, cells
// that grow with and without filler, footprints over the whole grid or none.
TEST(InsertionSplices, ApplyToTheOldFileAsTheInsertionWritesAndInvertExactly) {
    for (unsigned seed = 1; seed <= 2000; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CollisionFile loaded = ParseCollisionFile(old);
        const CubeInput in = test::RandomCube(random, fixture);
        const InsertionPlan plan = MakeInsertionPlan(loaded, old, in);
        const SpliceList splices = InsertionSplices(loaded, old, plan);
        std::size_t size = 0;
        for (const ByteSplice& s : splices) size += 16 + s.removed.size() + s.inserted.size();
        ASSERT_LE(size, InsertionSplicesSize(plan)) << "seed " << seed;
        const Bytes now = BuildFileWithCube(loaded, old, in);
        ASSERT_TRUE(SplicesFit(splices, static_cast<std::int64_t>(old.size()))) << "seed " << seed;
        ASSERT_EQ(ApplySplices(old, splices), now) << "seed " << seed;
        ASSERT_EQ(ApplySplices(now, InvertSplices(splices)), old) << "seed " << seed;
    }
}

} // namespace
} // namespace velkar
