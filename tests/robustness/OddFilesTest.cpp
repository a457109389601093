// Writers beside odd files and other users: special files, long names,
// write protection, size limits, and what a file has besides its bytes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "sample/SampleFile.h"
#include "storage/AtomicReplace.h"
#include "storage/InPlaceWrite.h"
#include "storage/ProcessSetup.h"
#include "storage/RecoveryFile.h"
#include "storage/Sha256.h"
#include "tests/robustness/Figures.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes& SampleBytes() {
    static const Bytes bytes = sample::MakeSampleFile({6, 6, 40, 2});
    return bytes;
}

CubeInput SomeCube() {
    CubeInput in;
    in.x = 1, in.z = 1, in.l = 10, in.b = 10, in.h = 1;
    in.name = "kept";
    in.material = 2;
    return in;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Both kinds of writer, on a file whose stamp is taken just before.
struct Writer {
    const char* name;
    std::function<void(const std::string& path)> run;
};
const Writer kWriters[] = {
    {"in-place write", [](const std::string& p) { WriteInPlace(p, CurrentStamp(p), 0, Bytes{9}); }},
    {"replace",
     [](const std::string& p) {
         ReplaceFile(p, CurrentStamp(p), Bytes{1, 2, 3});
     }},
};

// Runs `body` in a child process that is killed after 10 seconds: a writer
// that blocks shows as a failure, not as a hung test. Returns the child's exit code.
int InChild(const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(10);
        ::_exit(body());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(OddFiles, WhatIsNotARegularFileIsRefusedWithoutBlocking) {
    const std::string dir = FolderOf(test::WriteTempFile(SampleBytes()));
    const std::string fifo = dir + "/fifo.klz";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {fifo, dir, std::string("/dev/null")}) {
        for (const Writer& w : kWriters) {
            const int code = InChild([&] {
                try {
                    w.run(path);
                    return 0;
                } catch (const FileError&) {
                    return 1;
                }
            });
            EXPECT_EQ(code, 1) << w.name << " on " << path << (code == 114 ? " blocked" : "");
        }
    }
    std::filesystem::remove_all(dir);
}

TEST(OddFiles, ANameOfMaximalLengthStillGetsWritten) {
    const std::string name(255, 'n');
    const std::string path = test::WriteTempFile(SampleBytes(), name);
    const InsertOutcome outcome = InsertCube(LoadCollisionFile(path), SomeCube());
    EXPECT_EQ(outcome.file.ObjectCount, ParseCollisionFile(SampleBytes()).ObjectCount + 1);
    std::filesystem::remove_all(FolderOf(path));
}

TEST(OddFiles, AFileTheUserMayNotWriteIsRefused) {
    const std::string path = test::WriteTempFile(SampleBytes());
    ASSERT_EQ(::chmod(FolderOf(path).c_str(), 0777), 0);
    // Anyone's file with no write bit: refused even for root, as editors do.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    for (const Writer& w : kWriters) EXPECT_THROW(w.run(path), FileError) << w.name;
    EXPECT_THROW(InsertCube(LoadCollisionFile(path), SomeCube()), FileError);
    EXPECT_EQ(test::ReadFile(path), SampleBytes());
    // Another user's file that only its owner may write, in a folder anyone may write.
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    const int code = InChild([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 2;
        try {
            InsertCube(LoadCollisionFile(path), SomeCube());
            return 0;
        } catch (const FileError&) {
            return 1;
        }
    });
    EXPECT_EQ(code, 1);
    EXPECT_EQ(test::ReadFile(path), SampleBytes());
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    std::filesystem::remove_all(FolderOf(path));
}

TEST(OddFiles, AWritePastTheFileSizeLimitFailsAndCleansUp) {
    const std::string path = test::WriteTempFile(SampleBytes());
    const int code = InChild([&] {
        PrepareProcessForWrites();
        const struct rlimit limit { 4096, 4096 };
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
        try {
            InsertCube(LoadCollisionFile(path), SomeCube());
            return 0;
        } catch (const FileError& e) {
            return std::string(e.what()).find(std::strerror(EFBIG)) != std::string::npos ? 1 : 3;
        }
    });
    EXPECT_EQ(code, 1) << "(" << 100 + SIGXFSZ << " is a kill by SIGXFSZ)";
    EXPECT_EQ(test::ReadFile(path), SampleBytes());
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FolderOf(path))) files += entry.exists();
    EXPECT_EQ(files, 1u) << "a temporary file stayed";
    std::filesystem::remove_all(FolderOf(path));
}

// The bytes of a POSIX access control list as the system stores it: the
// owner, user 65534 and the group may read and write; others may read.
std::vector<char> SomeAccessList() {
    std::vector<char> acl;
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) acl.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(2, 4); // version
    const std::uint32_t entries[][3] = {
        {0x01, 6, 0xFFFFFFFF}, {0x02, 6, 65534}, {0x04, 6, 0xFFFFFFFF}, {0x10, 6, 0xFFFFFFFF}, {0x20, 4, 0xFFFFFFFF}};
    for (const auto& e : entries) put(e[0], 2), put(e[1], 2), put(e[2], 4);
    return acl;
}

std::vector<char> Attribute(const std::string& path, const char* name) {
    std::vector<char> value(256);
    const ssize_t n = ::getxattr(path.c_str(), name, value.data(), value.size());
    value.resize(n < 0 ? 0 : static_cast<std::size_t>(n));
    return value;
}

TEST(OddFiles, AnInsertionKeepsWhatTheFileHasBesidesItsBytes) {
    const std::string path = test::WriteTempFile(SampleBytes());
    const std::string dir = FolderOf(path);
    if (::setxattr(path.c_str(), "user.origin", "level 7", 7, 0) != 0)
        GTEST_SKIP() << "no extended attributes here: " << std::strerror(errno);
    const std::vector<char> acl = SomeAccessList();
    const bool withAcl = ::setxattr(path.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) == 0;
    ASSERT_EQ(::chown(path.c_str(), 1234, 4321), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    struct stat before;
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    InsertCube(LoadCollisionFile(path), SomeCube());
    struct stat after;
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(Attribute(path, "user.origin"), (std::vector<char>{'l', 'e', 'v', 'e', 'l', ' ', '7'}));
    if (withAcl) {
        EXPECT_EQ(Attribute(path, "system.posix_acl_access"), acl);
    }
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 4321u);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);

    // A second name: kept by writing the file in place, so both names see the cube.
    const std::string other = dir + "/other-name.klz";
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    InsertCube(LoadCollisionFile(path), SomeCube());
    EXPECT_EQ(test::ReadFile(other), test::ReadFile(path));
    struct stat linked;
    ASSERT_EQ(::stat(path.c_str(), &linked), 0);
    EXPECT_EQ(linked.st_ino, after.st_ino);
    EXPECT_EQ(linked.st_nlink, 2u);
    EXPECT_EQ(LoadCollisionFile(other).ObjectCount, ParseCollisionFile(SampleBytes()).ObjectCount + 2);
    EXPECT_FALSE(FindRecoveryFile(path)) << "the recovery file stayed";
    test::ReportFigure(std::string("metadata across an insertion: extended attribute, ") +
                       (withAcl ? "access control list, " : "(no access control list here), ") +
                       "owner, group, permission bits and a second hard link kept");
    std::filesystem::remove_all(dir);
}

// Plants `bytes` as the recovery file of the file at `path`, and marks the file as a writer would.
std::string PlantRecoveryFile(const std::string& path, const Bytes& bytes) {
    struct stat st;
    EXPECT_EQ(::stat(path.c_str(), &st), 0);
    const std::string copy = NewRecoveryPathFor(path, st.st_ino);
    FILE* f = std::fopen(copy.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    const std::string mark = std::to_string(bytes.size()) + " " + Sha256::Hex(Sha256::Of(bytes)) + " " + copy;
    EXPECT_EQ(::setxattr(path.c_str(), kRecoveryMarkName, mark.data(), mark.size(), 0), 0);
    return copy;
}

TEST(OddFiles, AnInterruptedOverwriteIsToldAndBlocksWritersUntilSettled) {
    const std::string path = test::WriteTempFile(SampleBytes());
    EXPECT_FALSE(FindRecoveryFile(path));

    // A copy that differs from the file: a change was cut short.
    Bytes newer = SampleBytes();
    newer.push_back(0);
    const std::string recovery = PlantRecoveryFile(path, newer);
    const auto found = FindRecoveryFile(path);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->matchesFile);
    EXPECT_NE(found->message.find(recovery), std::string::npos) << found->message;
    EXPECT_NE(found->message.find("interrupted"), std::string::npos) << found->message;
    for (const Writer& w : kWriters) EXPECT_THROW(w.run(path), FileError) << w.name;
    EXPECT_EQ(test::ReadFile(path), SampleBytes());
    ASSERT_EQ(::unlink(recovery.c_str()), 0);

    // A copy equal to the file: only its removal was cut short; a writer removes it and goes on.
    const std::string complete = PlantRecoveryFile(path, SampleBytes());
    ASSERT_TRUE(FindRecoveryFile(path));
    EXPECT_TRUE(FindRecoveryFile(path)->matchesFile);
    EXPECT_NO_THROW(kWriters[0].run(path));
    EXPECT_NE(::access(complete.c_str(), F_OK), 0);
    std::filesystem::remove_all(FolderOf(path));
}

} // namespace
} // namespace velkar
