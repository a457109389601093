#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "storage/FileError.h"
#include "storage/FileStamp.h"
#include "storage/SplicedWrite.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Both ways of writing: in place when every splice keeps its length, a
// replaced file otherwise; undoing either gives the old bytes back.
TEST(WriteSplices, WritesAChangeAndItsInverse) {
    const SpliceList changes[] = {
        {{2, Bytes("cd"), Bytes("XY")}},
        {{0, {}, Bytes("new ")}, {4, Bytes("ef"), {}}},
    };
    for (const SpliceList& change : changes) {
        const std::string path = test::WriteTempFile(Bytes("abcdefgh"));
        const FileStamp after = WriteSplices(path, CurrentStamp(path), change);
        EXPECT_EQ(after, CurrentStamp(path));
        EXPECT_EQ(test::ReadFile(path), ApplySplices(Bytes("abcdefgh"), change));
        WriteSplices(path, after, InvertSplices(change));
        EXPECT_EQ(test::ReadFile(path), Bytes("abcdefgh"));
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
}

// A change made from other bytes, or a file changed since its stamp, is
// refused with the file as it was.
TEST(WriteSplices, RefusesAFileThatIsNotTheOneTheChangeWasMadeFrom) {
    for (const bool keepLength : {true, false}) {
        const std::string path = test::WriteTempFile(Bytes("abcdefgh"));
        const SpliceList change{{2, Bytes("zz"), keepLength ? Bytes("XY") : Bytes("X")}};
        EXPECT_THROW(WriteSplices(path, CurrentStamp(path), change), FileChangedError);
        EXPECT_EQ(test::ReadFile(path), Bytes("abcdefgh"));

        FileStamp stale = CurrentStamp(path);
        stale.size += 1;
        EXPECT_THROW(WriteSplices(path, stale, SpliceList{{0, Bytes("a"), Bytes("A")}}), FileChangedError);
        EXPECT_EQ(test::ReadFile(path), Bytes("abcdefgh"));
        std::filesystem::remove_all(std::filesystem::path(path).parent_path());
    }
}

} // namespace
} // namespace velkar
