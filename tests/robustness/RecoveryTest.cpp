// An in-place overwrite of a file with a second name in another folder, cut
// short at each of its steps, is found through either name; every reader and
// writer then names the recovery file and writes nothing over the torn file;
// and a copy that this program did not make is never trusted.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <string>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "sample/SampleFile.h"
#include "storage/AtomicReplace.h"
#include "storage/FileError.h"
#include "storage/InPlaceWrite.h"
#include "storage/Notice.h"
#include "storage/RecoveryFile.h"
#include "storage/Sha256.h"
#include "tests/robustness/Figures.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& Before() {
    static const Bytes bytes = sample::MakeSampleFile({8, 8, 40, 3});
    return bytes;
}

// The new contents: another sample, shorter, so that the overwrite also cuts the file.
const Bytes& After() {
    static const Bytes bytes = sample::MakeSampleFile({6, 6, 20, 5});
    return bytes;
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// A file in a folder of its own, with a second name in another folder.
struct LinkedFile {
    std::string path, dir, other, otherDir;
    LinkedFile() : path(test::WriteTempFile(Before())), dir(path.substr(0, path.rfind('/'))) {
        char pattern[] = "/tmp/velkar-link-XXXXXX";
        otherDir = ::mkdtemp(pattern);
        other = otherDir + "/other-name.klz";
        EXPECT_EQ(::link(path.c_str(), other.c_str()), 0);
    }
    ~LinkedFile() {
        std::filesystem::remove_all(dir);
        std::filesystem::remove_all(otherDir);
    }
};

std::string What(const std::function<void()>& run) {
    try {
        run();
    } catch (const Error& e) {
        return e.what();
    }
    return {};
}

// Through `name`, with the file torn and `copy` holding the new contents:
// every reader and writer refuses, names the copy, and writes nothing.
void ExpectEveryoneToldOf(const std::string& name, const std::string& copy, const std::string& where) {
    const Bytes torn = test::ReadFile(name);
    const std::vector<std::pair<const char*, std::function<void()>>> uses = {
        {"load", [&] { LoadCollisionFile(name); }},
        {"read in place", [&] { ReadCollisionFile(name, ParseDepth::Checked, [](CollisionFile&) {}); }},
        {"replace", [&] { ReplaceFile(name, CurrentStamp(name), After()); }},
        {"write in place",
         [&] {
             WriteInPlace(name, CurrentStamp(name), 0, Bytes{1, 2, 3, 4});
         }},
    };
    for (const auto& [use, run] : uses) {
        const std::string told = What(run);
        EXPECT_NE(told.find(copy), std::string::npos) << where << ", " << use << ": " << told;
        EXPECT_NE(told.find("interrupted"), std::string::npos) << where << ", " << use << ": " << told;
    }
    EXPECT_EQ(test::ReadFile(name), torn) << where << ": a writer wrote over the torn file";
}

// Puts the copy in place as the message says: cat COPY > FILE, then remove COPY.
void PutInPlace(const std::string& copy, const std::string& name) { WriteBytes(name, test::ReadFile(copy)); }

// The child: replaces the file through `path`, killing itself just before
// its `killAt`-th file operation. Exits 0 when it got through first.
[[noreturn]] void ReplaceAndDie(const std::string& path, int killAt) {
    test::FailingFileSystem fs(INT_MAX, false);
    int operations = 0;
    fs.beforeOperation = [&](test::FailingFileSystem::Operation) {
        if (++operations >= killAt) ::raise(SIGKILL);
    };
    try {
        ReplaceFile(path, CurrentStamp(path), After(), fs);
    } catch (...) {
        ::_exit(3);
    }
    ::_exit(0);
}

TEST(Recovery, AKilledOverwriteIsFoundThroughTheOtherNameAndNoOneWritesOverIt) {
    int kills = 0, torn = 0, mixed = 0, whole = 0;
    for (int killAt = 1;; ++killAt) {
        ASSERT_LT(killAt, 400) << "never gets through";
        const std::string where = "killed before operation " + std::to_string(killAt);
        LinkedFile f;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) ReplaceAndDie(f.path, killAt);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (WIFEXITED(status)) {
            ASSERT_EQ(WEXITSTATUS(status), 0) << where;
            EXPECT_EQ(test::ReadFile(f.other), After());
            EXPECT_FALSE(FindRecoveryFile(f.other));
            break;
        }
        ++kills;
        const Bytes now = test::ReadFile(f.other);
        const auto found = FindRecoveryFile(f.other);
        if ((now == Before() || now == After()) && (!found || found->matchesFile)) {
            // Whole, and no change half made: readers read it; a copy of a complete change goes with the next write.
            ++whole;
            EXPECT_NO_THROW(LoadCollisionFile(f.other)) << where;
            EXPECT_NO_THROW(WriteInPlace(f.other, CurrentStamp(f.other), 0, Bytes(4, 0))) << where;
            continue;
        }
        // Torn, or still whole with the copy made and marked: no one can tell the two apart.
        ++torn;
        if (now != Before()) ++mixed;
        ASSERT_TRUE(found) << where << ": a torn file, and no copy found through the other name";
        EXPECT_EQ(FindRecoveryFile(f.path)->path, found->path) << where;
        EXPECT_EQ(test::ReadFile(found->path), After()) << where;
        ExpectEveryoneToldOf(f.other, found->path, where);
        ExpectEveryoneToldOf(f.path, found->path, where);
        PutInPlace(found->path, f.other);
        ASSERT_EQ(::unlink(found->path.c_str()), 0);
        EXPECT_EQ(LoadCollisionFile(f.other).FileSize, static_cast<std::int64_t>(After().size())) << where;
        EXPECT_NO_THROW(WriteInPlace(f.other, CurrentStamp(f.other), 0, Bytes(4, 0))) << where;
    }
    EXPECT_GT(mixed, 0) << "no kill landed in the overwrite";
    test::ReportFigure(
        "kills of an in-place overwrite, seen through a second name in another folder: " + std::to_string(kills) +
        " kills, " + std::to_string(torn) + " left a marked copy (" + std::to_string(mixed) +
        " of them a torn file) that every reader and writer, through " + "either name, refused naming the copy; " +
        std::to_string(whole) + " left a whole file that was read and written");
}

// A file system without user extended attributes, where a copy is found by its name beside the file.
class NoMarksFileSystem : public test::FailingFileSystem {
public:
    using FailingFileSystem::FailingFileSystem;
    ssize_t fgetxattr(int fd, const char* name, void* value, size_t size) override {
        if (std::string(name) == kRecoveryMarkName) return errno = ENOTSUP, -1;
        return FailingFileSystem::fgetxattr(fd, name, value, size);
    }
    int fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) override {
        if (std::string(name) == kRecoveryMarkName) return errno = ENOTSUP, -1;
        return FailingFileSystem::fsetxattr(fd, name, value, size, flags);
    }
};

TEST(Recovery, WithoutMarksAnOverwriteCutShortIsFoundBesideTheFile) {
    int torn = 0;
    for (int failAt = 1;; ++failAt) {
        ASSERT_LT(failAt, 400) << "never gets through";
        LinkedFile f;
        NoMarksFileSystem fs(failAt, true);
        const std::string told = What([&] { ReplaceFile(f.path, CurrentStamp(f.path), After(), fs); });
        if (fs.failures == 0) break;
        const Bytes now = test::ReadFile(f.path);
        if (now == Before() || now == After()) continue;
        ++torn;
        NoMarksFileSystem plain(INT_MAX, false);
        const auto found = FindRecoveryFile(f.path, plain);
        ASSERT_TRUE(found) << "failing from operation " << failAt << ": " << told;
        EXPECT_EQ(test::ReadFile(found->path), After());
        EXPECT_NE(What([&] { LoadCollisionFile(f.path, plain); }).find(found->path), std::string::npos);
        EXPECT_NE(What([&] { WriteInPlace(f.path, CurrentStamp(f.path), 0, Bytes(4, 0), plain); }).find(found->path),
                  std::string::npos);
        EXPECT_EQ(test::ReadFile(f.path), now);
    }
    EXPECT_GT(torn, 0);
}

// Sets the mark on `path` as a writer would, naming `copy` with the length and digest of `bytes`.
void Mark(const std::string& path, const std::string& copy, const Bytes& bytes) {
    const std::string value = std::to_string(bytes.size()) + " " + Sha256::Hex(Sha256::Of(bytes)) + " " + copy;
    ASSERT_EQ(::setxattr(path.c_str(), kRecoveryMarkName, value.data(), value.size(), 0), 0);
}

TEST(Recovery, ACopyThatThisProgramDidNotMakeIsIgnoredAndNeverCopied) {
    const Bytes secret = {'s', 'e', 'c', 'r', 'e', 't', ' ', 'k', 'e', 'y', '!'};
    const Bytes junk(11, 'x');
    struct Case {
        const char* name;
        bool marked; // the file carries a mark naming the copy
        std::function<void(const std::string& copy, const std::string& secretPath)> plant;
        bool needsRoot = false;
    };
    const std::vector<Case> cases = {
        {"11 bytes of junk with the old name, no mark", false,
         [&](const std::string& copy, const std::string&) { WriteBytes(copy, junk); }},
        {"11 bytes of junk named in the mark", true,
         [&](const std::string& copy, const std::string&) { WriteBytes(copy, junk); }},
        {"a symbolic link to another file", true,
         [&](const std::string& copy, const std::string& secretPath) {
             ASSERT_EQ(::symlink(secretPath.c_str(), copy.c_str()), 0);
         }},
        {"the right length but other contents", true,
         [&](const std::string& copy, const std::string&) {
             Bytes other = After();
             other[100] ^= 1;
             WriteBytes(copy, other);
         }},
        {"writable by others", true,
         [&](const std::string& copy, const std::string&) {
             WriteBytes(copy, After());
             ASSERT_EQ(::chmod(copy.c_str(), 0666), 0);
         }},
        {"a second name of another file", true,
         [&](const std::string& copy, const std::string& secretPath) {
             ASSERT_EQ(::link(secretPath.c_str(), copy.c_str()), 0);
         }},
        {"owned by another user", true,
         [&](const std::string& copy, const std::string&) {
             WriteBytes(copy, After());
             ASSERT_EQ(::chown(copy.c_str(), 4242, 4242), 0);
         },
         true},
    };
    int ignored = 0;
    for (const Case& c : cases) {
        if (c.needsRoot && ::geteuid() != 0) continue;
        LinkedFile f;
        const std::string secretPath = f.dir + "/secret";
        WriteBytes(secretPath, secret);
        struct stat st;
        ASSERT_EQ(::stat(f.path.c_str(), &st), 0);
        const std::string copy = c.marked ? NewRecoveryPathFor(f.path, st.st_ino) : RecoveryPathFor(f.path, st.st_ino);
        c.plant(copy, secretPath);
        if (c.marked) Mark(f.path, copy, After());
        std::string notOurs;
        EXPECT_FALSE(FindRecoveryFile(f.other, SystemFileSystem(), &notOurs)) << c.name;
        if (c.marked) {
            EXPECT_NE(notOurs.find(copy), std::string::npos) << c.name << ": " << notOurs;
            EXPECT_NE(notOurs.find("is not a recovery file that this program made"), std::string::npos) << notOurs;
        }
        // Readers read the file, writers write it, and the planted file stays as it was, unread; the
        // reader says that it ignored a file that the mark names.
        std::vector<std::string> notices;
        const NoticeHandler previous = SetNoticeHandler([&](const std::string& text) { notices.push_back(text); });
        EXPECT_EQ(LoadCollisionFile(f.other).FileSize, static_cast<std::int64_t>(Before().size())) << c.name;
        SetNoticeHandler(previous);
        if (c.marked) {
            ASSERT_FALSE(notices.empty()) << c.name;
            EXPECT_NE(notices.front().find(copy + " is not a recovery file that this program made"), std::string::npos)
                << notices.front();
        }
        EXPECT_NO_THROW(InsertCube(LoadCollisionFile(f.other), CubeInput{0, 0, 0, 10, 10, 2, "ok", 1})) << c.name;
        EXPECT_EQ(test::ReadFile(secretPath), secret) << c.name;
        const Bytes now = test::ReadFile(f.path);
        EXPECT_EQ(std::search(now.begin(), now.end(), secret.begin(), secret.end()), now.end()) << c.name;
        ++ignored;
    }
    test::ReportFigure("planted recovery files: " + std::to_string(ignored) + " kinds ignored as not ours (of " +
                       std::to_string(cases.size()) + ")");
}

TEST(Recovery, WithoutMarksOnlyACopyOfTheFilesOwnerIsTrusted) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the copy to another user";
    LinkedFile f;
    struct stat st;
    ASSERT_EQ(::stat(f.path.c_str(), &st), 0);
    const std::string copy = RecoveryPathFor(f.path, st.st_ino);
    WriteBytes(copy, After());
    NoMarksFileSystem fs(INT_MAX, false);
    ASSERT_TRUE(FindRecoveryFile(f.path, fs)) << "a copy of ours beside the file";
    ASSERT_EQ(::chown(copy.c_str(), 4242, 4242), 0);
    std::string notOurs;
    EXPECT_FALSE(FindRecoveryFile(f.path, fs, &notOurs));
    EXPECT_NE(notOurs.find("belongs to another user"), std::string::npos) << notOurs;
    EXPECT_NO_THROW(WriteInPlace(f.path, CurrentStamp(f.path), 0, Bytes(4, 0), fs));
    EXPECT_EQ(test::ReadFile(copy), After());
}

} // namespace
} // namespace velkar
