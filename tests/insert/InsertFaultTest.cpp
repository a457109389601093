#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"
#include "tests/support/ThreadedGridWalks.h"
#include "tests/support/ThreadedWrites.h"

namespace velkar {
namespace {

// Makes each operation of an insertion fail in turn.
void CheckEveryFailedOperation() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cells = {{0x81000000u}, {}, {0x81000000u, 0, 0, 0}};
    const auto before = test::BuildFile(fixture);
    CubeInput in;
    in.x = 10, in.z = 5, in.l = 8, in.b = 10, in.h = 1; // cells 1 ... 4
    in.name = "fault";
    in.material = 0;
    const auto after = BuildFileWithCube(ParseCollisionFile(before), before, in);

    int injected = 0;
    for (int failAt = 1;; ++failAt) {
        const std::string path = test::WriteTempFile(before);
        ::chmod(path.c_str(), 0640);
        const std::string dir = path.substr(0, path.rfind('/'));
        const CollisionFile loaded = LoadCollisionFile(path);
        // Removal is never made to fail, so that a failed insertion can still clean up after itself.
        test::FailingFileSystem fs(failAt, false, test::FailingFileSystem::All & ~test::FailingFileSystem::Unlink);
        try {
            const InsertOutcome outcome = InsertCube(loaded, in, fs);
            EXPECT_EQ(test::ReadFile(path), after) << "failure at operation " << failAt;
            EXPECT_EQ(outcome.footprintCells, 4);
            const CollisionFile onDisk = LoadCollisionFile(path);
            EXPECT_EQ(outcome.file.Stamp, onDisk.Stamp) << "failure at operation " << failAt;
            EXPECT_EQ(outcome.file.FilePath, path);
            EXPECT_EQ(outcome.file.ObjectCount, 2);
            EXPECT_EQ(outcome.file.NameOffsets, onDisk.NameOffsets);
            EXPECT_EQ(outcome.file.CellIndex, onDisk.CellIndex);
            EXPECT_EQ(outcome.file.CellReferenceCounts, onDisk.CellReferenceCounts);
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0640u) << "failure at operation " << failAt;
        } catch (const FileError& e) {
            EXPECT_EQ(test::ReadFile(path), fs.renamed ? after : before) << "failure at operation " << failAt;
            const bool saysInserted = std::string(e.what()).find("the cube was inserted") != std::string::npos;
            EXPECT_EQ(saysInserted, fs.renamed) << e.what();
        }
        EXPECT_EQ(test::FilesIn(dir), std::vector<std::string>{"tree.klz"}) << "failure at operation " << failAt;
        std::filesystem::remove_all(dir);
        if (fs.failures == 0) break; // every operation of a whole insertion has had its failure
        injected += fs.failures;
        ASSERT_LT(failAt, 100) << "the insertion never gets through";
    }
    // An insertion that bypassed the given file system would get through at once.
    EXPECT_GT(injected, 0) << "no failure reached the insertion";
}

// Also with the footprint checked and the new file written on threads of
// their own, as for a large file: the failures then happen on the writing thread.
TEST(InsertFaults, EveryFailedOperationLeavesTheOldFileOrTheWholeNewOne) {
    for (const bool threaded : {false, true}) {
        SCOPED_TRACE(threaded ? "on threads" : "on one thread");
        std::optional<test::ThreadedGridWalks> walks;
        std::optional<test::ThreadedWrites> writes;
        if (threaded) {
            walks.emplace();
            writes.emplace();
        }
        CheckEveryFailedOperation();
    }
}

} // namespace
} // namespace velkar
