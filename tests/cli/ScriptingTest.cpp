// klztool as a script uses it: exit codes, what it says on each stream, and
// JSON that a program can read.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>

#include "model/Layout.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

// Placeholders in a case's arguments, replaced by real files.
const std::string kGood = "@GOOD@";         // the worked example
const std::string kDamaged = "@DAMAGED@";   // the worked example cut short by one byte
const std::string kProblems = "@PROBLEMS@"; // loads, but a reference names no cube record
const std::string kNewline = "@NEWLINE@";   // a name that holds a line feed
const std::string kFifo = "@FIFO@";         // a FIFO beside the files

// Builds the bytes fresh on each call, so every placeholder file and byte comparison starts from
// the same content.
std::vector<std::uint8_t> WorkedExample() { return test::BuildFile(test::WorkedExample()); }

// A reference in cell 1 to Cube record 1 of a section that holds one: the
// record lies in the file, just past the section.
test::FileSpec ReferencePastTheCubeSection() {
    // The cube section holds one 32-byte record at offset 0, so record offset 32 starts exactly
    // where the section ends.
    test::FileSpec fixture = test::WorkedExample();
    fixture.cells = {{layout::EncodeReference(32, layout::kCubeCode)}};
    return fixture;
}

// Writes one temp file per placeholder and maps each marker to its path; every case builds its own
// Files, so no case sees another's writes.
struct Files {
    std::map<std::string, std::string> paths;

    Files() {
        auto damaged = WorkedExample();
        // Dropping the final byte gives the damaged file that load refuses for being cut short.
        damaged.pop_back();
        test::FileSpec newline = test::WorkedExample();
        newline.names = {"a\nb"};
        paths[kGood] = test::WriteTempFile(WorkedExample());
        paths[kDamaged] = test::WriteTempFile(damaged);
        paths[kProblems] = test::WriteTempFile(test::BuildFile(ReferencePastTheCubeSection()));
        paths[kNewline] = test::WriteTempFile(test::BuildFile(newline));
        // The FIFO path is derived from the good file's path, so it sits beside the other files.
        paths[kFifo] = paths[kGood] + ".fifo";
        mkfifo(paths[kFifo].c_str(), 0600);
    }
    std::vector<std::string> Resolve(std::vector<std::string> args) const {
        // Only arguments equal to a whole marker are replaced; expected output text is resolved
        // separately in the test.
        for (auto& a : args)
            if (paths.count(a)) a = paths.at(a);
        return args;
    }
};

struct ScriptCase {
    const char* name;
    std::vector<std::string> args;
    int exitCode;
    std::vector<std::string> out;      // each must appear in stdout
    std::vector<std::string> err;      // each must appear in stderr; none when empty and exit 0
    // When this equals kGood, the worked example's bytes are piped in instead of the marker text.
    std::string input = {};            // piped to standard input
    bool toFull = false;               // stdout is /dev/full
    std::vector<std::string> notErr{}; // must not appear in stderr
    friend void PrintTo(const ScriptCase& c, std::ostream* os) { *os << c.name; }
};

class KlztoolScripting : public testing::TestWithParam<ScriptCase> {};

// Each case runs klztool once. It then checks the exit code, the wanted and unwanted text on each
// stream, that each error message is one line, and that the good file kept its bytes.
TEST_P(KlztoolScripting, ExitCodeAndOutput) {
    const Files files;
    const ScriptCase& c = GetParam();
    std::string input = c.input;
    if (input == kGood) {
        const auto bytes = WorkedExample();
        input.assign(bytes.begin(), bytes.end());
    }
    // A snapshot of the good file, compared at the end to show the case wrote nothing to it.
    const auto good = test::ReadFile(files.paths.at(kGood));
    // The third argument carries standard input and, when toFull is set, /dev/full as standard
    // output, so every write to it fails.
    const test::ToolResult r = test::RunTool(files.Resolve(c.args), {},
                                             {input, c.toFull ? std::string("/dev/full") : std::string()});
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    // Expected strings may hold markers, as in "==> @GOOD@ <==", which are swapped for the real
    // paths before searching.
    auto resolved = [&](std::string text) {
        for (const auto& [mark, path] : files.paths)
            for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), path);
        return text;
    };
    for (const std::string& want : c.out) {
        EXPECT_NE(r.out.find(resolved(want)), std::string::npos) << resolved(want) << " in\n" << r.out;
    }
    for (const std::string& want : c.err) {
        EXPECT_NE(r.err.find(resolved(want)), std::string::npos) << resolved(want) << " in\n" << r.err;
    }
    for (const std::string& bad : c.notErr) {
        // Unwanted text is searched for exactly as written, with no marker replacement.
        EXPECT_EQ(r.err.find(bad), std::string::npos) << bad << " in\n" << r.err;
    }
    // A case that succeeds and names no stderr text must leave stderr completely empty.
    if (c.exitCode == 0 && c.err.empty()) {
        EXPECT_EQ(r.err, "");
    }
    // Whatever a message echoes, it stays one line.
    const std::size_t usage = r.err.find("\nusage: ");
    // Everything from "\nusage: " on is usage text and is cut away, keeping the line feed before
    // it: "klztool: x\nusage: ..." becomes "klztool: x\n".
    const std::string message = usage == std::string::npos ? r.err : r.err.substr(0, usage + 1);
    if (!message.empty()) {
        // The first line feed must be the last character, so any line feed the message echoes must
        // have been escaped.
        EXPECT_EQ(message.find('\n'), message.size() - 1) << r.err;
    }
    EXPECT_EQ(test::ReadFile(files.paths.at(kGood)), good) << "a read or a refusal changed a file";
}

// Each case is named after its name field; markers such as @GOOD@ in the expected text are turned
// into paths when the case runs.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolScripting,
    testing::Values(
        ScriptCase{"Version", {"--version"}, 0, {"klztool 1.1.0\n"}, {}},
        ScriptCase{"HelpGivesExitCodesAndAnExample",
                   {"delete", "--help"},
                   0,
                   {"KIND", "case-sensitive", "ENTRY", "from 1", "ground plane", "Example:", "3  check found problems"},
                   {}},
        ScriptCase{"EvenNamesInTheHelp", {"add-cube", "--help"}, 0, {"\"1\" appended"}, {}},
        ScriptCase{"UnknownOptionIsNamed", {"info", "--jsno", kGood}, 2, {}, {"unknown option \"--jsno\""}},
        ScriptCase{"UnknownTopLevelOption", {"-x"}, 2, {}, {"unknown option \"-x\""}},
        ScriptCase{"NegativeNumbersAreValues", {"find", kGood, "-5", "-1e3"}, 0, {"cell 1\n"}, {}},
        ScriptCase{"PointWithoutALeadingZero", {"find", kGood, "-.5", "5"}, 0, {"cell 1\n"}, {}},
        ScriptCase{"OutputThatCannotBeWritten",
                   {"names", kGood},
                   1,
                   {},
                   {"klztool: cannot write to standard output: No space left on device\n"},
                   "",
                   true},
        ScriptCase{"JsonThatCannotBeWritten",
                   {"info", kGood, "--json"},
                   1,
                   {},
                   {"cannot write to standard output: No space left on device\n"},
                   "",
                   true},
        ScriptCase{"NameWithANewlineStaysOneLine", {"names", kNewline}, 0, {"a\\nb\n"}, {}},
        ScriptCase{"NamesSeparatedByNul", {"names", "-0", kNewline}, 0, {std::string("a\nb\0", 4)}, {}},
        ScriptCase{"SeveralFilesOneDamaged",
                   {"info", kGood, kDamaged, kGood},
                   1,
                   {"==> @GOOD@ <==\nfile_size:", "\n\n==> @DAMAGED@ <==\n\n==> @GOOD@ <==\n"},
                   {"klztool: " + std::string(kDamaged)}},
        ScriptCase{"CheckProblemsExit3", {"check", kGood, kProblems}, 3, {"@PROBLEMS@: 1 problem found"}, {}},
        ScriptCase{"CheckOfADamagedFileFindsProblems", {"check", kDamaged}, 3, {"@DAMAGED@: 1 problem found"}, {}},
        ScriptCase{"CheckRefusalOutranksProblems",
                   {"check", kProblems, "/nonexistent/tree.klz"},
                   1,
                   {"@PROBLEMS@: 1 problem found"},
                   {"klztool: cannot open /nonexistent/tree.klz"}},
        ScriptCase{"InfoFromAPipe", {"info", "-"}, 0, {"file_size:        268\n"}, {}, kGood},
        ScriptCase{"FindFromAPipe", {"find", "-", "5", "5"}, 0, {"cell 1\n"}, {}, kGood},
        ScriptCase{"CheckFromAPipe", {"check", "-"}, 0, {"standard input: no problems found"}, {}, kGood},
        ScriptCase{"WritingToStandardInputIsAUsageError",
                   {"set-size-limit", "-", "1"},
                   2,
                   {},
                   {"can only be read"},
                   kGood},
        ScriptCase{"FindMarksARecordOutsideItsSection",
                   {"find", kProblems, "5", "5"},
                   0,
                   {"1: record offset 32, file offset 200 (outside its section)\n"},
                   {}},
        ScriptCase{"DeleteRefusesARecordOutsideItsSection",
                   {"delete", kProblems, "5", "5", "Cube", "1"},
                   1,
                   {},
                   {"does not lie wholly inside the Cube section"}},
        ScriptCase{"SizeLimitSaysWhatItRead", {"set-size-limit", kProblems, "abc"}, 0, {"(read 0 from \"abc\")"}, {}},
        ScriptCase{"EchoedLineFeedIsEscaped", {"set-size-limit", kGood, "1\n E400"}, 1, {}, {"\"1\\n E400\""}},
        ScriptCase{"EchoedPointIsEscaped", {"find", kGood, "1\nx", "0"}, 2, {}, {"X: \"1\\nx\" is not a number"}},
        ScriptCase{"KindIsCaseSensitive", {"delete", kGood, "5", "5", "cube", "1"}, 2, {}, {"\"cube\" is not a kind"}},
        ScriptCase{"Materials", {"materials"}, 0, {" 4  \"Concrete \"\n", "45  \"Country road?\"\n"}, {}},
        ScriptCase{"SampleForceRefusesAFifo",
                   {"sample", kFifo, "--force"},
                   1,
                   {},
                   {"is not a regular file"},
                   "",
                   false,
                   {"--force"}},
        ScriptCase{"RestoreRefusesARecordThatIsNotBlank",
                   {"restore", kGood, "Cube", "0", std::string(64, '0')},
                   1,
                   {},
                   {"cannot restore Cube record 0: "}},
        ScriptCase{"RestoreRefusesTheWrongLength",
                   {"restore", kGood, "Cube", "0", "00"},
                   1,
                   {},
                   {"a Cube record is 32"}},
        ScriptCase{"RestoreRefusesAnIndexPastTheSection",
                   {"restore", kGood, "Cube", "1", std::string(64, '0')},
                   1,
                   {},
                   {"holds 1 records"}}),
    [](const auto& info) { return std::string(info.param.name); });

// delete prints the command that undoes it; running it gives the old bytes back.
TEST(KlztoolRestore, TheUndoLineOfDeleteRestoresTheFile) {
    test::FileSpec fixture = test::WorkedExample();
    // Cell 1 gets one reference to the cube record at offset 0, which delete then removes as entry
    // 1 of the cell at point 5,5.
    fixture.cells = {{layout::EncodeReference(0, layout::kCubeCode)}};
    const auto before = test::BuildFile(fixture);
    const std::string path = test::WriteTempFile(before);
    const test::ToolResult deleted = test::RunTool({"delete", path, "5", "5", "Cube", "1"});
    ASSERT_EQ(deleted.exitCode, 0) << deleted.err;
    // The undo line names the file, the kind and record index 0, followed by the old record's
    // bytes in hex.
    const std::size_t undo = deleted.out.find("\nundo: klztool restore " + path + " Cube 0 ");
    ASSERT_NE(undo, std::string::npos) << deleted.out;
    // Delete must have changed the file, or restoring it would prove nothing.
    ASSERT_NE(test::ReadFile(path), before);
    // Takes the 64 hex digits (32 bytes) after the last space of the output, which must be the end
    // of the undo line.
    const std::string hex = deleted.out.substr(deleted.out.rfind(' ') + 1, 64);
    const test::ToolResult restored = test::RunTool({"restore", path, "Cube", "0", hex});
    ASSERT_EQ(restored.exitCode, 0) << restored.err;
    EXPECT_EQ(test::ReadFile(path), before);
    // Restoring twice finds the record no longer blank and writes nothing.
    EXPECT_EQ(test::RunTool({"restore", path, "Cube", "0", hex}).exitCode, 1);
    EXPECT_EQ(test::ReadFile(path), before);
}

// Every --json output is JSON Lines: each line an object that begins with
// "format": 1 and, when the command is about a file, its "file"; but for the
// lines of names, which follow their file's line, one a name.
TEST(KlztoolJson, EveryCommandWritesObjectsWithFormatAndFile) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cells = {{layout::EncodeReference(0, layout::kCubeCode)}};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    auto damaged = test::BuildFile(fixture);
    damaged.pop_back();
    const std::string broken = test::WriteTempFile(damaged);
    // This path does not exist yet, so sample writes it without --force.
    const std::string made = path + ".sample";

    // The delete run's JSON fills this, and the restore run after it uses it, so the order of runs
    // matters.
    std::string restoreHex;
    struct Run {
        std::vector<std::string> args;
        int exitCode;
        std::size_t lines;
    };
    // Each run gives its expected exit code and number of stdout lines; for example, info over the
    // good and the broken file writes one line per file, 2 in all.
    const std::vector<Run> runs{
        {{"info", path, broken}, 1, 2},
        {{"names", path, broken}, 1, 3},
        {{"find", path, broken, "5", "5"}, 1, 2},
        {{"check", path, broken}, 3, 2},
        {{"delete", path, "5", "5", "Cube", "1"}, 0, 1},
        {{"restore", path, "Cube", "0", "@HEX@"}, 0, 1},
        {{"add-cube", path, "--center", "5,1,5", "--size", "4,2,4", "--name", "ab", "--material", "3"}, 0, 1},
        {{"set-size-limit", path, "12,5"}, 0, 1},
        {{"sample", made, "--cells", "2,2", "--objects", "3"}, 0, 1},
        {{"materials"}, 0, 1},
    };
    // The run is taken by value, so replacing @HEX@ and appending --json change only this copy.
    for (auto [args, exitCode, lines] : runs) {
        for (auto& a : args)
            if (a == "@HEX@") a = restoreHex;
        args.push_back("--json");
        const test::ToolResult r = test::RunTool(args);
        SCOPED_TRACE(args[0] + "\n" + r.out + r.err);
        EXPECT_EQ(r.exitCode, exitCode);
        std::size_t seen = 0, namesToCome = 0;
        // Splits stdout at line feeds; text after the last line feed is never parsed, so each line
        // must end with one to be counted.
        for (std::size_t start = 0, end; (end = r.out.find('\n', start)) != std::string::npos; start = end + 1) {
            // ordered_json keeps keys in the order they were written, so begin() is the first key
            // the tool wrote.
            const auto json = nlohmann::ordered_json::parse(r.out.substr(start, end - start));
            ++seen;
            ASSERT_TRUE(json.is_object());
            if (namesToCome > 0) {
                --namesToCome;
                EXPECT_EQ(json.begin().key(), "index");
                continue;
            }
            // A file's line that carries name_count announces that many name lines after it, each
            // checked above to start with "index".
            if (json.contains("name_count")) namesToCome = json["name_count"].get<std::size_t>();
            EXPECT_EQ(json.begin().key(), "format");
            EXPECT_EQ(json["format"], 1);
            if (args[0] != "materials") {
                EXPECT_EQ(std::next(json.begin()).key(), "file");
            }
            // Only the broken file should produce an error line.
            if (json.contains("error")) {
                EXPECT_EQ(json["file"], broken);
            }
            // The element at index 2 of the restore array is taken as the deleted record's hex,
            // which the restore run replays.
            if (args[0] == "delete") restoreHex = json["restore"][2].get<std::string>();
        }
        EXPECT_EQ(seen, lines);
        // Every announced name line must have arrived.
        EXPECT_EQ(namesToCome, 0u);
    }
}

} // namespace
} // namespace velkar
