/*
 * Tests sample generation through klztool's sample command and through sample::MakeSampleFile
 * directly. The command tests compare file bytes across seeds and option orders, read the shape
 * back with info --json, and check refusals for existing files and malformed options. A
 * parameterized suite parses each generated file and gathers, for every cube record, the cells
 * whose references point at it. That list must equal what FindFootprintCells chooses for the
 * cube's box.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/FileCheck.h"
#include "sample/SampleFile.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/CellPlaces.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

// WriteTempFile gives a unique path; removing the file frees the path, so sample does not refuse
// it as already existing.
std::string FreshPath() {
    const std::string path = test::WriteTempFile({}, "sample.klz");
    std::remove(path.c_str());
    return path;
}

TEST(KlztoolSample, TheSameSeedGivesTheSameBytesAndTheFilePassesCheck) {
    const std::string a = FreshPath(), b = FreshPath(), c = FreshPath();
    ASSERT_EQ(test::RunTool({"sample", a, "--cells", "7,5", "--objects", "60", "--seed", "42"}).exitCode, 0);
    // The same seed with the options in another order must give identical bytes, so option order
    // cannot affect the result.
    ASSERT_EQ(test::RunTool({"sample", b, "--seed", "42", "--objects", "60", "--cells", "7,5"}).exitCode, 0);
    ASSERT_EQ(test::RunTool({"sample", c, "--cells", "7,5", "--objects", "60", "--seed", "43"}).exitCode, 0);
    EXPECT_EQ(test::ReadFile(a), test::ReadFile(b));
    EXPECT_NE(test::ReadFile(a), test::ReadFile(c));
    const test::ToolResult check = test::RunTool({"check", a});
    EXPECT_EQ(check.exitCode, 0) << check.out;
    const auto info = test::JsonOf(test::RunTool({"info", a, "--json"}));
    EXPECT_EQ(info["object_count"], 60);
    EXPECT_EQ(info["cell_count_x"], 7);
    EXPECT_EQ(info["cell_count_z"], 5);
}

TEST(KlztoolSample, DefaultsAreSixteenBySixteenCellsAndTwoHundredObjects) {
    const std::string path = FreshPath();
    const test::ToolResult r = test::RunTool({"sample", path});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto info = test::JsonOf(test::RunTool({"info", path, "--json"}));
    EXPECT_EQ(info["object_count"], 200);
    EXPECT_EQ(info["cell_count_x"], 16);
    // The command's defaults must equal the shape {cellsX 16, cellsZ 16, objects 200, seed 1}.
    EXPECT_EQ(test::ReadFile(path), sample::MakeSampleFile({16, 16, 200, 1}));
}

TEST(KlztoolSample, RefusesToOverwriteAnExistingFileWithoutForce) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    const test::ToolResult r = test::RunTool({"sample", path});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "klztool: " + path + " already exists; add --force to overwrite it\n");
    EXPECT_EQ(test::ReadFile(path), before);
    ASSERT_EQ(test::RunTool({"sample", path, "--force"}).exitCode, 0);
    // A default-constructed SampleShape must produce what the command writes when given no
    // options.
    EXPECT_EQ(test::ReadFile(path), sample::MakeSampleFile({}));
}

// A shape the command line cannot carry is a usage error, and nothing is made.
TEST(KlztoolSample, ShapesThatAreNotNumbersAreUsageErrors) {
    const std::string path = FreshPath();
    for (std::vector<std::string> bad : {std::vector<std::string>{"--cells", "16"},
                                         {"--cells", "0,4"},
                                         {"--cells", "a,b"},
                                         {"--objects", "-1"},
                                         {"--seed", "x"}}) {
        std::vector<std::string> args{"sample", path};
        args.insert(args.end(), bad.begin(), bad.end());
        const test::ToolResult r = test::RunTool(args);
        // Each bad pair must exit with 2, and its message must start with the option's own name.
        EXPECT_EQ(r.exitCode, 2) << bad[0] << " " << bad[1];
        EXPECT_EQ(r.err.rfind("klztool: " + bad[0] + ": ", 0), 0u) << r.err;
        // Reading the never-created path gives empty bytes, which shows no file was left behind.
        EXPECT_TRUE(test::ReadFile(path).empty());
    }
}

} // namespace
} // namespace velkar

namespace velkar::sample {
// Lets gtest print a shape readably in failure messages instead of dumping raw bytes.
void PrintTo(const SampleShape& s, std::ostream* os) {
    *os << s.cellsX << "x" << s.cellsZ << " cells, " << s.objects << " objects, seed " << s.seed;
}
} // namespace velkar::sample

namespace velkar {
namespace {

// Every cube of a sample must be listed in exactly the cells that cube
// insertion would choose for its box, and other references must name whole
// records: the sample is what tests and benchmarks trust as a level.
class SampleShapes : public testing::TestWithParam<sample::SampleShape> {};

TEST_P(SampleShapes, AreWellFormedLevels) {
    const auto bytes = sample::MakeSampleFile(GetParam());
    const FileCheckReport report = CheckCollisionFile(bytes);
    EXPECT_TRUE(report.ok()) << (report.problems.empty() ? "" : report.problems[0].message);
    const CollisionFile f = ParseCollisionFile(bytes);
    EXPECT_EQ(f.ObjectCount, GetParam().objects);
    // The grid must end at the file's end, so nothing trails it.
    EXPECT_EQ(f.GridEnd, f.FileSize);
    if (GetParam().objects >= 6) {
        for (const auto& k : layout::kKinds) EXPECT_GT(f.Count(k.kind), 0) << k.name;
    }

    const ByteReader reader(bytes);
    std::map<std::uint32_t, std::vector<std::int32_t>> cubeCells; // record offset -> cells, in cell order
    std::set<std::int32_t> counts;
    const std::vector<std::int32_t> offsets = test::CellOffsets(f, bytes);
    // Cells are numbered from 1, so CellReferenceCounts and offsets are indexed by k directly.
    for (std::int32_t k = 1; k <= f.CellCount(); ++k) {
        counts.insert(f.CellReferenceCounts[k]);
        for (std::int32_t a = 0; a < f.CellReferenceCounts[k]; ++a) {
            const auto ref =
                layout::DecodeReference(reader.u32(offsets[static_cast<std::size_t>(k)] + 16 + 4 * a, "reference"));
            // k only rises, so each cube's cell list is built in ascending cell order, the order
            // it is compared in below.
            if (ref.kindCode == 0x81) cubeCells[ref.recordOffset].push_back(k);
        }
    }
    for (std::int32_t r = 0; r < f.CubeCount; ++r) {
        // Cube records are 32 bytes long: the minimum corner is at +8, +12 and +16, the maximum at
        // +20, +24 and +28, and the material byte at +3.
        const std::int64_t at = f.SectionStart(CollisionKind::Cube) + 32 * r;
        const float minX = reader.f32(at + 8, "x"), minY = reader.f32(at + 12, "y"), minZ = reader.f32(at + 16, "z");
        const float maxX = reader.f32(at + 20, "x"), maxY = reader.f32(at + 24, "y"), maxZ = reader.f32(at + 28, "z");
        EXPECT_LT(minX, maxX);
        EXPECT_LT(minY, maxY);
        EXPECT_LT(minZ, maxZ);
        EXPECT_GE(minX, f.ClipAreaMinX);
        EXPECT_LT(maxZ, f.ClipAreaMaxZ);
        EXPECT_LE(reader.bytes(at + 3, 1, "material")[0], 45);
        const auto expected = FindFootprintCells(f, minX, minZ, maxX, maxZ).list();
        EXPECT_FALSE(expected.empty());
        // The map key is the record's offset within its section, 32*r; a cube that no reference
        // names gets an empty list here and fails.
        EXPECT_EQ(cubeCells[static_cast<std::uint32_t>(32 * r)], expected) << "cube " << r;
    }
    // Only a dense enough sample, with at least 200 objects and at most two per cell, must have an
    // empty cell and a cell holding 4 or 8 references.
    if (GetParam().objects >= 200 && GetParam().objects <= 2 * f.CellCount()) {
        EXPECT_TRUE(counts.count(0)) << "no empty cell";
        EXPECT_TRUE(counts.count(4) || counts.count(8)) << "no cell whose count is a multiple of 4";
    }
}

// The shapes cover the defaults, a single cell with no objects, a one-column grid, a wide flat
// grid and a large 64 by 64 level.
INSTANTIATE_TEST_SUITE_P(Shapes, SampleShapes,
                         testing::Values(sample::SampleShape{16, 16, 200, 1}, sample::SampleShape{1, 1, 0, 7},
                                         sample::SampleShape{1, 9, 6, 3}, sample::SampleShape{40, 3, 900, 99},
                                         sample::SampleShape{64, 64, 5000, 2}));

TEST(SampleFile, NamesIncludeLongAndCyrillicOnes) {
    const CollisionFile f = ParseCollisionFile(sample::MakeSampleFile({16, 16, 200, 1}));
    bool longName = false, cyrillic = false;
    for (const ObjectName& name : f.ObjectNames) {
        const auto visible = VisibleName(name);
        longName = longName || visible.size() == 30;
        // A first byte of 0xC0 or above is what this test counts as a Cyrillic name.
        cyrillic = cyrillic || (!visible.empty() && static_cast<std::uint8_t>(visible[0]) >= 0xC0);
    }
    EXPECT_TRUE(longName);
    EXPECT_TRUE(cyrillic);
}

} // namespace
} // namespace velkar
