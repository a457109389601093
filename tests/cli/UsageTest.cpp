/*
 * Checks klztool's command-line handling. Each parameterized case of bad arguments must exit 2,
 * print nothing on stdout, start stderr with "klztool: ", include the usage line and leave the
 * file unchanged. Two more tests check that --help is not an error and that a value following
 * --name is taken as the name even when it looks like an option.
 */
#include <gtest/gtest.h>

#include "cli/UsageError.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

// Any argument equal to this placeholder is swapped for the path of the file written for that
// case.
const std::string kFile = "@FILE@"; // replaced by a real file in each case

struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class KlztoolUsageError : public testing::TestWithParam<UsageCase> {};

TEST_P(KlztoolUsageError, ExitsWith2AndAShortUsageAndWritesNothing) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    std::vector<std::string> args = GetParam().args;
    for (auto& a : args)
        if (a == kFile) a = path;
    const test::ToolResult r = test::RunTool(args);
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("klztool: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("\nusage: klztool COMMAND FILE"), std::string::npos) << r.err;
    // The file is compared byte for byte, so even a partial write before the usage error fails the
    // case.
    EXPECT_EQ(test::ReadFile(path), before);
}

// The minus cases pair up: after set-size-limit, "-abc" is the size-limit text and only what
// follows it is refused, while for names the same "-abc" is an unknown option.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolUsageError,
    testing::Values(UsageCase{"NoCommand", {}}, UsageCase{"UnknownCommand", {"frobnicate", kFile}},
                    UsageCase{"NoFile", {"info"}}, UsageCase{"MissingZ", {"find", kFile, "1"}},
                    UsageCase{"ExtraArgument", {"set-size-limit", kFile, "1", "2"}},
                    UsageCase{"UnknownOption", {"info", kFile, "--jsn"}},
                    UsageCase{"UnknownOptionAfterTheSizeLimitText", {"set-size-limit", kFile, "-abc", "-x"}},
                    UsageCase{"ExtraArgumentAfterATextWithAMinus", {"set-size-limit", kFile, "-abc", "2"}},
                    UsageCase{"AnotherCommandsTextStaysAnOption", {"names", kFile, "-abc"}},
                    UsageCase{"OptionOfAnotherCommand", {"names", kFile, "--force"}},
                    UsageCase{"OptionWithoutItsValue",
                              {"add-cube", kFile, "--size", "4,2,4", "--name", "ab", "--material", "3", "--center"}},
                    UsageCase{"DeleteWithoutEntry", {"delete", kFile, "5", "5", "Cube"}},
                    UsageCase{"AddCubeWithoutName",
                              {"add-cube", kFile, "--center", "5,1,5", "--size", "4,2,4", "--material", "3"}},
                    UsageCase{"UnknownCodePage",
                              {"add-cube", kFile, "--center", "5,1,5", "--size", "4,2,4", "--name", "ab", "--material",
                               "3", "--codepage", "windows-9999"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KlztoolUsage, HelpIsNoError) {
    // Help goes to stdout with exit 0 and needs no file; the find usage must name its FILE... X Z
    // arguments.
    const test::ToolResult r = test::RunTool({"find", "--help"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("FILE... X Z"), std::string::npos) << r.out;
}

TEST(KlztoolUsage, ANameThatLooksLikeAnOptionIsTheName) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const test::ToolResult r = test::RunTool(
        {"add-cube", path, "--name", "--json", "--center", "-5,1,-5", "--size", "2,2,2", "--material", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(test::RunTool({"names", path}).out, "abc\n--json1\n");
}

} // namespace
} // namespace velkar
