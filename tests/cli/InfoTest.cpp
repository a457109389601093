#include <gtest/gtest.h>

#include <limits>

#include "cli/JsonOutput.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

TEST(KlztoolInfo, JsonOfTheWorkedExampleHasExactlyTheKeysInOrderWithTheirValues) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const auto json = test::JsonOf(test::RunTool({"info", path, "--json"}));
    const nlohmann::ordered_json expected = nlohmann::ordered_json::parse(R"({
        "file_size": 268, "data_offset": 36, "object_count": 1,
        "counts": {"Mesh4ds": 0, "RotationalCube": 0, "Cube": 1, "Sphere": 0, "Plane": 0, "Cylinder": 0},
        "section_start": {"Mesh4ds": 168, "RotationalCube": 200, "Cube": 168, "Sphere": 200,
                          "Plane": 200, "Cylinder": 200},
        "grid_start": 204,
        "clip_area_min_x": 0, "clip_area_min_z": 0, "clip_area_max_x": 20, "clip_area_max_z": 20,
        "cell_step_x": 10, "cell_step_z": 10, "cell_count_x": 2, "cell_count_z": 2,
        "size_limit": 0})");
    // ordered_json compares keys in order too.
    EXPECT_EQ(json, expected) << json.dump(2);
}

TEST(KlztoolInfo, FloatsAreTheShortestTextOfTheFloatAndNonFiniteValuesAreStrings) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.sizeLimit = 0.1f;                                          // a double would print 0.10000000149011612
    fixture.clipMinX = -1.0f / 3.0f;
    fixture.clipMaxX = std::numeric_limits<float>::infinity();         // what 1E39 becomes
    fixture.clipMaxZ = -std::numeric_limits<float>::infinity();
    fixture.stepZ = std::numeric_limits<float>::quiet_NaN();
    fixture.clipMinZ = 1e8f;                                           // nlohmann would print 100000000.0
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult r = test::RunTool({"info", path, "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"\"size_limit\": 0.1\n", "\"clip_area_min_x\": -0.33333334,",
                             "\"clip_area_max_x\": \"inf\",", "\"clip_area_max_z\": \"-inf\",",
                             "\"cell_step_z\": \"nan\",", "\"clip_area_min_z\": 1e+08,"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << " in\n" << r.out;
    EXPECT_NO_THROW(test::JsonOf(r));
}

TEST(KlztoolInfo, FloatTextRoundTripsEveryFloatItPrints) {
    for (float v : {0.1f, 1.0f / 3.0f, 16777217.0f, 1e-45f, 3.4028235e38f, -0.0f, 123456.79f}) {
        const std::string text = cli::FloatText(v);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
    EXPECT_EQ(cli::FloatText(0.1f), "0.1");
    EXPECT_EQ(cli::DumpJson(cli::Json{{"a", cli::JsonFloat(2.5f)}, {"b", cli::JsonFloat(-std::numeric_limits<float>::infinity())}}),
              "{\n  \"a\": 2.5,\n  \"b\": \"-inf\"\n}\n");
}

TEST(KlztoolInfo, TextShowsTheSameFactsAlignedForAPerson) {
    const std::string path = test::WriteTempFile(test::BuildFile(test::WorkedExample()));
    const test::ToolResult r = test::RunTool({"info", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    for (const char* line : {"\nfile_size:        268\n", "\ndata_offset:      36\n", "\ncounts:\n",
                             "\n  Cube:           1\n", "\n  RotationalCube: 200\n",
                             "\ngrid_start:       204\n", "\ncell_step_x:      10\n"})
        EXPECT_NE(("\n" + r.out).find(line), std::string::npos) << line << " in\n" << r.out;
}

// Info reads the header and the sections only: a file cut inside them is
// refused, one cut inside the grid is shown (check reports the grid).
TEST(KlztoolInfo, AFileCutBeforeItsGridIsRefusedNamingTheFileAndTheOffset) {
    auto bytes = test::BuildFile(test::WorkedExample());
    bytes.resize(190);
    const std::string path = test::WriteTempFile(bytes);
    const test::ToolResult r = test::RunTool({"info", path, "--json"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "klztool: " + path +
                         ": the Cube section (1 records of 32 bytes) at offset 168 runs past the end of the file (190 bytes)\n");

    bytes = test::BuildFile(test::WorkedExample());
    bytes.resize(bytes.size() - 1);
    EXPECT_EQ(test::RunTool({"info", test::WriteTempFile(bytes)}).exitCode, 0);
}

TEST(KlztoolInfo, AMissingFileIsRefusedWithExit1) {
    const test::ToolResult r = test::RunTool({"info", "/nonexistent/tree.klz"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("klztool: cannot open /nonexistent/tree.klz", 0), 0u) << r.err;
}

} // namespace
} // namespace velkar
