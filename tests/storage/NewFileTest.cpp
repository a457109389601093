// A new file appears whole and synced, or not at all, and never takes the
// place of a file that is there.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "storage/FileError.h"
#include "storage/NewFile.h"
#include "tests/support/FailingFileSystem.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

const std::vector<std::uint8_t> kBytes{'K', 'L', 'Z', 'T', 1, 2, 3, 0, 0, 4};

// The names in `folder`.
std::vector<std::string> Names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    return names;
}

TEST(WriteNewFile, SyncsTheFileBeforeItAppearsAndTheFolderAfter) {
    const std::string folder = std::filesystem::path(test::WriteTempFile({})).parent_path().string();
    const std::string path = folder + "/new.klz";
    std::filesystem::remove(folder + "/tree.klz");
    test::FailingFileSystem fs(0, false);
    std::vector<test::FailingFileSystem::Operation> seen;
    fs.beforeOperation = [&](test::FailingFileSystem::Operation op) {
        if (op == test::FailingFileSystem::Sync || op == test::FailingFileSystem::Rename) seen.push_back(op);
    };
    ASSERT_TRUE(WriteNewFile(path, kBytes, fs));
    EXPECT_EQ(test::ReadFile(path), kBytes);
    EXPECT_EQ(seen, (std::vector{test::FailingFileSystem::Sync, test::FailingFileSystem::Rename,
                                 test::FailingFileSystem::Sync}));
    EXPECT_EQ(Names(folder), std::vector<std::string>{"new.klz"}) << "a temporary file was left";
    std::filesystem::remove_all(folder);
}

TEST(WriteNewFile, NeverReplacesAFileThatIsThere) {
    const std::string path = test::WriteTempFile({'o', 'l', 'd'});
    EXPECT_FALSE(WriteNewFile(path, kBytes));
    EXPECT_EQ(test::ReadFile(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Names(std::filesystem::path(path).parent_path().string()).size(), 1u);
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

// Each operation up to the link made to fail in turn: an error, and neither
// the file nor a temporary file is left. The folder's sync after the link may
// fail: the file is in place and whole then.
TEST(WriteNewFile, AFailedStepLeavesNothingBehind) {
    const std::string folder = std::filesystem::path(test::WriteTempFile({})).parent_path().string();
    std::filesystem::remove(folder + "/tree.klz");
    const std::string path = folder + "/new.klz";
    const unsigned counted = test::FailingFileSystem::All & ~test::FailingFileSystem::Unlink;
    for (int failAt = 1;; ++failAt) {
        test::FailingFileSystem fs(failAt, false, counted);
        bool written = false;
        try {
            written = WriteNewFile(path, kBytes, fs);
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            EXPECT_TRUE(Names(folder).empty()) << "failing operation " << failAt;
            continue;
        }
        ASSERT_TRUE(written);
        EXPECT_EQ(test::ReadFile(path), kBytes) << "failing operation " << failAt;
        EXPECT_EQ(Names(folder), std::vector<std::string>{"new.klz"});
        std::filesystem::remove(path);
        if (fs.failures == 0) break; // past the last operation
    }
    std::filesystem::remove_all(folder);
}

} // namespace
} // namespace velkar
