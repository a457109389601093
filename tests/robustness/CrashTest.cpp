// A child process inserts cubes into a large file, one after another, and is
// killed at random moments. After every kill the file is, byte for byte, the
// one before some insertion or the one after it, or (when the file has a
// second name and is overwritten in place) a recovery file beside it holds
// the one after it and says so; it loads; and the temporary files that kills
// leave behind never stop a later insertion.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "sample/SampleFile.h"
#include "storage/RecoveryFile.h"
#include "tests/robustness/Figures.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;


// Insertion i of the run: a box a few cells wide somewhere on the 256 x 256 grid of 20.
CubeInput CrashCube(std::int64_t i) {
    CubeInput in;
    in.x = -2400.0 + static_cast<double>((i * 373) % 4800);
    in.z = -2400.0 + static_cast<double>((i * 611) % 4800);
    in.y = 3;
    in.l = 30.0 + static_cast<double>(i % 50);
    in.b = 25.0 + static_cast<double>((i * 7) % 40);
    in.h = 6;
    in.name = "crash" + std::to_string(i);
    in.material = static_cast<int>(i % layout::kMaterialCount);
    return in;
}

// The file after insertion `i` into `before`, as the child writes it.
Bytes AfterInsertion(const Bytes& before, std::int64_t i) {
    return BuildFileWithCube(ParseCollisionFile(before), before, CrashCube(i));
}

// The child: inserts cube after cube until it is killed, telling `done` of
// each insertion that has returned. Exits 3 when an insertion fails.
[[noreturn]] void InsertUntilKilled(const std::string& path, std::int32_t firstObjectCount, int done) {
    try {
        CollisionFile file = LoadCollisionFile(path);
        for (;;) {
            file = InsertCube(file, CrashCube(file.ObjectCount - firstObjectCount)).file;
            const char one = 1;
            if (::write(done, &one, 1) != 1) ::_exit(4);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "insertion failed: %s\n", e.what());
        ::_exit(3);
    }
}

constexpr const char* kSecondName = "second-name.klz";

std::vector<std::string> TemporaryFiles(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().filename() != "tree.klz" && entry.path().filename() != kSecondName)
            names.push_back(entry.path().filename());
    return names;
}

// Puts a recovery file's contents in place as its message tells the user to.
void PutInPlace(const RecoveryFile& found, const std::string& path) {
    const Bytes copy = test::ReadFile(found.path);
    FILE* f = std::fopen(path.c_str(), "r+b");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(copy.data(), 1, copy.size(), f), copy.size());
    std::fclose(f);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(copy.size())), 0);
    ASSERT_EQ(::unlink(found.path.c_str()), 0);
}

// A file with a second name is overwritten in place for a short part of each
// insertion; more kills let some of them land there.
void KillInsertions(bool secondName) {
    const int kKills = secondName ? 80 : 30;
    const Bytes start = sample::MakeSampleFile({256, 256, 30000, 11});
    const std::string path = test::WriteTempFile(start);
    const std::string dir = path.substr(0, path.rfind('/'));
    if (secondName) {
        ASSERT_EQ(::link(path.c_str(), (dir + "/" + kSecondName).c_str()), 0);
    }
    const std::int32_t firstObjectCount = ParseCollisionFile(start).ObjectCount;

    // One load and insertion, timed on a copy, sets the range of the kill delays.
    double insertSeconds;
    {
        const std::string scratch = test::WriteTempFile(start);
        const auto t0 = std::chrono::steady_clock::now();
        InsertCube(LoadCollisionFile(scratch), CrashCube(0));
        insertSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        std::filesystem::remove_all(scratch.substr(0, scratch.rfind('/')));
    }
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> delay(0.0, 2.5 * insertSeconds);

    // The file's expected state: `current` after `inserted` insertions.
    Bytes current = start;
    std::int64_t inserted = 0;
    int survived = 0, caughtBetween = 0, leftTemporary = 0, recovered = 0, copiesLeft = 0;
    std::size_t temporaries = 0;
    for (int kill = 0; kill < kKills; ++kill) {
        int done[2];
        ASSERT_EQ(::pipe(done), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(done[0]);
            InsertUntilKilled(path, firstObjectCount, done[1]);
        }
        ::close(done[1]);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the child ended by itself before kill " << kill << " (exit " << WEXITSTATUS(status) << ")";
        char buffer[256];
        for (ssize_t n; (n = ::read(done[0], buffer, sizeof buffer)) > 0;)
            for (ssize_t c = 0; c < n; ++c) current = AfterInsertion(current, inserted++);
        ::close(done[0]);

        // An overwrite in place that was cut short: the recovery file holds the next file.
        // A complete one whose copy stayed (perhaps from an earlier kill) is the file itself.
        if (const auto found = FindRecoveryFile(path)) {
            if (found->matchesFile) {
                EXPECT_NE(found->message.find("completed"), std::string::npos) << found->message;
                ++copiesLeft;
            } else {
                ASSERT_EQ(test::ReadFile(found->path), AfterInsertion(current, inserted))
                    << "after kill " << kill << ", the recovery file holds something else";
                EXPECT_NE(found->message.find("interrupted"), std::string::npos) << found->message;
                PutInPlace(*found, path);
                ++recovered;
            }
        }
        // The child may have finished one more insertion without getting to say so.
        Bytes onDisk = test::ReadFile(path);
        if (secondName) {
            ASSERT_EQ(test::ReadFile(dir + "/" + kSecondName), onDisk) << "after kill " << kill;
        }
        if (onDisk != current) {
            Bytes next = AfterInsertion(current, inserted);
            ASSERT_TRUE(onDisk == next) << "after kill " << kill << " the file (" << onDisk.size()
                                        << " bytes) is neither the one of " << inserted << " insertions ("
                                        << current.size() << " bytes) nor the next (" << next.size() << " bytes)";
            current = std::move(next);
            ++inserted;
            ++caughtBetween;
        }
        ASSERT_NO_THROW(LoadCollisionFile(path)) << "after kill " << kill;
        const std::size_t now = TemporaryFiles(dir).size();
        for (const std::string& name : TemporaryFiles(dir))
            EXPECT_EQ(name.rfind(".klz-", 0), 0u) << "an unexpected file " << name << " after kill " << kill;
        leftTemporary += now > temporaries;
        temporaries = now;
        ++survived;
    }

    // Whatever the kills left lying about, the next insertion goes through.
    const InsertOutcome last = InsertCube(LoadCollisionFile(path), CrashCube(inserted));
    EXPECT_EQ(test::ReadFile(path), AfterInsertion(current, inserted));
    EXPECT_EQ(last.file.ObjectCount, firstObjectCount + inserted + 1);

    test::ReportFigure(
        std::string(secondName ? "crash test, file with a second name (kept in place): " : "crash test: ") +
        std::to_string(survived) + " of " + std::to_string(kKills) + " kills survived on a " +
        std::to_string(start.size()) + "-byte file; " + std::to_string(inserted) + " insertions completed, " +
        std::to_string(caughtBetween) + " kills after the rename but before the child said so, " +
        std::to_string(leftTemporary) + " kills left a temporary file" +
        (secondName ? "; " + std::to_string(recovered) + " left a cut-short file that its recovery file " +
                          "put right, " + std::to_string(copiesLeft) + " a complete file with its copy"
                    : std::string()));
    std::filesystem::remove_all(dir);
}

TEST(Crash, AKilledInsertionLeavesTheOldFileOrTheNewOneAndNothingInTheWay) { KillInsertions(false); }

TEST(Crash, AKilledInPlaceInsertionLeavesTheFileWholeOrRecoverable) { KillInsertions(true); }

} // namespace
} // namespace velkar
