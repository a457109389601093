/*
 * Runs klztool's find command on a small built grid and checks which cell a point falls in and
 * which cell references it lists. FourByFour supplies the fixture. The PointCase rows drive a JSON
 * test and a text test, and both rebuild their expected output from the parsed file's section
 * starts and the raw bytes through Hex. Standalone tests cover references past the end, over-full
 * lists and bad coordinates. Each case writes the fixture to a temporary file and runs the tool as
 * its own process.
 */
#include <gtest/gtest.h>

#include <cstdio>

#include "model/CollisionFileLoader.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

// Shorthand for the layout's packing of a record offset and a kind code into one cell reference.
constexpr std::uint32_t Ref(std::uint32_t offset, std::uint8_t code) { return layout::EncodeReference(offset, code); }

// A 4 x 4 grid of step 10 at the origin with two records of each kind; the
// cells the find cases land in hold different references.
test::FileSpec FourByFour() {
    test::FileSpec fixture;
    fixture.names = {"one", "two"};
    fixture.cellsX = fixture.cellsZ = 4;
    // With the clip area from 0 to 40 and 4 cells per axis, each cell spans 10 units, so x 10
    // already falls in the second column.
    fixture.clipMaxX = fixture.clipMaxZ = 40;
    fixture.counts = {2, 2, 2, 2, 2, 2};
    // Cells are numbered from 1, row by row along x: cells[12] is cell 13, which is row 3 (z 30 to
    // 40), column 0.
    fixture.cells.resize(16);
    // Of these four references, the Origin case expects three to be listed and one to be counted
    // as skipped for an unknown kind code.
    fixture.cells[0] = {Ref(0, 0x00), Ref(0, 0x83), Ref(32, 0x00), Ref(0, 0x85)}; // cell 1
    fixture.cells[1] = {Ref(32, 0x81)};                                           // cell 2
    // The same reference appears twice, and the NegativeXLeftOfTheGrid case expects both copies to
    // be listed.
    fixture.cells[12] = {Ref(184, 0x80), Ref(20, 0x84), Ref(184, 0x80)};          // cell 13
    fixture.cells[15] = {Ref(24, 0x82)};                                          // cell 16
    return fixture;
}

// Renders size bytes starting at file offset at as lowercase two-digit hex; two holds the two
// digits plus the terminating NUL that snprintf writes.
std::string Hex(const std::vector<std::uint8_t>& bytes, std::int64_t at, std::int64_t size) {
    std::string out;
    char two[3];
    for (std::int64_t i = 0; i < size; ++i) {
        std::snprintf(two, sizeof two, "%02x", bytes[static_cast<std::size_t>(at + i)]);
        out += two;
    }
    return out;
}

// The coordinates are passed to the tool as text, so number syntax is exercised too. An empty cell
// means the point lies in no cell, and skipped counts the references with an unknown kind code.
struct PointCase {
    const char* name;
    std::string x, z;
    std::optional<int> cell;
    std::vector<std::pair<CollisionKind, std::uint32_t>> entries; // per kind, in order
    int skipped;
    friend void PrintTo(const PointCase& c, std::ostream* os) { *os << c.name; }
};

class KlztoolFind : public testing::TestWithParam<PointCase> {};

// The expected JSON is rebuilt independently, kind by kind in the layout's order. Each of the
// case's references of that kind is numbered from 1, its file offset is the kind's section start
// plus the record offset, and its record bytes are read straight from the built file.
TEST_P(KlztoolFind, JsonListsTheCellsReferencesByKind) {
    const auto bytes = test::BuildFile(FourByFour());
    const CollisionFile f = ParseCollisionFile(bytes);
    const std::string path = test::WriteTempFile(bytes);
    const auto json = test::JsonBody(test::RunTool({"find", path, GetParam().x, GetParam().z, "--json"}));

    nlohmann::ordered_json lists = nlohmann::ordered_json::object();
    for (const auto& k : layout::kKinds) {
        auto entries = nlohmann::ordered_json::array();
        for (const auto& [kind, offset] : GetParam().entries) {
            if (kind != k.kind) continue;
            const std::int64_t at = f.SectionStart(kind) + offset;
            // entries.size() is read before the push, so the first entry is number 1; every kind
            // gets a key, even with an empty array.
            entries.push_back({{"entry", entries.size() + 1},
                               {"record_offset", offset},
                               {"file_offset", at},
                               {"record", Hex(bytes, at, k.recordSize)},
                               {"in_section", true},
                               {"on_record_boundary", true}});
        }
        lists[std::string(k.name)] = entries;
    }
    // ordered_json compares key order as well, so cell, lists and skipped must come in this order;
    // cell stays null when the point lies in no cell.
    nlohmann::ordered_json expected = {{"cell", nullptr}, {"lists", lists}, {"skipped", GetParam().skipped}};
    if (GetParam().cell) expected["cell"] = *GetParam().cell;
    EXPECT_EQ(json, expected) << json.dump(2);
    EXPECT_EQ(test::ReadFile(path), bytes) << "a search changed the file";
}

// The text gives what the JSON gives: each entry's offsets, then its record's
// bytes on a line of their own, in the hex that restore takes.
TEST_P(KlztoolFind, TextListsEachEntryWithItsRecordsBytes) {
    const auto bytes = test::BuildFile(FourByFour());
    const CollisionFile f = ParseCollisionFile(bytes);
    const std::string path = test::WriteTempFile(bytes);
    const test::ToolResult r = test::RunTool({"find", path, GetParam().x, GetParam().z});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // A point outside the grid prints only this line, with no per-kind lists and no skipped line.
    std::string expected = "the point lies in no cell\n";
    if (GetParam().cell) {
        expected = "cell " + std::to_string(*GetParam().cell) + "\n";
        for (const auto& k : layout::kKinds) {
            std::string entries;
            int count = 0;
            for (const auto& [kind, offset] : GetParam().entries) {
                if (kind != k.kind) continue;
                const std::int64_t at = f.SectionStart(kind) + offset;
                entries += "  " + std::to_string(++count) + ": record offset " + std::to_string(offset) +
                           ", file offset " + std::to_string(at) + "\n     bytes " + Hex(bytes, at, k.recordSize) +
                           "\n";
            }
            // Every kind prints its count line, even at zero, and uses "entry" only for exactly
            // one.
            expected += std::string(k.name) + ": " + std::to_string(count) + (count == 1 ? " entry\n" : " entries\n") +
                        entries;
        }
        if (GetParam().skipped > 0)
            expected += "skipped " + std::to_string(GetParam().skipped) + " reference(s) with an unknown kind code\n";
    }
    EXPECT_EQ(r.out, expected);
}

// Origin and NegativeExponentForm (-10, -5) both land in cell 1, and (-5, 35) lands in cell 13, so
// points below the grid are taken into its first column or row. The value 10 on a column bound
// belongs to the next column, while 40 on either axis is past the far edge and lies in no cell.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolFind,
    testing::Values(PointCase{"Origin",
                              "0",
                              "0",
                              1,
                              {{CollisionKind::Mesh4ds, 0}, {CollisionKind::Plane, 0}, {CollisionKind::Mesh4ds, 32}},
                              1},
                    PointCase{"OnTheFirstColumnBound", "10", "0", 2, {{CollisionKind::Cube, 32}}, 0},
                    PointCase{"NegativeXLeftOfTheGrid",
                              "-5",
                              "35",
                              13,
                              {{CollisionKind::RotationalCube, 184},
                               {CollisionKind::Cylinder, 20},
                               {CollisionKind::RotationalCube, 184}},
                              0},
                    PointCase{"LastCell", "39.9", "39.9", 16, {{CollisionKind::Sphere, 24}}, 0},
                    PointCase{"NegativeExponentForm",
                              "-1e1",
                              "-.5e1",
                              1,
                              {{CollisionKind::Mesh4ds, 0}, {CollisionKind::Plane, 0}, {CollisionKind::Mesh4ds, 32}},
                              1},
                    PointCase{"BeyondTheFarXEdge", "40", "0", std::nullopt, {}, 0},
                    PointCase{"BeyondTheFarZEdge", "0", "40", std::nullopt, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Spot-checks the text against fixed strings rather than against strings rebuilt from the file;
// rfind(..., 0) == 0 tests that the output starts with the given text.
TEST(KlztoolFindText, SaysWhichCellAndListsTheEntries) {
    const std::string path = test::WriteTempFile(test::BuildFile(FourByFour()));
    test::ToolResult r = test::RunTool({"find", path, "0", "0"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out.rfind("cell 1\nMesh4ds: 2 entries\n  1: record offset 0, file offset ", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("Plane: 1 entry\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("skipped 1 reference(s) with an unknown kind code\n"), std::string::npos) << r.out;
    r = test::RunTool({"find", path, "40", "0"});
    EXPECT_EQ(r.out, "the point lies in no cell\n");
}

TEST(KlztoolFind, ReferencesPastTheEndAreWarnedAboutAndTheJsonKeepsItsShape) {
    test::FileSpec fixture = FourByFour();
    // The first reference's offset lies far past the end of this small file. It is dropped with a
    // warning on stderr, but the exit code stays 0, the valid Mesh4ds reference is still listed,
    // and all six kind keys remain.
    fixture.cells[0] = {Ref(0xFFFFE0, 0x00), Ref(0, 0x00)};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult r = test::RunTool({"find", path, "0", "0", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "klztool: warning: cell 1 holds 1 reference(s) to records past the end of the file; "
                     "they are not listed\n");
    const auto json = test::JsonOf(r);
    EXPECT_EQ(json["lists"]["Mesh4ds"].size(), 1u);
    EXPECT_EQ(json["lists"].size(), 6u);
}

TEST(KlztoolFind, ReferencesBeyondAListsCapacityAreWarnedAbout) {
    test::FileSpec fixture = FourByFour();
    // There are 1002 references of one kind against a list that holds 1000: the first 1000 are
    // listed, and the warning counts the 2 left over.
    fixture.cells[0].assign(1002, Ref(0, 0x81));
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult r = test::RunTool({"find", path, "0", "0", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("klztool: warning: cell 1 holds 2 more Cube reference(s)"), std::string::npos) << r.err;
    EXPECT_EQ(test::JsonOf(r)["lists"]["Cube"].size(), 1000u);
}

// A coordinate is the command line's: one that is no number is a usage error.
TEST(KlztoolFind, CoordinatesThatAreNotPlainDecimalsAreUsageErrors) {
    // Each refusal is the message naming the axis followed by the usage line, with exit 2 and
    // nothing on stdout.
    const std::string usage = "usage: klztool COMMAND FILE [ARGS...] [OPTIONS]\n";
    const std::string path = test::WriteTempFile(test::BuildFile(FourByFour()));
    for (const char* bad : {"abc", "", "1,5", "inf", "nan", "0x10", "5 5"}) {
        const test::ToolResult r = test::RunTool({"find", path, bad, "0"});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_EQ(r.err.rfind(std::string("klztool: X: \"") + bad + "\" is not a number\n" + usage, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // These values parse as numbers but exceed the largest finite float (about 3.4e38), so they
    // get the range message instead of the not-a-number one.
    for (const char* huge : {"1e39", "-3.5e38"}) {
        const test::ToolResult r = test::RunTool({"find", path, huge, "0"});
        EXPECT_EQ(r.exitCode, 2) << huge;
        EXPECT_EQ(r.err.rfind(
                      std::string("klztool: X: \"") + huge + "\" lies beyond the range of a 32-bit float\n" + usage, 0),
                  0u)
            << r.err;
    }
    // Errors in the second coordinate name axis Z; a lone minus sign is no number.
    const test::ToolResult r = test::RunTool({"find", path, "0", "-"});
    EXPECT_EQ(r.err.rfind("klztool: Z: \"-\" is not a number\n" + usage, 0), 0u) << r.err;
}

} // namespace
} // namespace velkar
