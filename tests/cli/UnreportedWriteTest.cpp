// A writing command whose report cannot be printed still wrote its change:
// it says so on stderr, with the undo line, and exits 4, so that a script
// neither takes the change for undone nor makes it twice.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <sstream>

#include "model/Layout.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

std::vector<std::uint8_t> OneCubeInCellOne() {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cells = {{layout::EncodeReference(0, layout::kCubeCode)}};
    return test::BuildFile(fixture);
}

struct Output {
    const char* name;
    test::ToolStreams streams;
    const char* reason;
};

const std::vector<Output> kOutputs{
    {"a full disk", {.input = {}, .outPath = "/dev/full"}, "No space left on device"},
    {"a pipe whose reader has gone", {.input = {}, .outPath = {}, .closedPipe = true}, "Broken pipe"},
};

TEST(KlztoolUnreportedWrite, EveryWriterSaysTheChangeWasWrittenAndExits4) {
    const std::string path = test::WriteTempFile(OneCubeInCellOne());
    const std::string made = path + ".sample";
    const std::vector<std::vector<std::string>> writers{
        {"add-cube", path, "--center", "5,1,5", "--size", "1,1,1", "--name", "abc", "--material", "0"},
        {"set-size-limit", path, "@LIMIT@"},
        {"sample", made, "--cells", "2,2", "--objects", "3"},
        {"delete", path, "5", "5", "Cube", "1"},
        {"restore", path, "@KIND@", "@INDEX@", "@HEX@"},
    };
    int round = 0;
    for (const Output& output : kOutputs) {
        for (const bool json : {false, true}) {
            std::filesystem::remove(made);
            std::map<std::string, std::string> undoWords{{"@LIMIT@", std::to_string(++round)}};
            std::vector<std::uint8_t> beforeDelete;
            for (std::vector<std::string> args : writers) {
                for (auto& a : args)
                    if (undoWords.count(a)) a = undoWords[a];
                if (json) args.push_back("--json");
                const std::string file = args[1];
                const auto before = std::filesystem::exists(file) ? test::ReadFile(file) : std::vector<std::uint8_t>{};
                const test::ToolResult r = test::RunTool(args, {}, output.streams);
                SCOPED_TRACE(args[0] + " to " + output.name + (json ? " as JSON\n" : "\n") + r.err);
                EXPECT_EQ(r.exitCode, 4);
                EXPECT_NE(r.err.find("klztool: cannot write to standard output: " + std::string(output.reason) + "\n"),
                          std::string::npos);
                EXPECT_NE(r.err.find("klztool: the change was written to " + file +
                                     ", but its report could not be printed\n"),
                          std::string::npos);
                EXPECT_NE(test::ReadFile(file), before) << "nothing was written";
                if (args[0] == "delete") beforeDelete = before;
                if (args[0] == "restore") {
                    EXPECT_EQ(test::ReadFile(file), beforeDelete) << "the undo line did not undo the delete";
                }
                if (args[0] == "delete") {
                    // The last line: undo: klztool restore PATH Cube INDEX HEX
                    const std::string undo = "undo: klztool restore " + path + " ";
                    const std::size_t at = r.err.find(undo);
                    ASSERT_NE(at, std::string::npos);
                    std::istringstream words(r.err.substr(at + undo.size()));
                    words >> undoWords["@KIND@"] >> undoWords["@INDEX@"] >> undoWords["@HEX@"];
                    EXPECT_EQ(undoWords["@KIND@"], "Cube");
                    EXPECT_EQ(r.err.back(), '\n');
                }
            }
        }
    }
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

TEST(KlztoolUnreportedWrite, ARefusalOrAReaderThatCannotReportStaysAFailure) {
    const std::string path = test::WriteTempFile(OneCubeInCellOne());
    const auto before = test::ReadFile(path);
    // Refused before anything is written: the code of a refusal, and no word of a change.
    const test::ToolResult refused = test::RunTool({"delete", path, "5", "5", "Cube", "2"}, {},
                                                   {.input = {}, .outPath = "/dev/full"});
    EXPECT_EQ(refused.exitCode, 1) << refused.err;
    EXPECT_EQ(refused.err.find("change was written"), std::string::npos) << refused.err;
    EXPECT_EQ(test::ReadFile(path), before);
    // A reader that cannot write to a full disk fails as before, now saying why.
    const test::ToolResult full = test::RunTool({"info", path}, {}, {.input = {}, .outPath = "/dev/full"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.err, "klztool: cannot write to standard output: No space left on device\n");
    // A reader ends quietly when its reader has gone, as other tools in a pipe do.
    const test::ToolResult piped = test::RunTool({"info", path}, {}, {.input = {}, .outPath = {}, .closedPipe = true});
    EXPECT_EQ(piped.exitCode, 128 + SIGPIPE);
    EXPECT_EQ(piped.err, "");
    std::filesystem::remove_all(std::filesystem::path(path).parent_path());
}

} // namespace
} // namespace velkar
