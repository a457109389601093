/*
 * Checks the writers that change a collision file on disk: SaveSizeLimit's in-place write of one
 * value, ReplaceFile's whole-file replacement, and WriteInPlace. The fault tests pass a
 * test::FailingFileSystem and raise its failAt argument until the write succeeds. After each
 * failure the file must be unchanged, unless the error message says the change was written. Other
 * tests cover links, the stamp a replacement returns, removal of temporary files left by dead
 * writers, refused writeback starts and syncing.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/FormatError.h"
#include "model/SizeLimitWriter.h"
#include "storage/AtomicReplace.h"
#include "storage/FileContents.h"
#include "storage/FileStamp.h"
#include "storage/InPlaceWrite.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

struct SizeLimitCase {
    const char* text;
    std::uint32_t bits; // of the float written at DataOffset + 32
};

// Each text is parsed as a number and stored as four bytes; values too large for a float still
// write, unlike 1E400 below.
TEST(SaveSizeLimit, WritesTheFourBytesOfTheTextReadAsANumber) {
    const SizeLimitCase cases[] = {
        {"1.5", 0x3FC00000}, {"1 000", 0x447A0000}, {"12,5", 0x41400000},
        {"letters", 0},      {"1E39", 0x7F800000},  {"-1E39", 0xFF800000},
    };
    for (const auto& c : cases) {
        const auto before = test::BuildFile(test::WorkedExample());
        const std::string path = test::WriteTempFile(before);
        CollisionFile f = LoadCollisionFile(path);
        SaveSizeLimit(f, c.text);
        auto after = test::ReadFile(path);
        // Only the four bytes at 36 + 32 are compared here; they are then put back from the
        // original, so the whole-file comparison catches any other byte that changed.
        EXPECT_EQ(static_cast<std::uint32_t>(test::I32At(after, 36 + 32)), c.bits) << c.text;
        PutU32(after.data() + 36 + 32, static_cast<std::uint32_t>(test::I32At(before, 36 + 32)));
        EXPECT_EQ(after, before) << "bytes besides the size limit changed for " << c.text;
        // Reloading must read the same limit that f holds after the save, so the object and the
        // file agree.
        EXPECT_EQ(LoadCollisionFile(path).SizeLimit, f.SizeLimit);
    }
}

// 1E400 is beyond double range: the save throws a FormatError and the file stays byte for byte as
// it was.
TEST(SaveSizeLimit, ANumberBeyondDoubleRangeWritesNothing) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    CollisionFile f = LoadCollisionFile(path);
    EXPECT_THROW(SaveSizeLimit(f, "1E400"), FormatError);
    EXPECT_EQ(test::ReadFile(path), before);
}

// A default-constructed CollisionFile names no open file, so the save fails as a FileError rather
// than a FormatError.
TEST(SaveSizeLimit, NoFileOpenIsRefused) {
    CollisionFile none;
    EXPECT_THROW(SaveSizeLimit(none, "1"), FileError);
}

// Counts directory entries, skipping . and .. and any other name that starts with two dots. Names
// with one leading dot, as the temporary files have, are counted.
std::size_t FilesIn(const std::string& dir) {
    std::size_t n = 0;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d))
        if (e->d_name[0] != '.' || (e->d_name[1] != '\0' && e->d_name[1] != '.')) ++n;
    closedir(d);
    return n;
}

TEST(FileFaults, AFailedInPlaceWriteLeavesTheFileOrReportsSuccess) {
    const auto before = test::BuildFile(test::WorkedExample());
    for (bool forGood : {false, true}) {
        int injected = 0;
        // Each pass rebuilds the file and makes a new file system from failAt. The loop ends at
        // the first pass whose save succeeds, and there the new value must be in the file.
        for (int failAt = 1;; ++failAt) {
            const std::string path = test::WriteTempFile(before);
            CollisionFile f = LoadCollisionFile(path);
            test::FailingFileSystem fs(failAt, forGood);
            try {
                SaveSizeLimit(f, "2.5", fs);
                injected += fs.failures;
            } catch (const FileError& e) {
                injected += fs.failures;
                // Nothing was written, or the message says that the change was.
                const bool written = std::string(e.what()).find("was written") != std::string::npos;
                // The file must equal the original exactly when the message does not say the
                // change was written.
                EXPECT_EQ(test::ReadFile(path) == before, !written) << "failure at operation " << failAt;
                continue;
            }
            EXPECT_EQ(test::F32At(test::ReadFile(path), 36 + 32), 2.5f);
            break;
        }
        // A write that bypassed the given file system would get through at once.
        EXPECT_GT(injected, 0) << "no failure reached the write" << (forGood ? ", failing for good" : "");
    }
}

TEST(FileFaults, AFailedReplaceLeavesTheOriginalAndNoTemporaryFile) {
    const auto before = test::BuildFile(test::WorkedExample());
    // The reversed original is the replacement, so its size matches and only its order differs.
    std::vector<std::uint8_t> replacement(before.rbegin(), before.rend());
    for (bool forGood : {false, true}) {
        int injected = 0;
        for (int failAt = 1;; ++failAt) {
            // A fresh file gets mode 0640 right after, so that the success path can check the
            // replacement kept that mode.
            const std::string path = test::WriteTempFile(before);
            ::chmod(path.c_str(), 0640);
            const std::string dir = path.substr(0, path.rfind('/'));
            const FileStamp stamp = CurrentStamp(path);
            test::FailingFileSystem fs(failAt, forGood);
            try {
                ReplaceFile(path, stamp, replacement, fs);
                injected += fs.failures;
            } catch (const FileError& e) {
                injected += fs.failures;
                const bool written = std::string(e.what()).find("was written") != std::string::npos;
                EXPECT_EQ(test::ReadFile(path), written ? replacement : before)
                    << "failure at operation " << failAt << ": " << e.what();
                // Only a removal that fails too can leave the (uniquely named) temporary file.
                if (!forGood) {
                    // The directory holds only the test file, so a count of one means no temporary
                    // file remained.
                    EXPECT_EQ(FilesIn(dir), 1u) << "temporary file left after failure " << failAt;
                }
                continue;
            }
            EXPECT_EQ(test::ReadFile(path), replacement);
            struct stat st;
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, 0640u);
            EXPECT_EQ(FilesIn(dir), 1u);
            break;
        }
        EXPECT_GT(injected, 0) << "no failure reached the replacement" << (forGood ? ", failing for good" : "");
    }
}

TEST(ReplaceFile, KeepsASymbolicLinkAndReplacesWhatItNames) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    const std::string link = path + ".link";
    // The link is passed as the path. Afterwards it must still be a link, and the file it names
    // must hold the new bytes.
    ASSERT_EQ(::symlink(path.c_str(), link.c_str()), 0);
    ReplaceFile(link, CurrentStamp(link), std::vector<std::uint8_t>{1, 2, 3});
    struct stat st;
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(ReadWholeFile, RefusesWhatIsNotARegularFile) {
    // A directory and a missing path both fail as FileError.
    EXPECT_THROW(ReadWholeFile("/tmp"), FileError);
    EXPECT_THROW(ReadWholeFile("/no/such/file.klz"), FileError);
}

} // namespace
} // namespace velkar

namespace velkar {
namespace {

TEST(FileWrites, EveryWriterRemovesTemporaryFilesOfKilledWritersOnly) {
    // The child exits at once and is reaped, so gone is the id of a process that no longer runs.
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    ASSERT_GT(gone, 0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::function<void(const std::string&)> writers[] = {
        [](const std::string& p) { ReplaceFile(p, CurrentStamp(p), std::vector<std::uint8_t>{7}); },
        [](const std::string& p) { WriteInPlace(p, CurrentStamp(p), 0, std::vector<std::uint8_t>{7}); },
    };
    for (const auto& write : writers) {
        const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        const std::string dir = path.substr(0, path.rfind('/'));
        auto touch = [&](const std::string& name) {
            FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs("part of a file", f);
            std::fclose(f);
        };
        // Whether the process named still runs says nothing (it may be in
        // another pid namespace, or a new one with the old id): no lock, no writer.
        const std::string abandoned[] = {".klz-" + std::to_string(gone) + "-0123456789ab.tmp",
                                         ".tree.klz." + std::to_string(gone) + ".0123456789ab.tmp",
                                         ".klz-" + std::to_string(getpid()) + "-0123456789ab.tmp"};
        // This name carries the same dead process id as an abandoned one but is locked below, so
        // the lock, not the id, keeps it. The two names without the id-and-suffix form are kept
        // too.
        const std::string live = ".klz-" + std::to_string(gone) + "-aaaaaaaaaaaa.tmp";
        const std::string kept[] = {live, ".tree.klz.notes.tmp", ".klz-notes.tmp"};
        for (const auto& name : abandoned) touch(name);
        for (const auto& name : kept) touch(name);
        // The exclusive flock is held across the write and released by the close right after it.
        const int held = ::open((dir + "/" + live).c_str(), O_RDONLY);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        // Each of the two writers must clean up on its own, whether it replaces the file or writes
        // in place.
        write(path);
        ::close(held);
        for (const auto& name : abandoned) EXPECT_NE(::access((dir + "/" + name).c_str(), F_OK), 0) << name;
        for (const auto& name : kept) EXPECT_EQ(::access((dir + "/" + name).c_str(), F_OK), 0) << name;
    }
}

// The next write expects the stamp a replacement returns, whether it renamed or kept the inode.
TEST(ReplaceFile, ReturnsTheStampTheFileHasAfterwards) {
    // With a second hard link the replacement is expected to keep the inode; without one it
    // renames, as the failure message labels each case.
    for (bool secondName : {false, true}) {
        const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        if (secondName) {
            ASSERT_EQ(::link(path.c_str(), (path + ".link").c_str()), 0);
        }
        const FileStamp stamp = ReplaceFile(path, CurrentStamp(path), std::vector<std::uint8_t>{1, 2, 3, 4});
        EXPECT_EQ(stamp, CurrentStamp(path)) << (secondName ? "kept in place" : "renamed");
        // WriteInPlace accepts the returned stamp, so that stamp is the one the next write checks
        // against.
        EXPECT_NO_THROW(WriteInPlace(path, stamp, 0, std::vector<std::uint8_t>{9}));
    }
}

// The early start of the disk's writing is advice: a file system that
// refuses it still gets the whole file, synced.
TEST(ReplaceFile, StartsTheDiskOnEachWrittenStretchAndIgnoresARefusal) {
    // Refuses every writeback start with EINVAL while recording its range, and counts fsync calls,
    // passing each on to the base FileSystem.
    struct RefusesWriteback : FileSystem {
        std::vector<std::pair<off_t, off_t>> started; // offset, length
        int syncs = 0;
        int startWriteback(int, off_t offset, off_t length) override {
            started.push_back({offset, length});
            errno = EINVAL;
            return -1;
        }
        int fsync(int fd) override {
            ++syncs;
            return FileSystem::fsync(fd);
        }
    } fs;
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    // Ten MiB plus three bytes, filled with a pattern that shifts every 4096 bytes, so a piece
    // written in the wrong place gives a different file.
    std::vector<std::uint8_t> replacement((std::size_t{10} << 20) + 3);
    for (std::size_t i = 0; i < replacement.size(); ++i) replacement[i] = static_cast<std::uint8_t>(i * 7 + i / 4096);
    ReplaceFile(
        path, CurrentStamp(path),
        [&](ByteSink& sink) {
            // Pieces of odd sizes, as an insertion writes them.
            for (std::size_t at = 0; at < replacement.size(); at += 300'007)
                sink.write(std::span(replacement).subspan(at, std::min<std::size_t>(300'007, replacement.size() - at)));
        },
        fs);
    EXPECT_EQ(test::ReadFile(path), replacement);
    EXPECT_GE(fs.syncs, 1);
    // Exactly two starts are expected, over consecutive ranges from offset 0, each at least 4 MiB.
    // The refusals must not stop the write or the sync.
    ASSERT_EQ(fs.started.size(), 2u);
    off_t next = 0;
    for (const auto& [offset, length] : fs.started) {
        EXPECT_EQ(offset, next);
        EXPECT_GE(length, off_t{4} << 20);
        next = offset + length;
    }
}

TEST(ReplaceFile, RunningOutOfMemoryAfterTheRenameSaysTheChangeWasWritten) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const std::vector<std::uint8_t> replacement{4, 5, 6};
    test::FailingFileSystem fs(0, false, 0);
    bool renaming = false;
    // The hook runs before each file system operation. renaming is set only after the check, so
    // the Rename itself passes, and the first later operation other than Close throws, once.
    fs.beforeOperation = [&](test::FailingFileSystem::Operation op) {
        // Once, at the first operation after the rename (a close cannot run out of memory).
        if (renaming && op != test::FailingFileSystem::Close) {
            renaming = false;
            throw std::bad_alloc();
        }
        renaming = renaming || op == test::FailingFileSystem::Rename;
    };
    try {
        ReplaceFile(path, CurrentStamp(path), replacement, fs);
        ADD_FAILURE() << "no failure seen";
    } catch (const FileError& e) {
        // The bad_alloc must come out as a FileError saying the change was written, and the file
        // must hold the replacement.
        EXPECT_NE(std::string(e.what()).find("was written"), std::string::npos) << e.what();
    }
    EXPECT_EQ(test::ReadFile(path), replacement);
}

TEST(InPlaceWrite, SyncsTheChangeBeforeItReportsSuccess) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    // Built to fail the first Sync. WriteInPlace must report the written but unsynced change as an
    // error, and exactly one failure must have been injected.
    test::FailingFileSystem syncFails(1, false, test::FailingFileSystem::Sync);
    try {
        WriteInPlace(path, CurrentStamp(path), 0, std::vector<std::uint8_t>{7}, syncFails);
        ADD_FAILURE() << "success reported without a sync";
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("was written"), std::string::npos) << e.what();
    }
    EXPECT_EQ(syncFails.failures, 1);
}

} // namespace
} // namespace velkar
