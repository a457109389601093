// Every command that writes, with its 1st, 2nd, ... file operation failing
// (once, or for good) until it gets through: after each failure the file is
// as it was (the insertion: as it was or wholly new) and the caller was told.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/SizeLimitWriter.h"
#include "sample/SampleFile.h"
#include "search/ClipEditor.h"
#include "storage/RecoveryFile.h"
#include "tests/robustness/Figures.h"
#include "tests/robustness/PointListing.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using layout::CollisionKind;

const Bytes& SampleBytes() {
    static const Bytes bytes = sample::MakeSampleFile({8, 8, 40, 3});
    return bytes;
}

// A freshly written and loaded copy of the sample, in a folder of its own.
struct Scene {
    std::string path;
    std::string dir;
    CollisionFile file;
    SearchResult found;
    Scene()
        : path(test::WriteTempFile(SampleBytes())),
          dir(path.substr(0, path.rfind('/'))),
          file(LoadCollisionFile(path)) {}
    ~Scene() { std::filesystem::remove_all(dir); }
    void search(CollisionKind kind) {
        const test::GroundPoint p = test::PointListing(file, kind);
        found = FindCollisionsAtPoint(file, p.x, p.z);
    }
    const ResultList& list(CollisionKind kind) const { return test::ListOf(found, kind); }
};

struct WritingCommand {
    const char* name;
    bool replacesFile;                            // writes a new file and renames it over the old
    std::function<void(Scene&)> prepare;          // with the real file system
    std::function<void(Scene&, FileSystem&)> run; // the command under test
};

CubeInput SomeCube() {
    CubeInput in;
    in.x = 5, in.z = -15, in.l = 50, in.b = 30, in.h = 2; // several cells of the 8 x 8 grid of 20
    in.name = "fault";
    in.material = 7;
    return in;
}

const std::vector<WritingCommand>& Commands() {
    static const std::vector<WritingCommand> commands = {
        {"delete (two stretches)", false, [](Scene& s) { s.search(CollisionKind::RotationalCube); },
         [](Scene& s, FileSystem& fs) { DeleteClip(s.file, s.list(CollisionKind::RotationalCube), 0, fs); }},
        {"delete", false, [](Scene& s) { s.search(CollisionKind::Cylinder); },
         [](Scene& s, FileSystem& fs) { DeleteClip(s.file, s.list(CollisionKind::Cylinder), 0, fs); }},
        {"restore", false,
         [](Scene& s) {
             s.search(CollisionKind::Plane);
             DeleteClip(s.file, s.list(CollisionKind::Plane), 0);
         },
         [](Scene& s, FileSystem& fs) { RestoreClip(s.file, s.list(CollisionKind::Plane), 0, fs); }},
        {"set size limit", false, [](Scene&) {}, [](Scene& s, FileSystem& fs) { SaveSizeLimit(s.file, "1234.5", fs); }},
        {"cube insertion", true, [](Scene&) {},
         [](Scene& s, FileSystem& fs) { s.file = InsertCube(s.file, SomeCube(), fs).file; }},
    };
    return commands;
}

// Whether anything besides the collision file lies in its folder.
bool OnlyTheFileIn(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename() != "tree.klz") return false;
    return true;
}

TEST(WriteFaults, EachFailedOperationLeavesTheFileAsItWasAndTellsTheCaller) {
    int injected = 0, survived = 0, retriesThrough = 0, retriesRefused = 0;
    for (const WritingCommand& command : Commands()) {
        Bytes before, after;
        {
            Scene clean;
            command.prepare(clean);
            before = test::ReadFile(clean.path);
            command.run(clean, SystemFileSystem());
            after = test::ReadFile(clean.path);
        }
        ASSERT_NE(before, after) << command.name << " writes nothing";

        for (bool forGood : {false, true}) {
            const int injectedBefore = injected;
            for (int failAt = 1;; ++failAt) {
                ASSERT_LT(failAt, 200) << command.name << " never gets through";
                const std::string where = std::string(command.name) +
                                          (forGood ? ", failing for good" : ", failing once") + " from operation " +
                                          std::to_string(failAt);
                Scene s;
                command.prepare(s);
                const CollisionFile state = s.file;
                test::FailingFileSystem fs(failAt, forGood);
                std::string told;
                try {
                    command.run(s, fs);
                } catch (const FileError& e) {
                    told = e.what();
                    EXPECT_NE(told.find("tree.klz"), std::string::npos) << where << ": " << told;
                }
                const Bytes now = test::ReadFile(s.path);
                if (fs.failures == 0) {
                    EXPECT_TRUE(told.empty()) << where << ": " << told;
                    EXPECT_EQ(now, after) << where;
                    break;
                }
                ++injected;
                bool held;
                if (told.empty()) {
                    // A failure the command could do without, like that of a close after the write.
                    held = now == after;
                } else if (fs.renamed || told.find("was written") != std::string::npos) {
                    // The change is in the file and only learning the file's new state
                    // failed; the message must say that it was made.
                    held = now == after && (told.find("was written") != std::string::npos ||
                                            told.find("the cube was inserted") != std::string::npos);
                } else {
                    held = now == before;
                }
                // A temporary file can stay only when its removal failed as well.
                held = held && (fs.unlinkFailed || OnlyTheFileIn(s.dir));
                EXPECT_TRUE(held) << where << (told.empty() ? ", reported success" : ": " + told)
                                  << (now == before  ? "; the file is as before"
                                      : now == after ? "; the file is as after"
                                                     : "; the file is garbled");
                survived += held;

                if (told.empty()) {
                    // Success was reported: the next command must find the file as the state says.
                    EXPECT_NO_THROW(SaveSizeLimit(s.file, "42")) << where << ", writing again after success";
                } else {
                    // The user tries again: it goes through, or it is refused because the
                    // file really is no longer the one loaded; never half.
                    s.file = state;
                    try {
                        command.run(s, SystemFileSystem());
                        EXPECT_EQ(test::ReadFile(s.path), after) << where << ", retried";
                        ++retriesThrough;
                    } catch (const FileError& e) {
                        EXPECT_EQ(test::ReadFile(s.path), now) << where << ", retried";
                        EXPECT_NE(now, before) << where << ", retry refused though the file is as loaded: " << e.what();
                        ++retriesRefused;
                    }
                }
            }
            // A command that bypassed the given file system would get through at once.
            EXPECT_GT(injected, injectedBefore)
                << command.name << ": no failure reached it" << (forGood ? ", failing for good" : ", failing once");
        }
    }
    test::ReportFigure("write faults: " + std::to_string(injected) + " injected, " + std::to_string(survived) +
                       " survived; retries after a reported failure: " + std::to_string(retriesThrough) +
                       " went through, " + std::to_string(retriesRefused) + " refused (the file had been replaced)");
}

// Whether anything besides the file and its second name lies in its folder.
bool OnlyTheFileAndItsLinkIn(const std::string& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename() != "tree.klz" && entry.path().filename() != "second-name.klz") return false;
    return true;
}

// A file with a second hard link is written in place, through a recovery
// file: each failure leaves it as it was, wholly new, or (when the overwrite
// itself failed) with a recovery file that holds the new contents and that
// the message names.
TEST(WriteFaults, EachFailedOperationOfAnInPlaceReplacementLeavesTheFileWholeOrRecoverable) {
    int injected = 0, survived = 0, recoverable = 0;
    Bytes before, after;
    {
        Scene clean;
        before = test::ReadFile(clean.path);
        InsertCube(clean.file, SomeCube());
        after = test::ReadFile(clean.path);
    }
    for (bool forGood : {false, true}) {
        const int injectedBefore = injected;
        for (int failAt = 1;; ++failAt) {
            ASSERT_LT(failAt, 200) << "never gets through";
            const std::string where = std::string(forGood ? "failing for good" : "failing once") + " from operation " +
                                      std::to_string(failAt);
            Scene s;
            ASSERT_EQ(::link(s.path.c_str(), (s.dir + "/second-name.klz").c_str()), 0);
            s.file = LoadCollisionFile(s.path); // a new link is a change of the file's state
            test::FailingFileSystem fs(failAt, forGood);
            std::string told;
            try {
                InsertCube(s.file, SomeCube(), fs);
            } catch (const FileError& e) {
                told = e.what();
            }
            const Bytes now = test::ReadFile(s.path);
            if (fs.failures == 0) {
                EXPECT_TRUE(told.empty()) << where << ": " << told;
                EXPECT_EQ(now, after) << where;
                EXPECT_TRUE(OnlyTheFileAndItsLinkIn(s.dir)) << where;
                break;
            }
            ++injected;
            const std::optional<RecoveryFile> found = FindRecoveryFile(s.path);
            bool held;
            if (found && !found->matchesFile) {
                // The overwrite was cut short: the message names the copy, which holds the new file.
                // Or, untouched, it could not be removed: the next writer tells of it.
                held = test::ReadFile(found->path) == after &&
                       (told.find(found->path) != std::string::npos || (fs.unlinkFailed && now == before));
                recoverable += held;
            } else if (told.empty() || told.find("was written") != std::string::npos ||
                       told.find("the cube was inserted") != std::string::npos) {
                held = now == after;
            } else {
                held = now == before;
            }
            // A leftover file is allowed when removing it failed too, or when it is a
            // complete copy that the next writer removes.
            held = held && (fs.unlinkFailed || found || OnlyTheFileAndItsLinkIn(s.dir));
            EXPECT_TRUE(held) << where << (told.empty() ? ", reported success" : ": " + told)
                              << (now == before  ? "; the file is as before"
                                  : now == after ? "; the file is as after"
                                                 : "; the file is mixed");
            EXPECT_EQ(test::ReadFile(s.dir + "/second-name.klz"), now) << where << ": the two names differ";
            survived += held;
        }
        EXPECT_GT(injected, injectedBefore)
            << "no failure reached the insertion" << (forGood ? ", failing for good" : ", failing once");
    }
    test::ReportFigure("write faults while keeping the inode: " + std::to_string(injected) + " injected, " +
                       std::to_string(survived) + " survived, " + std::to_string(recoverable) +
                       " of them left a recovery file that the message named");
}

} // namespace
} // namespace velkar
