// What a hostile file can make klztool allocate stays within twice its size
// plus 64 MB, whatever its tables claim.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/ByteReader.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

// The worked example with 16 million name entries that all lead to its one
// name record: a 64 MB name table and nothing else of size.
std::vector<std::uint8_t> ManyEntriesForOneName() {
    const auto small = test::BuildFile(test::WorkedExample());
    constexpr std::int32_t N = 16 << 20;
    const std::int32_t E = 24 + 4 * N;
    std::vector<std::uint8_t> bytes(small.begin(), small.begin() + 24);
    bytes.resize(static_cast<std::size_t>(E));
    for (std::int32_t i = 0; i < N; ++i) PutI32(bytes.data() + 24 + 4 * i, E);
    bytes.insert(bytes.end(), small.begin() + 28, small.end()); // the name record, then the descriptor on
    PutI32(bytes.data() + 8, E + 8);
    PutI32(bytes.data() + 12, N);
    return bytes;
}

TEST(KlztoolMemory, ManyNameEntriesForOneNameCostNoCopyEach) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's own memory hides what the program allocates";
#endif
    const auto bytes = ManyEntriesForOneName();
    const std::string path = test::WriteTempFile(bytes);
    const long limitKilobytes = static_cast<long>(2 * bytes.size() / 1024) + 64 * 1024;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"info", path},
          {"names", path},
          {"find", path, "5", "5"},
          {"check", path},
          {"add-cube", path, "--center", "5,1,5", "--size", "1,1,1", "--name", "abc", "--material", "0"}}) {
        const test::ToolResult r = test::RunTool(args);
        EXPECT_EQ(r.exitCode, 0) << args[0] << ": " << r.err;
        EXPECT_LE(r.peakKilobytes, limitKilobytes) << args[0];
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

} // namespace
} // namespace velkar
