/*
 * Checks klztool's info command: the exact key order and values of its JSON for the worked
 * example, and how floats and non-finite values are written. It also checks the aligned text form,
 * which code page is reported and why, and how truncated or missing files are refused. The float
 * helpers FloatText, JsonFloat and DumpJson are tested directly as well.
 */
#include <gtest/gtest.h>

#include <limits>

#include "cli/JsonOutput.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

TEST(KlztoolInfo, JsonOfTheWorkedExampleHasExactlyTheKeysInOrderWithTheirValues) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const auto json = test::JsonBody(test::RunTool({"info", path, "--json"}));
    // Mesh4ds and Cube share start 168 because there are no Mesh4ds records; cell_step 10 is the
    // clip span of 20 over 2 cells.
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
        "file_size": 268, "data_offset": 36, "object_count": 1,
        "counts": {"Mesh4ds": 0, "RotationalCube": 0, "Cube": 1, "Sphere": 0, "Plane": 0, "Cylinder": 0},
        "section_start": {"Mesh4ds": 168, "RotationalCube": 200, "Cube": 168, "Sphere": 200,
                          "Plane": 200, "Cylinder": 200},
        "grid_start": 204,
        "clip_area_min_x": 0, "clip_area_min_z": 0, "clip_area_max_x": 20, "clip_area_max_z": 20,
        "cell_step_x": 10, "cell_step_z": 10, "cell_count_x": 2, "cell_count_z": 2,
        "size_limit": 0,
        "code_page": {"name": "windows-1252", "source": "automatic: plain ASCII names, the locale's page"}})");
    // ordered_json compares keys in order too.
    EXPECT_EQ(json, expected) << json.dump(2);
}

TEST(KlztoolInfo, FloatsAreTheShortestTextOfTheFloatAndNonFiniteValuesAreStrings) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.sizeLimit = 0.1f; // a double would print 0.10000000149011612
    fixture.clipMinX = -1.0f / 3.0f;
    fixture.clipMaxX = std::numeric_limits<float>::infinity(); // what 1E39 becomes
    fixture.clipMaxZ = -std::numeric_limits<float>::infinity();
    fixture.stepZ = std::numeric_limits<float>::quiet_NaN();
    fixture.clipMinZ = 1e8f; // nlohmann would print 100000000.0
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult r = test::RunTool({"info", path, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Each value is found as compact JSON text in the output. Non-finite floats appear as the
    // strings inf, -inf and nan, and the whole output still parses.
    for (const char* line : {"\"size_limit\":0.1,", "\"clip_area_min_x\":-0.33333334,", "\"clip_area_max_x\":\"inf\",",
                             "\"clip_area_max_z\":\"-inf\",", "\"cell_step_z\":\"nan\",", "\"clip_area_min_z\":1e+08,"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    EXPECT_NO_THROW(test::JsonOf(r));
}

TEST(KlztoolInfo, FloatTextRoundTripsEveryFloatItPrints) {
    // The values include the smallest subnormal, the largest finite float, 16777217 (which rounds,
    // since a float cannot hold it) and negative zero; each printed text must read back through
    // strtof as the same float.
    for (float v : {0.1f, 1.0f / 3.0f, 16777217.0f, 1e-45f, 3.4028235e38f, -0.0f, 123456.79f}) {
        const std::string text = cli::FloatText(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
    EXPECT_EQ(cli::FloatText(0.1f), "0.1");
    // DumpJson writes compact JSON ending in a line feed, and JsonFloat turns infinity into a
    // string.
    EXPECT_EQ(cli::DumpJson(cli::Json{{"a", cli::JsonFloat(2.5f)},
                                      {"b", cli::JsonFloat(-std::numeric_limits<float>::infinity())}}),
              "{\"a\":2.5,\"b\":\"-inf\"}\n");
}

TEST(KlztoolInfo, TextShowsTheSameFactsAlignedForAPerson) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const test::ToolResult r = test::RunTool({"info", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // A leading line feed is added so the first line can match too. Values start at a fixed
    // column, so "RotationalCube: 200", from section_start, keeps a single space after the longest
    // name.
    for (const char* line :
         {"\nfile_size:        268\n", "\ndata_offset:      36\n", "\ncounts:\n", "\n  Cube:           1\n",
          "\n  RotationalCube: 200\n", "\ngrid_start:       204\n", "\ncell_step_x:      10\n"})
        EXPECT_NE(("\n" + r.out).find(line), std::string::npos) << line << " in\n" << r.out;
}

// extra holds the options appended after the file path; line is what follows "code_page:" in the
// text output.
struct InfoCodePageCase {
    const char* name;
    std::vector<std::string> extra;
    std::string line; // in the text output
    friend void PrintTo(const InfoCodePageCase& c, std::ostream* os) { *os << c.name; }
};

class KlztoolInfoCodePage : public testing::TestWithParam<InfoCodePageCase> {};

// Under the C locale, whose own page is windows-1252.
TEST_P(KlztoolInfoCodePage, SaysWhichPageAndWhereItCameFrom) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"\xF1\xF2\xE5\xED\xE0_3"}; // "стена_3" in windows-1251
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    std::vector<std::string> args{"info", path};
    args.insert(args.end(), GetParam().extra.begin(), GetParam().extra.end());
    // The name is not plain ASCII, so the automatic choice looks at its bytes and picks
    // windows-1251, while a page given by name is reported as asked.
    const test::ToolResult r = test::RunTool(args, {{"LC_ALL", "C.UTF-8"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find("\ncode_page:        " + GetParam().line + "\n"), std::string::npos) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolInfoCodePage,
    testing::Values(
        InfoCodePageCase{"AutomaticByDefault", {}, "windows-1251 (automatic: Cyrillic names)"},
        InfoCodePageCase{"AutomaticAskedFor", {"--codepage", "auto"}, "windows-1251 (automatic: Cyrillic names)"},
        InfoCodePageCase{"AskedForByName", {"--codepage", "windows-1250"}, "windows-1250 (as asked)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KlztoolInfo, ATruncatedFileIsRefusedNamingTheFileAndTheOffset) {
    auto bytes = test::BuildFile(test::WorkedExample());
    // Cutting the last byte leaves 267 bytes, so the last cell's record overruns. The same message
    // appears in a JSON error object on stdout and, with a prefix, on stderr, with exit 1.
    bytes.resize(bytes.size() - 1);
    const std::string path = test::WriteTempFile(bytes);
    const test::ToolResult r = test::RunTool({"info", path, "--json"});
    EXPECT_EQ(r.exitCode, 1);
    const std::string message = path + ": cell 4's record at offset 252 runs past the end of the file (267 bytes)";
    EXPECT_EQ(nlohmann::ordered_json::parse(r.out),
              (nlohmann::ordered_json{{"format", 1}, {"file", path}, {"error", message}}));
    EXPECT_EQ(r.err,
              "klztool: " + path + ": cell 4's record at offset 252 runs past the end of the file (267 bytes)\n");
}

TEST(KlztoolInfo, AMissingFileIsRefusedWithExit1) {
    // A file that cannot be opened exits 1 with a message beginning with its path.
    const test::ToolResult r = test::RunTool({"info", "/nonexistent/tree.klz"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("klztool: cannot open /nonexistent/tree.klz", 0), 0u) << r.err;
}

} // namespace
} // namespace velkar
