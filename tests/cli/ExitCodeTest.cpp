// A value that the command line cannot carry is a usage error (exit 2, with
// the usage lines); a file or an input that the command refuses is exit 1.
// Either way nothing is written.
#include <gtest/gtest.h>

#include <filesystem>

#include "model/Layout.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

const std::string kFile = "@FILE@";       // the worked example with a cube in cell 1
const std::string kDamaged = "@DAMAGED@"; // the same, one byte short
const std::string kNew = "@NEW@";         // a path where nothing is

// A command line with placeholders, and the exit code it must give.
struct ExitCase {
    std::vector<std::string> args;
    int exitCode;
};

TEST(KlztoolExitCodes, UsageErrorsAndRefusalsAreToldApart) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cells = {{layout::EncodeReference(0, layout::kCubeCode)}};
    const auto good = test::BuildFile(fixture);
    auto damaged = good;
    damaged.pop_back();
    const std::string file = test::WriteTempFile(good);
    const std::string broken = test::WriteTempFile(damaged);
    const std::string fresh = file + ".new";
    // A value of 64 characters, used as the last argument of `restore`.
    const std::string blank(64, '0');
    const std::vector<std::string> cube{"--center", "5,1,5", "--size", "1,1,1", "--name", "abc"};
    // Builds an `add-cube` line with valid centre, size and name; `more` adds or repeats options
    // after them.
    auto addCube = [&](std::vector<std::string> more) {
        std::vector<std::string> args{"add-cube", kFile};
        args.insert(args.end(), cube.begin(), cube.end());
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // With the damaged file, "one" still gives exit 2, because the command line is checked before
    // the file is read. A name that the windows-1252 codepage cannot take is a refusal of the
    // input, so it gives exit 1.
    const std::vector<ExitCase> cases{
        // What the command line cannot carry.
        {{"restore", kFile, "cube", "0", blank}, 2},
        {{"restore", kFile, "Cube", "-1", blank}, 2},
        {{"restore", kFile, "Cube", "one", blank}, 2},
        {{"restore", kFile, "Cube", "99999999999", blank}, 2},
        {{"restore", kFile, "Cube", "0", "xyz0"}, 2},
        {{"delete", kFile, "5", "5", "Sphere", "0"}, 2},
        {{"delete", kFile, "east", "5", "Cube", "1"}, 2},
        {{"delete", kFile, "5", "1e39", "Cube", "1"}, 2},
        {{"find", kFile, "one", "2"}, 2},
        {{"find", kFile, "1", "two"}, 2},
        {{"sample", kNew, "--cells", "5"}, 2},
        {{"sample", kNew, "--cells", "5,0"}, 2},
        {{"sample", kNew, "--objects", "many"}, 2},
        {{"sample", kNew, "--seed", "-1"}, 2},
        {addCube({"--material", "46"}), 2},
        {addCube({"--material", "3", "--center", "1,2"}), 2},
        {addCube({"--material", "3", "--size", "1,nan,1"}), 2},
        {{"add-cube", kFile, "--center", "5,1,5", "--size", "1,1,1", "--name", "", "--material", "3"}, 2},
        {addCube({"--material", "3", "--codepage", "bogus"}), 2},
        {{"info", kFile, "--codepage", "bogus"}, 2},
        // A damaged file stays a refusal; the command line is read first.
        {{"restore", kDamaged, "Cube", "one", blank}, 2},
        {{"restore", kDamaged, "Cube", "0", blank}, 1},
        {{"find", kDamaged, "5", "5"}, 1},
        {{"delete", kDamaged, "5", "5", "Cube", "1"}, 1},
        // What the file refuses.
        {{"restore", kFile, "Cube", "1", blank}, 1},
        {{"restore", kFile, "Cube", "0", blank}, 1},
        {{"delete", kFile, "5", "5", "Cube", "2"}, 1},
        {{"delete", kFile, "25", "5", "Cube", "1"}, 1},
        {{"add-cube", kFile, "--center", "5,1,5", "--size", "1,1,1", "--name", "\xE6\x97\xA5", "--material", "3",
          "--codepage", "windows-1252"},
         1},
        {{"info", fresh}, 1},
        {{"sample", kFile}, 1},
    };
    for (const ExitCase& c : cases) {
        std::vector<std::string> args = c.args;
        // Swaps each placeholder for its real path; any other argument stays as written.
        for (auto& a : args) a = a == kFile ? file : a == kDamaged ? broken : a == kNew ? fresh : a;
        const test::ToolResult r = test::RunTool(args);
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        SCOPED_TRACE(line + "\n" + r.err);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.err.rfind("klztool: ", 0), 0u);
        // The usage lines must appear exactly when the exit code is 2.
        const bool usage = r.err.find("\nusage: klztool COMMAND FILE") != std::string::npos;
        EXPECT_EQ(usage, c.exitCode == 2);
        // Nothing goes to standard output, neither file changes, and the new path is never
        // created, whatever the outcome.
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(test::ReadFile(file), good);
        EXPECT_EQ(test::ReadFile(broken), damaged);
        EXPECT_FALSE(std::filesystem::exists(fresh));
    }
    // Removes the directories that hold the two temporary files.
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
    std::filesystem::remove_all(std::filesystem::path(broken).parent_path());
}

} // namespace
} // namespace velkar
