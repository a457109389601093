// A file that another program changed between our load and our write is
// never written; our own writes never look like such a change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/SizeLimitWriter.h"
#include "sample/SampleFile.h"
#include "search/ClipEditor.h"
#include "tests/robustness/PointListing.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using layout::CollisionKind;

// Built once and shared: each case writes its own temporary copy of these bytes, and `changed`
// starts from the same bytes, so it can serve as the expected disk contents.
const Bytes& SampleBytes() {
    static const Bytes bytes = sample::MakeSampleFile({6, 5, 30, 5});
    return bytes;
}

void SetModificationTime(const std::string& path, const struct timespec& when) {
    // The first entry is the access time, which UTIME_OMIT leaves untouched; only the modification
    // time is set, to the exact seconds and nanoseconds given.
    const struct timespec times[2] = {{0, UTIME_OMIT}, when};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

struct timespec ModificationTime(const std::string& path) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    return st.st_mtim;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    // Opens without O_CREAT, so the file must already exist; truncating and rewriting keeps its
    // inode, so the change is made in place, unlike the rename case below.
    const int fd = ::open(path.c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    ::close(fd);
}

// What another program does to the file; leaves it as `changed` says.
struct OtherProgram {
    const char* what;
    std::function<void(const std::string& path, Bytes& changed)> act;
};

const std::vector<OtherProgram>& OtherPrograms() {
    static const std::vector<OtherProgram> programs = {
        {"same size, older modification time",
         [](const std::string& path, Bytes& changed) {
             // Size stays the same and the modification time moves back to one second after the
             // epoch, far older than at load, so a stamp check cannot rely on the time only
             // growing.
             changed[0] ^= 0x5A;
             WriteBytes(path, changed);
             SetModificationTime(path, {1, 0});
         }},
        {"same size, newer modification time",
         [](const std::string& path, Bytes& changed) {
             changed[changed.size() - 1] ^= 0x01;
             // The time is read before the write, so the new time is ten seconds past the one seen
             // at load.
             struct timespec later = ModificationTime(path);
             later.tv_sec += 10;
             WriteBytes(path, changed);
             SetModificationTime(path, later);
         }},
        {"same size, its modification time put back (as touch -r does)",
         [](const std::string& path, Bytes& changed) {
             // Size and modification time end exactly as they were at load; only one byte in the
             // middle differs.
             const struct timespec before = ModificationTime(path);
             changed[changed.size() / 2] ^= 0x10;
             WriteBytes(path, changed);
             SetModificationTime(path, before);
         }},
        {"grown by a byte",
         [](const std::string& path, Bytes& changed) {
             changed.push_back(0);
             WriteBytes(path, changed);
         }},
        {"cut short",
         [](const std::string& path, Bytes& changed) {
             // For the sample this halves the length, so the header can point past the end of what
             // remains.
             changed.resize(changed.size() / 2);
             WriteBytes(path, changed);
         }},
        {"replaced by another file with the same bytes and time",
         [](const std::string& path, Bytes& changed) {
             // Same bytes and same modification time, but a new inode: `changed` is left as the
             // sample, and only the file's identity differs from the one loaded.
             const std::string other = path + ".other";
             std::filesystem::copy_file(path, other);
             SetModificationTime(other, ModificationTime(path));
             ASSERT_EQ(::rename(other.c_str(), path.c_str()), 0);
             (void)changed;
         }},
    };
    return programs;
}

struct WritingCommand {
    const char* name;
    std::function<void(CollisionFile&, const SearchResult&)> run;
};

CubeInput SomeCube() {
    CubeInput in;
    // The cube the insertion command adds; the same values are used in every round of the second
    // test.
    in.x = -10, in.z = 10, in.l = 30, in.b = 30, in.h = 1;
    in.name = "late";
    in.material = 1;
    return in;
}

const std::vector<WritingCommand>& Commands() {
    // The second test runs these forwards and then backwards, so delete and restore each act on
    // clip 0 of the cube list both before and after an insertion or a size-limit save.
    static const std::vector<WritingCommand> commands = {
        {"delete",
         [](CollisionFile& f, const SearchResult& r) { DeleteClip(f, test::ListOf(r, CollisionKind::Cube), 0); }},
        {"restore",
         [](CollisionFile& f, const SearchResult& r) { RestoreClip(f, test::ListOf(r, CollisionKind::Cube), 0); }},
        {"set size limit", [](CollisionFile& f, const SearchResult&) { SaveSizeLimit(f, "77"); }},
        {"cube insertion", [](CollisionFile& f, const SearchResult&) { f = InsertCube(f, SomeCube()).file; }},
    };
    return commands;
}

// Six kinds of change times four commands gives 24 cases, each on a fresh temporary file.
TEST(OutOfDateFile, EveryWritingCommandRefusesAFileChangedSinceItWasLoaded) {
    for (const OtherProgram& other : OtherPrograms()) {
        for (const WritingCommand& command : Commands()) {
            const std::string where = std::string(command.name) + " after another program left the file " + other.what;
            const std::string path = test::WriteTempFile(SampleBytes());
            CollisionFile file = LoadCollisionFile(path);
            const test::GroundPoint p = test::PointListing(file, CollisionKind::Cube);
            // The search runs on the state as loaded, before the other program acts, so the
            // command gets a result that was valid for the file it loaded.
            const SearchResult found = FindCollisionsAtPoint(file, p.x, p.z);

            Bytes changed = SampleBytes();
            other.act(path, changed);
            try {
                // Only a FileError is caught here; any other exception escapes and fails the test.
                command.run(file, found);
                ADD_FAILURE() << where << ": written";
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find("changed on disk"), std::string::npos)
                    << where << ": " << e.what();
            }
            // A refused command must leave the disk exactly as the other program left it.
            EXPECT_EQ(test::ReadFile(path), changed) << where;
            std::filesystem::remove_all(path.substr(0, path.rfind('/')));
        }
    }
}

TEST(OutOfDateFile, OurOwnWritesInAnyOrderDoNotLookLikeAChange) {
    const std::string path = test::WriteTempFile(SampleBytes());
    // Loaded once: each command must update `file` so that the next command's check accepts our
    // own write.
    CollisionFile file = LoadCollisionFile(path);
    // Quick successive writes can share one modification time; each must still go through.
    for (int round = 0; round < 3; ++round) {
        for (const WritingCommand& command : Commands()) {
            // Searched again before every command, since the previous one may have changed which
            // cube cell lies where.
            const test::GroundPoint p = test::PointListing(file, CollisionKind::Cube);
            const SearchResult found = FindCollisionsAtPoint(file, p.x, p.z);
            ASSERT_NO_THROW(command.run(file, found)) << command.name << " in round " << round;
        }
        // Once more in the opposite order.
        for (auto c = Commands().rbegin(); c != Commands().rend(); ++c) {
            const test::GroundPoint p = test::PointListing(file, CollisionKind::Cube);
            ASSERT_NO_THROW(c->run(file, FindCollisionsAtPoint(file, p.x, p.z))) << c->name << " in round " << round;
        }
    }
    // After 24 writes, the state kept in memory must match what a fresh load reads from disk.
    EXPECT_EQ(file.ObjectCount, LoadCollisionFile(path).ObjectCount);
    EXPECT_EQ(file.Stamp, LoadCollisionFile(path).Stamp);
    std::filesystem::remove_all(path.substr(0, path.rfind('/')));
}

} // namespace
} // namespace velkar
