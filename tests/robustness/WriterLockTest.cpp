// Two writers at once: each either makes its change and finds it in the file
// afterwards, or refuses; none reports a change that another then wipes out.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/SizeLimitWriter.h"
#include "sample/SampleFile.h"
#include "search/ClipEditor.h"
#include "tests/robustness/Figures.h"
#include "tests/robustness/PointListing.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using layout::CollisionKind;

// Built once on the first call and kept in a function-local static, so every round and every test
// starts from the same bytes.
const Bytes& SampleBytes() {
    static const Bytes bytes = sample::MakeSampleFile({12, 12, 300, 9});
    return bytes;
}

// Geometry and material are fixed and only the name varies, so each writer's cube can be told
// apart from the other's only by its name.
CubeInput NamedCube(const std::string& name) {
    CubeInput in;
    in.x = 3, in.z = -7, in.l = 40, in.b = 25, in.h = 2;
    in.name = name;
    in.material = 4;
    return in;
}

// For example, "first0" has six characters and is looked for as "first01", while "second0" has
// seven and is looked for unchanged.
bool HoldsName(const CollisionFile& file, const std::string& name) {
    const std::string stored = name.size() % 2 == 0 ? name + "1" : name; // names are stored at odd lengths
    return std::any_of(file.ObjectNames.begin(), file.ObjectNames.end(),
                       [&](const ObjectName& n) { return VisibleName(n) == stored; });
}

// Runs 200 rounds. In each round, two forked children load the same fresh copy of the sample file
// and then insert a differently named cube at nearly the same moment. Only `lost` is asserted. The
// other three counters only describe how the race went and are printed by the figure report.
TEST(WriterLock, TwoInsertionsAtOnceNeverLoseAReportedCube) {
    constexpr int kRounds = 200;
    int lost = 0, bothRefused = 0, oneThrough = 0, bothThrough = 0;
    for (int round = 0; round < kRounds; ++round) {
        // A fresh copy for each round, so the object-count check below always compares against the
        // unchanged sample.
        const std::string path = test::WriteTempFile(SampleBytes());
        // Serves as a start gate: each child blocks in read until both write ends are closed. Read
        // then returns end of file in both children, releasing them together.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        pid_t children[2];
        const std::string names[2] = {"first" + std::to_string(round), "second" + std::to_string(round)};
        for (int c = 0; c < 2; ++c) {
            children[c] = ::fork();
            ASSERT_GE(children[c], 0);
            // In the child, the write end is closed first. Any write end left open in a child
            // would keep read from ever returning end of file.
            if (children[c] == 0) {
                ::close(go[1]);
                // Exit codes: 0 means the insertion went through, 1 means it was refused with a
                // FileError, 3 means any other exception, and 4 means the gate misbehaved. Using
                // _exit keeps the child from running the parent's exit handlers or returning into
                // the test loop.
                try {
                    // Loading before the gate means both children hold the same unchanged view of
                    // the file when they race. Whichever writes second has to notice the first
                    // one's change.
                    const CollisionFile file = LoadCollisionFile(path);
                    char start;
                    // Read returns 0 only at end of file. A byte or an error sends the child out
                    // with code 4, which fails the parent's check.
                    if (::read(go[0], &start, 1) != 0) ::_exit(4); // both wait for the pipe to close
                    InsertCube(file, NamedCube(names[c]));
                    ::_exit(0);
                } catch (const FileError&) {
                    ::_exit(1);
                } catch (...) {
                    ::_exit(3);
                }
            }
        }
        ::close(go[0]);
        ::close(go[1]);
        bool through[2];
        for (int c = 0; c < 2; ++c) {
            int status = 0;
            ASSERT_EQ(::waitpid(children[c], &status, 0), children[c]);
            // Codes 3 and 4 and death by a signal all fail the round. Only "went through" and
            // "refused" are allowed outcomes.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "round " << round << ": writer " << c;
            through[c] = WEXITSTATUS(status) == 0;
        }
        // Reloaded only after both children have exited, so it sees the final state of the file.
        const CollisionFile after = LoadCollisionFile(path);
        for (int c = 0; c < 2; ++c)
            if (through[c] && !HoldsName(after, names[c])) ++lost;
        // The bools add as 0 or 1, so n is how many of the two insertions went through.
        const int n = through[0] + through[1];
        (n == 0 ? bothRefused : n == 1 ? oneThrough : bothThrough)++;
        // The count must grow by exactly n. For example, with both through it must be the sample's
        // count plus 2, which also catches one insertion overwriting the other's cube.
        EXPECT_EQ(after.ObjectCount, ParseCollisionFile(SampleBytes()).ObjectCount + n) << "round " << round;
        // Removes the directory holding the temp file, together with everything in it.
        std::filesystem::remove_all(path.substr(0, path.rfind('/')));
    }
    EXPECT_EQ(lost, 0);
    test::ReportFigure("writer race: " + std::to_string(kRounds) + " rounds of two insertions at once; " +
                       std::to_string(lost) + " cubes reported inserted but lost; " + std::to_string(oneThrough) +
                       " rounds with one through, " + std::to_string(bothThrough) + " with both, " +
                       std::to_string(bothRefused) + " with both refused");
}

using test::FailingFileSystem;

// A writer held at the first of one kind of its file operations while
// another writer runs.
struct HeldCase {
    const char* name;
    // The kind of file operation at whose first occurrence the other writer is run.
    FailingFileSystem::Operation heldAt;
    // Runs with the failing file system, so it is the writer that gets paused.
    std::function<void(CollisionFile&, const SearchResult&, FileSystem&)> held;
    // Runs on its own copy of the file with the real file system, from inside the held writer's
    // pause.
    std::function<void(CollisionFile&, const SearchResult&)> other;
    bool otherGoesThrough; // it runs before the held writer takes its lock
};

// Deletes entry 0 of the cube listing built from r.
void Delete(CollisionFile& f, const SearchResult& r, FileSystem& fs) {
    DeleteClip(f, test::ListOf(r, CollisionKind::Cube), 0, fs);
}
// Replaces f with the file the insertion returns, so f's stamp afterwards is the one its own write
// produced. The stamp check at the end relies on this.
void Insert(CollisionFile& f, const std::string& name, FileSystem& fs = SystemFileSystem()) {
    f = InsertCube(f, NamedCube(name), fs).file;
}

TEST(WriterLock, AWriterHeldAtItsRenameOrWriteKeepsOthersOutOrNoticesThem) {
    // When the held writer is paused at its rename or its write, the other writer is expected to
    // be refused. When it is paused before taking its lock, the other is expected to go through,
    // and the held writer must then notice the change.
    const HeldCase cases[] = {
        {"insertion held at its rename, a delete meanwhile", FailingFileSystem::Rename,
         [](CollisionFile& f, const SearchResult&, FileSystem& fs) { Insert(f, "held", fs); },
         [](CollisionFile& f, const SearchResult& r) { Delete(f, r, SystemFileSystem()); }, false},
        {"insertion held at its rename, a size limit meanwhile", FailingFileSystem::Rename,
         [](CollisionFile& f, const SearchResult&, FileSystem& fs) { Insert(f, "held", fs); },
         [](CollisionFile& f, const SearchResult&) { SaveSizeLimit(f, "99"); }, false},
        {"insertion held at its rename, another insertion meanwhile", FailingFileSystem::Rename,
         [](CollisionFile& f, const SearchResult&, FileSystem& fs) { Insert(f, "held", fs); },
         [](CollisionFile& f, const SearchResult&) { Insert(f, "other"); }, false},
        {"delete held at its write, an insertion meanwhile", FailingFileSystem::Write,
         [](CollisionFile& f, const SearchResult& r, FileSystem& fs) { Delete(f, r, fs); },
         [](CollisionFile& f, const SearchResult&) { Insert(f, "other"); }, false},
        {"delete held before its lock, an insertion meanwhile", FailingFileSystem::Lock,
         [](CollisionFile& f, const SearchResult& r, FileSystem& fs) { Delete(f, r, fs); },
         [](CollisionFile& f, const SearchResult&) { Insert(f, "other"); }, true},
        {"insertion held before its lock, a size limit meanwhile", FailingFileSystem::Lock,
         [](CollisionFile& f, const SearchResult&, FileSystem& fs) { Insert(f, "held", fs); },
         [](CollisionFile& f, const SearchResult&) { SaveSizeLimit(f, "99"); }, true},
    };
    // Counts the cases in which one writer was refused.
    int told = 0;
    for (const HeldCase& c : cases) {
        const std::string path = test::WriteTempFile(SampleBytes());
        // Two copies of one load, so both writers start from the same view of the file.
        CollisionFile mine = LoadCollisionFile(path), theirs = mine;
        const test::GroundPoint p = test::PointListing(mine, CollisionKind::Cube);
        // A point holding a cube, so the delete cases have an entry to remove. Both writers share
        // this result.
        const SearchResult found = FindCollisionsAtPoint(mine, p.x, p.z);

        // A delete's first write is that of its change, after it read the old bytes.
        FailingFileSystem fs(0, false, 0);
        // The ran flag makes the other writer run once only, at the first operation of the held
        // kind.
        bool otherThrough = false, ran = false;
        std::string otherTold;
        // Called before each operation of fs. Running the other writer here pauses the held writer
        // in the middle of its own call.
        fs.beforeOperation = [&](FailingFileSystem::Operation op) {
            if (op != c.heldAt || ran) return;
            ran = true;
            try {
                c.other(theirs, found);
                otherThrough = true;
            } catch (const FileError& e) {
                otherTold = e.what();
            }
        };
        // Stays true unless the held writer throws a FileError. Any other exception fails the
        // test.
        bool heldThrough = true;
        try {
            c.held(mine, found, fs);
        } catch (const FileError& e) {
            heldThrough = false;
            // A refused held writer must say the file changed on disk.
            EXPECT_NE(std::string(e.what()).find("changed on disk"), std::string::npos) << c.name << ": " << e.what();
        }
        // Shows the held writer actually reached the operation it was meant to be held at.
        ASSERT_TRUE(ran) << c.name;
        EXPECT_EQ(otherThrough, c.otherGoesThrough) << c.name << ": " << otherTold;
        EXPECT_NE(heldThrough, otherThrough) << c.name << ": exactly one of the two goes through";
        // The one that went through finds its change, as it left it, in the file.
        const CollisionFile& winner = heldThrough ? mine : theirs;
        // The stamp on disk must equal the winner's stamp. That shows the winner's write was the
        // last one made and nothing overwrote it.
        EXPECT_EQ(LoadCollisionFile(path).Stamp, winner.Stamp) << c.name;
        if (!otherThrough) {
            EXPECT_NE(otherTold.find("being changed by another program"), std::string::npos)
                << c.name << ": " << otherTold;
        }
        // Adds 1 when either writer was refused.
        told += !heldThrough || !otherThrough;
        std::filesystem::remove_all(path.substr(0, path.rfind('/')));
    }
    test::ReportFigure("held writers: " + std::to_string(told) + " of " + std::to_string(std::size(cases)) +
                       " cases refused one writer and kept the other's change");
}

TEST(WriterLock, AFileLockedByAnotherProgramIsNotWritten) {
    const std::string path = test::WriteTempFile(SampleBytes());
    CollisionFile file = LoadCollisionFile(path);
    // A read-only descriptor is enough to take an flock lock. It stands for another program
    // holding the file.
    const int other = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(other, 0);
    // Nothing else holds a lock yet, so the blocking LOCK_EX returns at once.
    ASSERT_EQ(::flock(other, LOCK_EX), 0);
    EXPECT_THROW(SaveSizeLimit(file, "5"), FileError);
    EXPECT_THROW(InsertCube(file, NamedCube("locked")), FileError);
    // Both refused writes must have left every byte of the file unchanged.
    EXPECT_EQ(test::ReadFile(path), SampleBytes());
    ::close(other);
    // Closing the only descriptor releases the lock. The same save then succeeds, which shows the
    // refusals came from the lock and not from the file itself.
    EXPECT_NO_THROW(SaveSizeLimit(file, "5"));
    std::filesystem::remove_all(path.substr(0, path.rfind('/')));
}

} // namespace
} // namespace velkar
