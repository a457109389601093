/*
 * Checks klztool's apply, which reads one JSON edit per line, against the single commands that the
 * lines stand for. A seeded random test builds files and edit lists with RandomEdit, runs each
 * edit's command on one copy and apply on another, and then demands the same bytes. A batch that
 * ends in the first refused edit must be refused with the same exit code, and undo and redo must
 * treat a successful batch as one step. Fixed tests pin apply's report and JSON summary, its
 * refusal of an empty stream and of an oversized one, and the message for each kind of bad line,
 * each time checking that a refused batch leaves the file untouched.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "model/CollisionFileLoader.h"
#include "tests/cli/ToolRunner.h"
#include "tests/insert/RandomFiles.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One edit, as the line apply reads and as the command that makes it alone.
struct Edit {
    std::string line;
    std::vector<std::string> command; // the command, then what follows the file
};

// %g keeps at most six significant digits and drops trailing zeros (4 gives "4", 2.5 gives "2.5");
// the JSON line and the command both use this same text, so they carry the same values even where
// it rounds.
std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// Writes two lowercase hex digits per byte, high nibble first: the bytes 0x81, 0x03 give "8103".
std::string Hex(std::span<const std::uint8_t> bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t b : bytes) hex += {digits[b >> 4], digits[b & 15]};
    return hex;
}

// A random edit of a file made from `fixture` (`original` its bytes): often
// one its command makes, now and then one it refuses.
Edit RandomEdit(std::mt19937& random, const test::FileSpec& fixture, const Bytes& original) {
    // The fixture's count of Cube records. Record numbers are drawn from 0 to cubes + 1, so some
    // may name no record, and those edits are refused.
    const auto cubes = fixture.counts[layout::Index(layout::CollisionKind::Cube)];
    const CubeInput in = test::RandomCube(random, fixture);
    const std::string center = Number(in.x) + "," + Number(in.y) + "," + Number(in.z);
    const std::string size = Number(in.l) + "," + Number(in.h) + "," + Number(in.b);
    const std::string material = std::to_string(in.material);
    const std::string record = std::to_string(random() % (cubes + 2));
    // There are seven cases: add-cube takes two of them, then set-cube, remove-cube, delete and
    // restore take one each, and set-size-limit takes the rest.
    switch (random() % 7) {
    case 0:
    case 1: {
        // One to four copies of a single random lowercase letter, such as "kkk".
        const std::string name = std::string(1 + random() % 4, static_cast<char>('a' + random() % 26));
        const int rule = static_cast<int>(random() % 3);
        const char* flags[] = {"", ",\"no-cells\":true", ",\"clip-to-grid\":true"};
        const char* options[] = {"", "--no-cells", "--clip-to-grid"};
        // The JSON flag and the command option come from the same rule; rule 0 adds neither.
        Edit edit{"{\"op\":\"add-cube\",\"center\":[" + center + "],\"size\":[" + size + "],\"name\":\"" + name +
                      "\",\"material\":" + material + flags[rule] + "}",
                  {"add-cube", "--center=" + center, "--size=" + size, "--name", name, "--material", material}};
        // The empty option is never pushed, so rule 0 passes no extra argument.
        if (rule) edit.command.push_back(options[rule]);
        return edit;
    }
    case 2:
        return {"{\"op\":\"set-cube\",\"record\":" + record + ",\"center\":[" + center + "],\"size\":[" + size +
                    "],\"material\":" + material + "}",
                {"set-cube", record, "--center=" + center, "--size=" + size, "--material", material}};
    case 3: return {"{\"op\":\"remove-cube\",\"record\":" + record + "}", {"remove-cube", record}};
    case 4: {
        // Cube two times in three, otherwise Sphere; the entry is 1 or 2.
        const char* kind = random() % 3 ? "Cube" : "Sphere";
        const std::string x = Number(in.x), z = Number(in.z), entry = std::to_string(1 + random() % 2);
        // The positional values follow "--" so that a negative coordinate such as -5 is not taken
        // for an option.
        return {"{\"op\":\"delete\",\"x\":" + x + ",\"z\":" + z + ",\"kind\":\"" + kind + "\",\"entry\":" + entry + "}",
                {"delete", "--", x, z, kind, entry}};
    }
    case 5: {
        // A record's bytes as the file first held them: back after a delete or a remove-cube.
        const CollisionFile f = ParseCollisionFile(original);
        // max(cubes, 1) keeps the modulus above zero; `at` is the chosen record's offset in the
        // original bytes.
        const auto index = static_cast<std::int64_t>(random() % std::max(cubes, 1));
        const auto at =
            static_cast<std::size_t>(f.SectionStart(layout::CollisionKind::Cube) + index * layout::kCubeRecordSize);
        // The hex comes from `original`, not from the file as earlier edits left it, so a restore
        // may or may not fit the file at that point.
        const std::string hex = Hex(std::span(original).subspan(at, static_cast<std::size_t>(layout::kCubeRecordSize)));
        return {"{\"op\":\"restore\",\"kind\":\"Cube\",\"index\":" + std::to_string(index) + ",\"hex\":\"" + hex +
                    "\"}",
                {"restore", "Cube", std::to_string(index), hex}};
    }
    default: {
        // These texts are ones the size-limit parser may accept or refuse; the test assumes
        // neither, and demands only that apply and the command agree.
        const char* texts[] = {"12.5", "&H10", " 3", "x", "1e999"};
        const std::string text = texts[random() % 5];
        return {"{\"op\":\"set-size-limit\",\"text\":\"" + text + "\"}", {"set-size-limit", "--", text}};
    }
    }
}

// The stream closes when the function returns, before the caller runs the tool on the file whose
// path it gets back.
std::string WriteEdits(const std::vector<Edit>& edits, std::size_t count, const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    for (std::size_t i = 0; i < count; ++i) out << edits[i].line << '\n';
    return path;
}

// apply must leave the very bytes that the edits' own commands leave one by
// one; a batch with an edit that its command refuses is refused whole,
// naming the line, with the same exit code, and writes nothing; the batch is
// one edit of the history, which undo takes back and redo makes again.
TEST(KlztoolApply, WritesWhatTheCommandsWriteOneByOne) {
    // Forty fixed seeds make every run draw the same files and edits, and each failure message
    // names its seed.
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::mt19937 random(seed);
        const test::FileSpec fixture = test::RandomFileSpec(random);
        const Bytes original = test::RandomFileBytes(random, fixture);
        std::vector<Edit> edits(1 + random() % 10);
        for (Edit& e : edits) e = RandomEdit(random, fixture, original);

        // The edits that their commands make, one by one; a refused one writes nothing and is left out.
        const std::string single = test::WriteTempFile(original);
        std::vector<Edit> made;
        std::optional<std::pair<std::vector<Edit>, int>> refused; // the edits up to the first refused one
        for (const Edit& edit : edits) {
            // The file path goes right after the command word, followed by the command's own
            // arguments.
            std::vector<std::string> args{edit.command[0], single};
            args.insert(args.end(), edit.command.begin() + 1, edit.command.end());
            const test::ToolResult r = test::RunTool(args);
            if (r.exitCode == 0) {
                made.push_back(edit);
            } else if (!refused) {
                refused.emplace(made, r.exitCode);
                refused->first.push_back(edit);
            }
        }
        // The bytes that the made edits leave, each applied by its own command to the result of
        // the ones before it.
        const Bytes expected = test::ReadFile(single);

        const std::string batch = test::WriteTempFile(original);
        if (refused) {
            // The refused edit is the batch's last line, so its line number, counted from 1, is
            // the batch's size.
            const std::size_t line = refused->first.size();
            const test::ToolResult r =
                test::RunTool({"apply", batch, WriteEdits(refused->first, line, batch + ".jsonl")});
            EXPECT_EQ(r.exitCode, refused->second) << "seed " << seed << ": " << r.err;
            EXPECT_NE(r.err.find("EDITS line " + std::to_string(line) + ": "), std::string::npos)
                << "seed " << seed << ": " << r.err;
            // The batch copy must still hold the original bytes, since the successful batch below
            // starts from them.
            ASSERT_EQ(test::ReadFile(batch), original) << "seed " << seed;
        }
        // With no edit made there is nothing to apply, and apply refuses a batch without edits.
        if (made.empty()) continue;
        // Only the made edits go into this batch; their lines overwrite the refused batch's file
        // at the same path.
        const test::ToolResult r = test::RunTool({"apply", batch, WriteEdits(made, made.size(), batch + ".jsonl")});
        ASSERT_EQ(r.exitCode, 0) << "seed " << seed << ": " << r.err;
        ASSERT_EQ(test::ReadFile(batch), expected) << "seed " << seed;
        // One undo has to restore the original bytes, so the whole batch must be a single history
        // entry.
        ASSERT_EQ(test::RunTool({"undo", batch}).exitCode, 0) << "seed " << seed;
        ASSERT_EQ(test::ReadFile(batch), original) << "seed " << seed;
        ASSERT_EQ(test::RunTool({"redo", batch}).exitCode, 0) << "seed " << seed;
        ASSERT_EQ(test::ReadFile(batch), expected) << "seed " << seed;
    }
}

TEST(KlztoolApply, ReportsTheBatchAndKeepsItAsOneEdit) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    // "-" reads the edits from standard input; the blank second line is skipped and is not counted
    // as an edit.
    const test::ToolResult r = test::RunTool(
        {"apply", path, "-"}, {},
        {.input = "{\"op\":\"add-cube\",\"center\":[5,1,5],\"size\":[4,2,4],\"name\":\"ab\",\"material\":3}\n"
                  "\n"
                  "{\"op\":\"add-cube\",\"center\":[5,1,5],\"size\":[14,2,4],\"name\":\"c\",\"material\":1}\n"
                  "{\"op\":\"set-size-limit\",\"text\":\"12.5\"}\n"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The size before, 268 bytes, is the worked example's; all three edits land in a single
    // rewrite.
    EXPECT_EQ(r.out, "Applied 3 edits to " + path +
                         ": 2 add-cube, 1 set-size-limit\n"
                         "cubes: objects 1 ... 2 (Cube records 1 ... 2), entered into 3 cells\n"
                         "size: 268 -> 374 bytes, written in one rewrite\n");
    const test::ToolResult history = test::RunTool({"history", path, "--json"});
    ASSERT_EQ(history.exitCode, 0) << history.err;
    // The history entry names the number of edits and their source, which is standard input for
    // "-".
    EXPECT_NE(history.out.find("Apply 3 edits from standard input"), std::string::npos) << history.out;

    // This run starts from the 374-byte file, so the new cube becomes object 3 and record 3, with
    // a box of 15 ± 2 on X, 1 ± 1 on Y and 5 ± 2 on Z.
    const test::ToolResult json = test::RunTool(
        {"apply", path, "-", "--json"}, {},
        {.input = "{\"op\":\"add-cube\",\"center\":[15,1,5],\"size\":[4,2,4],\"name\":\"d\",\"material\":2}\n"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(test::JsonBody(json).dump(),
              R"({"edits":1,"counts":{"add-cube":1,"set-cube":0,"remove-cube":0,"delete":0,"restore":0,)"
              R"("set-size-limit":0},"cubes":[{"object":3,"name":"d","cube_record":3,"box":{"min_x":13.0,)"
              R"("min_y":0.0,"min_z":3.0,"max_x":17.0,"max_y":2.0,"max_z":7.0},"cell_count":1}],)"
              R"("size_before":374,"size_after":420,"splices":7})");
}

TEST(KlztoolApply, RefusesEditsWithoutAnEdit) {
    const Bytes original = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(original);
    // The input holds only an empty line and a line of spaces, neither of which is an edit: exit
    // 1, nothing written, no history entry.
    const test::ToolResult r = test::RunTool({"apply", path, "-"}, {}, {.input = "\n  \n"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "klztool: EDITS holds no edit; nothing was written\n");
    EXPECT_EQ(test::ReadFile(path), original);
    // No history line may contain "Apply".
    EXPECT_EQ(test::RunTool({"history", path}).out.find("Apply"), std::string::npos);
}

// EDITS is read to a bound, so that an endless stream cannot take all memory.
TEST(KlztoolApply, RefusesEditsBeyondTheirBound) {
    const Bytes original = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(original);
    const std::string edits = path + ".jsonl";
    std::ofstream(edits).close();
    // One byte past 64 MiB, which is 67108864 bytes, so the bound is exceeded by exactly one byte.
    std::filesystem::resize_file(edits, (std::uintmax_t{64} << 20) + 1); // a hole: it takes no room
    const test::ToolResult r = test::RunTool({"apply", path, edits});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "klztool: " + edits + " holds more than the 67108864 bytes of edits that apply reads\n");
    EXPECT_EQ(test::ReadFile(path), original);
}

struct BadLine {
    const char* name;
    std::string line;
    int exitCode;
    std::string message;
    friend void PrintTo(const BadLine& c, std::ostream* os) { *os << c.name; }
};

class KlztoolApplyRefuses : public testing::TestWithParam<BadLine> {};

// A bad line anywhere refuses the whole batch before anything is written.
TEST_P(KlztoolApplyRefuses, TheWholeBatchAndWritesNothing) {
    const Bytes original = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(original);
    const test::ToolResult r = test::RunTool(
        {"apply", path, "-"}, {}, {.input = "{\"op\":\"set-size-limit\",\"text\":\"3\"}\n\n" + GetParam().line + "\n"});
    EXPECT_EQ(r.exitCode, GetParam().exitCode) << r.err;
    // Only the first line of stderr is compared.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "klztool: EDITS line 3: " + GetParam().message);
    EXPECT_EQ(test::ReadFile(path), original);
}

// Exit code 2 goes with lines that are malformed in themselves. Exit code 1 goes with lines the
// file refuses: a record it lacks (the worked example has only record 0) or a cube outside its
// grid.
INSTANTIATE_TEST_SUITE_P(
    Lines, KlztoolApplyRefuses,
    testing::Values(
        BadLine{"NoJson", "{\"op\":", 2, "no valid JSON at character 7"},
        BadLine{"NoObject", "[1]", 2, "the line is no JSON object"},
        BadLine{"UnknownOp", "{\"op\":\"rename\"}", 2,
                "unknown op \"rename\"; an op is add-cube, set-cube, remove-cube, delete, restore or set-size-limit"},
        BadLine{"UnknownKey", "{\"op\":\"remove-cube\",\"record\":0,\"force\":true}", 2, "unknown key \"force\""},
        BadLine{"Twice", "{\"op\":\"remove-cube\",\"record\":0,\"record\":1}", 2, "\"record\" is given twice"},
        BadLine{"Missing", "{\"op\":\"set-size-limit\"}", 2, "\"text\" is missing"},
        BadLine{"NumberAsText", "{\"op\":\"remove-cube\",\"record\":\"0\"}", 2, "\"record\" must be a number"},
        BadLine{"TwoNumbers", "{\"op\":\"set-cube\",\"record\":0,\"center\":[1,2],\"size\":[1,1,1],\"material\":1}", 2,
                "\"center\" must be an array of three numbers"},
        BadLine{"Material", "{\"op\":\"set-cube\",\"record\":0,\"center\":[1,2,3],\"size\":[1,1,1],\"material\":46}", 2,
                "material: \"46\" is not a whole number from 0 to 45"},
        BadLine{"NulInName",
                "{\"op\":\"add-cube\",\"center\":[5,1,5],\"size\":[4,2,4],\"name\":\"a\\u0000b\",\"material\":1}", 2,
                "name: the name holds a NUL character"},
        BadLine{"NoSuchRecord", "{\"op\":\"remove-cube\",\"record\":5}", 1,
                "cannot remove Cube record 5: the file's Cube records are numbered 0 ... 0"},
        BadLine{"NoCell", "{\"op\":\"add-cube\",\"center\":[500,1,5],\"size\":[4,2,4],\"name\":\"x\",\"material\":1}",
                1,
                "the cube's footprint reaches the grid's far edge or lies outside the grid, so it would be entered "
                "into no cell and never collide; nothing was written. Add \"clip-to-grid\": true to enter it into "
                "the cells of the grid that the box covers, or \"no-cells\": true to write it into no cell"}),
    [](const testing::TestParamInfo<BadLine>& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkar
