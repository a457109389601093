/*
 * Runs klztool's set-size-limit command on fresh copies of the worked-example file and checks what
 * it writes and prints. Parameterized cases compare the whole file afterward with the original
 * plus four expected bytes at the size-limit offset. Table-driven cases check two things: a text
 * that starts with a minus stays the text while options around it still parse, and JSON output
 * gives the float as its shortest text. Two more tests check that refused input, a number out of
 * double range or a truncated file, leaves the file byte for byte as it was.
 */
#include <gtest/gtest.h>

#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

// 68 is also the offset the tool prints and the tests look for in its report, so a change in the
// file layout must move both.
constexpr std::size_t kSizeLimitAt = 36 + 32; // DataOffset + 32 in the worked example

// One parameterized case: the text given to the tool and the four bytes expected at kSizeLimitAt
// afterward.
struct LimitCase {
    const char* name;
    std::string text;
    std::array<std::uint8_t, 4> bytes;
    // Makes gtest print a failing case by its name instead of dumping the struct's bytes.
    friend void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }
};

class KlztoolSetSizeLimit : public testing::TestWithParam<LimitCase> {};

TEST_P(KlztoolSetSizeLimit, WritesTheTextReadAsTheSaveButtonReadsIt) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    const test::ToolResult r = test::RunTool({"set-size-limit", path, GetParam().text});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto expected = before;
    // Only these four bytes may differ; every other byte of the file must match the original.
    std::copy(GetParam().bytes.begin(), GetParam().bytes.end(), expected.begin() + kSizeLimitAt);
    EXPECT_EQ(test::ReadFile(path), expected);
    EXPECT_EQ(r.out.rfind("SizeLimit ", 0), 0u);
    // The report must start with "SizeLimit " and name offset 68 before what was read, whatever
    // the case's text.
    EXPECT_NE(r.out.find(" written at offset 68 (read "), std::string::npos) << r.out;
}

// The name generator turns each case's name into the test name, so the names must stay unique and
// usable as gtest names.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolSetSizeLimit,
    testing::Values(LimitCase{"OneAndAHalf", "1.5", {0x00, 0x00, 0xC0, 0x3F}},
                    LimitCase{"BlankInsideTheDigits", "1 000", {0x00, 0x00, 0x7A, 0x44}},
                    LimitCase{"CommaEndsTheNumber", "12,5", {0x00, 0x00, 0x40, 0x41}},
                    LimitCase{"LettersReadAsZero", "abc", {0x00, 0x00, 0x00, 0x00}},
                    LimitCase{"BeyondTheFloatRangeIsInfinity", "1E39", {0x00, 0x00, 0x80, 0x7F}},
                    LimitCase{"NegativeValueIsAValueNotAnOption", "-2.5", {0x00, 0x00, 0x20, 0xC0}},
                    LimitCase{"HexadecimalPrefix", "&H10", {0x00, 0x00, 0x80, 0x41}}),
    [](const auto& info) { return std::string(info.param.name); });

// TEXT is any text, whatever it begins with; options around it stay options.
TEST(KlztoolSetSizeLimit, ATextThatBeginsWithAMinusIsTheTextAsTyped) {
    const struct {
        std::vector<std::string> args; // after the file
        std::string out;
    } cases[] = {
        {{"-abc"}, "SizeLimit 0 written at offset 68 (read 0 from \"-abc\")\n"},
        {{"-e5"}, "SizeLimit 0 written at offset 68 (read 0 from \"-e5\")\n"},
        {{"-D"}, "SizeLimit 0 written at offset 68 (read 0 from \"-D\")\n"},
        {{"-\t5"}, "SizeLimit -5 written at offset 68 (read -5 from \"-\\t5\")\n"},
        {{"- 5"}, "SizeLimit -5 written at offset 68 (read -5 from \"- 5\")\n"},
        {{"-5"}, "SizeLimit -5 written at offset 68 (read -5 from \"-5\")\n"},
        {{"-.5"}, "SizeLimit -0.5 written at offset 68 (read -0.5 from \"-.5\")\n"},
        {{"-"}, "SizeLimit 0 written at offset 68 (read 0 from \"-\")\n"},
        {{"--", "-abc"}, "SizeLimit 0 written at offset 68 (read 0 from \"-abc\")\n"},
        {{"--json", "-abc"}, "\"text\":\"-abc\",\"read\":\"0\",\"size_limit\":0.0,"},
        {{"-abc", "--json"}, "\"text\":\"-abc\",\"read\":\"0\",\"size_limit\":0.0,"},
        {{"-.5", "--json"}, "\"text\":\"-.5\",\"read\":\"-0.5\",\"size_limit\":-0.5,"},
        {{"--json", "--", "-.5"}, "\"text\":\"-.5\",\"read\":\"-0.5\",\"size_limit\":-0.5,"},
        {{"--abc="}, "SizeLimit 0 written at offset 68 (read 0 from \"--abc=\")\n"},
    };
    // Each case gets its own fresh file, so one case's write cannot change what the next one
    // reads.
    for (const auto& c : cases) {
        const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        std::vector<std::string> args{"set-size-limit", path};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const test::ToolResult r = test::RunTool(args);
        // Exit 0 shows that a minus-led text was taken as the value and not refused as an unknown
        // option; the expected line is then matched as a substring.
        ASSERT_EQ(r.exitCode, 0) << c.args[0] << ": " << r.err;
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.args[0] << ": " << r.out;
    }
}

// The JSON gives the float written as its shortest text, as the text output does.
TEST(KlztoolSetSizeLimit, JsonGivesTheTextAsTypedAndTheShortestFloat) {
    const std::pair<std::string, std::string> cases[] = {
        {"9e9", "\"text\":\"9e9\",\"read\":\"9e+09\",\"size_limit\":9e+09,"},
        {"3e10", "\"size_limit\":3e+10,"},
        {"1.2e11", "\"size_limit\":1.2e+11,"},
        {"12.5", "\"size_limit\":12.5,"},
    };
    for (const auto& [text, part] : cases) {
        const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
        const test::ToolResult r = test::RunTool({"set-size-limit", path, text, "--json"});
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(part), std::string::npos) << text << ": " << r.out;
    }
}

// Unlike 1E39, which a double holds and which is stored as float infinity, 1E400 cannot be read at
// all, so the tool exits 1 before writing.
TEST(KlztoolSetSizeLimit, ANumberBeyondTheDoubleRangeIsRefusedAndNothingIsWritten) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    const test::ToolResult r = test::RunTool({"set-size-limit", path, "1E400"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "klztool: \"1E400\" is beyond the range of numbers; nothing was written\n");
    EXPECT_EQ(test::ReadFile(path), before);
}

TEST(KlztoolSetSizeLimit, AFileItCannotLoadIsNotWritten) {
    auto before = test::BuildFile(test::WorkedExample());
    // Dropping the last four bytes makes the file fail to load; the tool must exit 1 and leave the
    // shortened bytes untouched.
    before.resize(before.size() - 4);
    const std::string path = test::WriteTempFile(before);
    EXPECT_EQ(test::RunTool({"set-size-limit", path, "1.5"}).exitCode, 1);
    EXPECT_EQ(test::ReadFile(path), before);
}

} // namespace
} // namespace velkar
