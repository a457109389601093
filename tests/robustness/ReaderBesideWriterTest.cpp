// Readers beside writers: a reader never reads a file half overwritten by
// one of our writers (it waits, or says the file is being written), never
// takes a change made under it by another program for damage, and never
// reads what it checked again from a mapping that can change.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "model/CollisionFileLoader.h"
#include "model/FileCheck.h"
#include "model/FormatError.h"
#include "sample/SampleFile.h"
#include "storage/AtomicReplace.h"
#include "storage/FileError.h"
#include "storage/MappedFile.h"
#include "tests/robustness/Figures.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

std::vector<std::string> NamesOf(const CollisionFile& f) {
    std::vector<std::string> names;
    for (const ObjectName window : f.ObjectNames) names.emplace_back(VisibleName(window));
    return names;
}

TEST(ReaderBesideWriter, ReadersBesideInPlaceOverwritesSeeNoFalseProblemAndNeverCrash) {
    // Two sizes, so that every other overwrite also cuts the file shorter.
    const Bytes big = sample::MakeSampleFile({16, 16, 300, 7}), small = sample::MakeSampleFile({8, 8, 40, 3});
    const std::string path = test::WriteTempFile(big);
    const std::string dir = path.substr(0, path.rfind('/'));
    // A second name keeps the inode: every write is an overwrite in place.
    ASSERT_EQ(::link(path.c_str(), (dir + "/second.klz").c_str()), 0);
    const std::vector<std::string> bigNames = NamesOf(ParseCollisionFile(big)),
                                   smallNames = NamesOf(ParseCollisionFile(small));

    constexpr int kOverwrites = 1000;
    std::atomic<bool> done{false};
    std::atomic<int> reads{0}, waited{0}, falseProblems{0};
    std::string firstProblem;
    std::mutex problemLock;
    auto problem = [&](const std::string& what) {
        if (falseProblems++ == 0) {
            const std::lock_guard hold(problemLock);
            firstProblem = what;
        }
    };
    auto reader = [&](int kind) {
        while (!done) {
            try {
                if (kind == 0) {
                    const CollisionFile f = LoadCollisionFile(path);
                    const auto names = NamesOf(f);
                    if (names != bigNames && names != smallNames) problem("load: names of neither file");
                } else if (kind == 1) {
                    ReadCollisionFile(path, ParseDepth::Checked, [&](CollisionFile& f, GridCheck& check) {
                        check.wait();
                        const auto names = NamesOf(f);
                        if (names != bigNames && names != smallNames) problem("names: names of neither file");
                    });
                } else {
                    const MappedFile mapped(path, SystemFileSystem(), MappedFile::Pages::OnTouch,
                                            MappedFile::Lock::Shared);
                    FileCheckReport report;
                    ReadMapped(mapped, [&] { report = CheckCollisionFile(mapped.bytes()); });
                    if (!report.ok()) problem("check: " + report.problems.front().message);
                }
                ++reads;
                // Room for the writer, which refuses rather than waits when a reader holds the file.
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            } catch (const FormatError& e) {
                problem(std::string("refused as damaged: ") + e.what());
            } catch (const FileError& e) {
                // Waiting too long for a writer, or a change under the reader, is said as such.
                const std::string told = e.what();
                if (told.find("is being written by another program") == std::string::npos &&
                    told.find("while it was being read") == std::string::npos)
                    problem("told: " + told);
                ++waited;
            }
        }
    };
    std::vector<std::thread> readers;
    for (int kind = 0; kind < 3; ++kind) readers.emplace_back(reader, kind);
    int written = 0, refused = 0;
    while (written < kOverwrites) {
        try {
            ReplaceFile(path, CurrentStamp(path), written % 2 == 0 ? small : big);
            ++written;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        } catch (const FileError& e) {
            // A reader holds its lock: the writer says so and writes nothing.
            ASSERT_NE(std::string(e.what()).find("being changed by another program"), std::string::npos) << e.what();
            ++refused;
        }
    }
    done = true;
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(falseProblems, 0) << firstProblem;
    EXPECT_GT(reads, 0);
    test::ReportFigure("readers beside " + std::to_string(kOverwrites) +
                       " in-place overwrites: " + std::to_string(reads) + " reads, " + std::to_string(falseProblems) +
                       " false problems, " + std::to_string(waited) + " told to try again, " + std::to_string(refused) +
                       " writes kept out by a reader");
    std::filesystem::remove_all(dir);
}

// Changes the file behind the reader's back (as a program that takes no lock
// does) right after the reader has taken its stamp.
class ChangingFileSystem : public FileSystem {
public:
    std::string path;
    int changeAtFstat = 0;
    int fstats = 0;
    int fstat(int fd, struct stat* st) override {
        const int result = FileSystem::fstat(fd, st);
        if (++fstats == changeAtFstat) {
            // A header whose counts reach past the end: refused, were it read as the file.
            const int raw = ::open(path.c_str(), O_WRONLY);
            const Bytes garbage(16, 0x7F);
            EXPECT_EQ(::pwrite(raw, garbage.data(), garbage.size(), 0), 16);
            ::close(raw);
        }
        return result;
    }
};

TEST(ReaderBesideWriter, AFileChangedUnderAReaderIsToldAsChangedNotAsDamaged) {
    const Bytes bytes = sample::MakeSampleFile({8, 8, 40, 3});
    const std::string path = test::WriteTempFile(bytes);
    // An old modification time, so that the change shows in the stamp however coarse the clock.
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), old, 0), 0);
    // The last state a load reads is the one it keeps as the file's stamp: the change comes right after it.
    ChangingFileSystem counting;
    LoadCollisionFile(path, counting);
    ChangingFileSystem fs;
    fs.path = path;
    fs.changeAtFstat = counting.fstats;
    try {
        LoadCollisionFile(path, fs);
        ADD_FAILURE() << "read a file changed under it";
    } catch (const FileChangedError& e) {
        EXPECT_NE(std::string(e.what()).find("while it was being read"), std::string::npos) << e.what();
    } catch (const Error& e) {
        ADD_FAILURE() << e.what();
    }
    std::filesystem::remove_all(path.substr(0, path.rfind('/')));
}

TEST(ReaderBesideWriter, NamesReadInPlaceUseTheTableAsItWasChecked) {
    const Bytes bytes = sample::MakeSampleFile({8, 8, 40, 3});
    const std::string path = test::WriteTempFile(bytes);
    const std::vector<std::string> expected = NamesOf(ParseCollisionFile(bytes));
    ReadCollisionFile(path, ParseDepth::Checked, [&](CollisionFile& f, GridCheck& check) {
        check.wait();
        // Another program points every entry of the name table far past the
        // end, under the mapping the names are read from.
        const int raw = ::open(path.c_str(), O_WRONLY);
        const Bytes far(4 * static_cast<std::size_t>(f.ObjectCount), 0x7F);
        ASSERT_EQ(::pwrite(raw, far.data(), far.size(), layout::kNameOffsetTable), static_cast<ssize_t>(far.size()));
        ::close(raw);
        EXPECT_EQ(NamesOf(f), expected);
    });
    std::filesystem::remove_all(path.substr(0, path.rfind('/')));
}

} // namespace
} // namespace velkar
