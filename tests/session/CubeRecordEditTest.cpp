/*
 * Checks EditSession's changeCube and removeCube on a fixture that has one record of each kind,
 * with cube 0 in cell 1. The first test moves the cube and then removes it. After each write it
 * checks the write record, the cells left and entered, and that the disk holds the earlier bytes
 * with the returned splices applied. It also checks that inverting both splice lists rebuilds the
 * original file. It runs once with whole parsing and once with summary depth and dropped names,
 * and compares cell tables only when they were read. The second test shows that a record past the
 * end, a failing rename or an outside change makes both calls throw and keeps the file and the
 * session state.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "session/EditSession.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;
constexpr auto kCube = layout::CollisionKind::Cube;

CubeInput Shape(double x, double z) {
    CubeInput in;
    in.x = x, in.y = 1, in.z = z, in.l = 4, in.h = 2, in.b = 4;
    in.material = 7;
    return in;
}

// Cube 0 listed in cell 1 of a 2 x 2 grid, beside a record of every other kind.
struct Opened {
    // Members are initialised in declaration order, so `bytes` exists before WriteTempFile reads
    // it, and `path` exists before `session` opens it.
    explicit Opened(FileSystem& fs = SystemFileSystem(), const OpenOptions& options = {})
        : bytes(test::BuildFile(test::EveryKindInCellOne())), path(test::WriteTempFile(bytes)), session(fs) {
        session.open(path, options);
    }
    Bytes bytes;
    std::string path;
    EditSession session;
};

TEST(EditSessionCubes, ChangesAndRemovesACubeAndHoldsTheFileAsItIsThen) {
    // Without names or cell tables too: the edits read the cells from the file itself.
    for (const OpenOptions& options :
         {OpenOptions{}, OpenOptions{.codePage = "auto", .depth = ParseDepth::Summary, .names = NameUse::Dropped}}) {
        Opened o(SystemFileSystem(), options);
        // Cell tables exist only with a whole parse, so the search, and the checks on cell tables
        // further down, run only then; the search lets the test see that the change clears it.
        const bool cells = options.depth == ParseDepth::Whole;
        if (cells) o.session.find(5, 5);
        const FileStamp opened = o.session.file()->Stamp;

        const CubeRecordEdit changed = o.session.changeCube(0, Shape(15, 5));
        EXPECT_EQ(changed.write.description, "change Cube record 0");
        EXPECT_EQ(changed.write.before, opened);
        EXPECT_EQ(changed.write.after, o.session.file()->Stamp);
        // Moving x from 5 to 15 takes the cube out of cell 1 and into cell 2, which is then its
        // whole footprint.
        EXPECT_EQ(changed.left, std::vector<std::int32_t>{1});
        EXPECT_EQ(changed.entered, std::vector<std::int32_t>{2});
        EXPECT_EQ(changed.footprint, std::vector<std::int32_t>{2});
        // Shape gives l 4, so with x 15 the box starts at 15 - 4 / 2 = 13.
        EXPECT_EQ(changed.box.minX, 13);
        const Bytes afterChange = test::ReadFile(o.path);
        // The file after the edit must be exactly the original bytes with `changed.splices`
        // applied, so the splices describe the whole write.
        EXPECT_EQ(afterChange, ApplySplices(o.bytes, changed.splices));
        EXPECT_FALSE(o.session.searched());
        EXPECT_EQ(o.session.file()->FileSize, static_cast<std::int64_t>(afterChange.size()));
        if (cells) {
            // The session's cell index and reference counts must match what a fresh load of the
            // written file reads, so the edit keeps them in step in memory.
            EXPECT_EQ(o.session.file()->CellIndex, LoadCollisionFile(o.path).CellIndex);
            EXPECT_EQ(o.session.file()->CellReferenceCounts, LoadCollisionFile(o.path).CellReferenceCounts);
        }
        // The edit hands back the file state it replaced.
        ASSERT_NE(changed.opened.previous, nullptr);

        // The cube now lies in cell 2, so removing it leaves that cell.
        const CubeRecordEdit removed = o.session.removeCube(0);
        EXPECT_EQ(removed.write.description, "remove Cube record 0");
        EXPECT_EQ(removed.left, std::vector<std::int32_t>{2});
        EXPECT_EQ(test::ReadFile(o.path), ApplySplices(afterChange, removed.splices));
        if (cells) {
            // Once the cube is removed, a search at its new spot lists no cube.
            EXPECT_TRUE(o.session.find(15, 5).Lists[layout::Index(kCube)].Entries.empty());
        }
        // The inverses are applied newest first, each to the bytes its own edit produced, and
        // together they must give back the bytes first opened.
        EXPECT_EQ(ApplySplices(ApplySplices(test::ReadFile(o.path), InvertSplices(removed.splices)),
                               InvertSplices(changed.splices)),
                  o.bytes);
    }
}

TEST(EditSessionCubes, ARefusedOrFailedEditWritesNothingAndKeepsTheState) {
    test::FailingFileSystem failingRename(1, true, test::FailingFileSystem::Rename);
    struct Case {
        const char* what;
        FileSystem* fs;
        std::int32_t record;
        // True when the case changes the file outside the session after opening, so that the
        // session's stamp no longer matches the disk.
        bool behindOurBack;
    };
    for (const Case& c : {Case{"a record past the last", &SystemFileSystem(), 1, false},
                          Case{"a failing rename", &failingRename, 0, false},
                          Case{"a file changed by another program", &SystemFileSystem(), 0, true}}) {
        SCOPED_TRACE(c.what);
        Opened o(*c.fs);
        // The search is made so the test can check that a refused edit does not clear it.
        o.session.find(5, 5);
        if (c.behindOurBack) test::ChangeBehindOurBack(o.path);
        const Bytes before = test::ReadFile(o.path);
        const CollisionFile* state = o.session.file();
        EXPECT_THROW(o.session.changeCube(c.record, Shape(15, 5)), Error);
        EXPECT_THROW(o.session.removeCube(c.record), Error);
        EXPECT_EQ(test::ReadFile(o.path), before);
        // The same CollisionFile object must still be current, not merely an equal one, so a
        // refusal swaps in no new state.
        EXPECT_EQ(o.session.file(), state);
        EXPECT_TRUE(o.session.searched());
    }
}

} // namespace
} // namespace velkar
