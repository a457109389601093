#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "insert/CubeInsertion.h"
#include "insert/InsertionPlan.h"
#include "insert/InsertionUndo.h"
#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "storage/FileError.h"
#include "storage/FileStamp.h"
#include "tests/insert/InsertionSplices.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/CellPlaces.h"
#include "tests/support/FileBuilder.h"
#include "tests/support/ThreadedGridWalks.h"
#include "tests/support/ThreadedWrites.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// An insertion undone from its record alone gives back the file before it,
// and redone gives the file after it: with names ending before DataOffset or
// at it, cells growing with and without filler, footprints over the whole
// grid, clipped to it, or none.
void CheckUndoAndRedo(unsigned seeds) {
    for (unsigned seed = 1; seed <= seeds; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes old = test::RandomFileBytes(random, fixture);
        const CubeInput in = test::RandomCube(random, fixture);
        const OutsideGrid outside = seed % 3 == 0 ? OutsideGrid::ClipToGrid : OutsideGrid::NoCells;
        const std::string path = test::WriteTempFile(old);
        const CollisionFile loaded = LoadCollisionFile(path, SystemFileSystem(), ParseDepth::Checked);
        InsertOptions options;
        options.outsideGrid = outside;
        const InsertOutcome outcome = InsertCube(loaded, in, SystemFileSystem(), options);
        const Bytes now = test::ReadFile(path);

        const CollisionFile parsed = ParseCollisionFile(old);
        const InsertionPlan plan = MakeInsertionPlan(parsed, old, in, outside);
        EXPECT_EQ(outcome.record.changeCount, InsertionSplices(parsed, old, plan).size()) << "seed " << seed;

        const FileStamp undone = UndoInsertion(path, outcome.file.Stamp, outcome.record,
                                               static_cast<std::int64_t>(old.size()));
        ASSERT_EQ(test::ReadFile(path), old) << "seed " << seed;
        EXPECT_EQ(undone, CurrentStamp(path));
        RedoInsertion(path, undone, outcome.record);
        ASSERT_EQ(test::ReadFile(path), now) << "seed " << seed;
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
}

TEST(InsertionUndo, TakesTheFileBackByteForByteAndRedoMakesItAgain) { CheckUndoAndRedo(100); }

// With footprints checked and files written on threads, as for a large file.
TEST(InsertionUndo, TakesTheFileBackAndForthOnThreadsToo) {
    const test::ThreadedGridWalks walks;
    const test::ThreadedWrites writes;
    CheckUndoAndRedo(40);
}

// What the file after an insertion may have become instead: each is refused
// before a byte is written, and no temporary file stays.
TEST(InsertionUndo, AFileThatDoesNotHoldTheInsertionIsRefusedUnwritten) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cells = {{0x81000000u}, {}, {0x81000000u, 0, 0, 0}};
    const Bytes old = test::BuildFile(fixture);
    CubeInput in;
    in.x = 10, in.z = 5, in.l = 8, in.b = 10, in.h = 1; // cells 1 ... 4
    in.name = "undo";
    in.material = 4;
    const CollisionFile parsed = ParseCollisionFile(old);
    const InsertionPlan plan = MakeInsertionPlan(parsed, old, in);
    const Bytes now = BuildFileWithCube(parsed, old, in);
    const CollisionFile after = ParseCollisionFile(now);
    const std::int64_t firstCell = test::CellOffsets(after, now)[1];
    struct Case {
        const char* why;
        std::int64_t offset; // the byte of the file after the insertion that is changed
    };
    const std::int64_t nameRecord = plan.B + 4;
    const Case cases[] = {
        {"the first cell's new reference", firstCell + layout::kCellHeaderSize},
        {"a byte of the new name", nameRecord + 5},
        {"the new cube record's material", plan.P + (plan.newDataOffset - plan.B) + layout::kCubeMaterial},
        {"the new name's entry in the table", plan.E},
        {"CubeCount", plan.newDataOffset + layout::Info(layout::CollisionKind::Cube).countField},
    };
    for (const Case& c : cases) {
        // The record of the insertion into the old file, made through the real command.
        const std::string path = test::WriteTempFile(old);
        const InsertOutcome outcome = InsertCube(LoadCollisionFile(path), in);
        ASSERT_EQ(test::ReadFile(path), now);
        Bytes changed = now;
        changed[static_cast<std::size_t>(c.offset)] ^= 0x01;
        const std::string dir = std::filesystem::path(path).parent_path().string();
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(changed.data()), static_cast<std::streamsize>(changed.size()));
        }
        EXPECT_THROW(UndoInsertion(path, CurrentStamp(path), outcome.record, static_cast<std::int64_t>(old.size())),
                     FileChangedError)
            << c.why;
        EXPECT_EQ(test::ReadFile(path), changed) << c.why;
        EXPECT_EQ(test::FilesIn(dir), std::vector<std::string>{"tree.klz"}) << c.why;
        std::filesystem::remove_all(dir);
    }
}

} // namespace
} // namespace velkar
