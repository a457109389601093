/*
 * Runs klztool's add-cube on files built from test fixtures and checks its exit code, its output
 * and the bytes it leaves. Each successful case compares the written file with BuildFileWithCube
 * applied to the same input, so the command and the in-process insertion must agree byte for byte.
 * The first case also pins fixed offsets of the worked example. The parameterised cases pass
 * arguments that the command must refuse, then check the exit code, the start of the message after
 * the "klztool: " prefix, and that the file is unchanged.
 */
#include <gtest/gtest.h>

#include "insert/CubeInsertion.h"
#include "model/CollisionFileLoader.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using test::F32At;
using test::I32At;

TEST(KlztoolAddCube, TheWorkedExampleGivesTheEditorsBytes) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    const test::ToolResult r =
        test::RunTool({"add-cube", path, "--center", "5,1,5", "--size", "4,2,4", "--name", "ab", "--material", "3"});
    // ASSERT, so that a failed run prints stderr and skips the byte checks below.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The box follows from centre and size: 5 ± 4/2 on X gives 3 ... 7, 1 ± 2/2 on Y gives 0 ...
    // 2, and 5 ± 4/2 on Z gives 3 ... 7.
    EXPECT_EQ(r.out, "inserted cube \"ab1\" as object 1 (Cube record 1, material 3) into 1 cell\n"
                     "box: X 3 ... 7, Y 0 ... 2, Z 3 ... 7\n");

    const auto after = test::ReadFile(path);
    // The file grows to 320 bytes with the one cube; every offset checked below is a fixed
    // position in that file.
    ASSERT_EQ(after.size(), 320u);
    EXPECT_EQ(I32At(after, 8), 48);
    EXPECT_EQ(I32At(after, 12), 2);
    EXPECT_EQ(I32At(after, 24), 32);
    EXPECT_EQ(I32At(after, 28), 40);
    // The stored name is the given "ab" with the object number 1 appended, followed by a NUL, in
    // four bytes.
    EXPECT_EQ(std::string(after.begin() + 44, after.begin() + 48), std::string("ab1\0", 4));
    EXPECT_EQ(I32At(after, 112), 2);
    EXPECT_EQ(std::vector<std::uint8_t>(after.begin() + 212, after.begin() + 216),
              (std::vector<std::uint8_t>{0x81, 0, 0, 3}));
    EXPECT_EQ(I32At(after, 216), 1);
    const float box[6] = {3, 0, 3, 7, 2, 7};
    // The six floats are the minimum X, Y, Z and then the maximum X, Y, Z, in the order that the
    // output line reports them.
    for (int c = 0; c < 6; ++c) EXPECT_EQ(F32At(after, 220 + 4 * static_cast<std::size_t>(c)), box[c]);
    EXPECT_EQ(I32At(after, 248), 1);
    EXPECT_EQ(static_cast<std::uint32_t>(I32At(after, 264)), layout::EncodeReference(32, 0x81));

    CubeInput input;
    input.x = 5, input.y = 1, input.z = 5, input.l = 4, input.h = 2, input.b = 4;
    input.name = "ab";
    input.material = 3;
    // The same insertion computed in-process must produce identical bytes, so the pinned offsets
    // above and the insertion cannot drift apart.
    EXPECT_EQ(after, BuildFileWithCube(ParseCollisionFile(before), before, input));
}

// Under the C locale a level of Cyrillic names takes Cyrillic names without being told.
TEST(KlztoolAddCube, ACyrillicNameGoesIntoTheCodePageOfTheFilesNames) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.names = {"\xF1\xF2\xE5\xED\xE0_3"}; // "стена_3" in windows-1251
    const auto before = test::BuildFile(fixture);
    const std::string path = test::WriteTempFile(before);
    // No --codepage is passed, so the code page has to come from the fixture's existing name; the
    // expected input already holds the name in that code page.
    const test::ToolResult r = test::RunTool({"add-cube", path, "--center", "5,1,5", "--size", "4,2,4", "--name",
                                              "\xD0\xB4\xD0\xBE\xD0\xBC", "--material", "3"},
                                             {{"LC_ALL", "C.UTF-8"}});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CubeInput input;
    input.x = 5, input.y = 1, input.z = 5, input.l = 4, input.h = 2, input.b = 4;
    input.name = "\xE4\xEE\xEC";
    input.material = 3;
    EXPECT_EQ(test::ReadFile(path), BuildFileWithCube(ParseCollisionFile(before), before, input));
}

TEST(KlztoolAddCube, NegativeValuesAndACyrillicNameInItsCodePage) {
    test::FileSpec fixture = test::WorkedExample();
    // The clip minimum moves to -20 on X and Z, below the cube's centre of -5.
    fixture.clipMinX = fixture.clipMinZ = -20;
    const auto before = test::BuildFile(fixture);
    const std::string path = test::WriteTempFile(before);
    // "-5e0" checks that exponent notation is read; the expected input holds it as plain -5.
    const test::ToolResult r =
        test::RunTool({"add-cube", path, "--center", "-5,-1.5,-5e0", "--size", "2,1,2", "--name",
                       "\xD0\xB4\xD0\xBE\xD0\xBC", "--material", "45", "--codepage", "windows-1251"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    CubeInput input;
    input.x = -5, input.y = -1.5, input.z = -5, input.l = 2, input.h = 1, input.b = 2;
    input.name = "\xE4\xEE\xEC";
    input.material = 45;
    EXPECT_EQ(test::ReadFile(path), BuildFileWithCube(ParseCollisionFile(before), before, input));
}

// Over the far X edge (20): told how, the tool writes what the insertion writes.
TEST(KlztoolAddCube, AFootprintOverTheFarEdgeGoesWhereTheFlagSays) {
    // Each flag is paired with the OutsideGrid value that BuildFileWithCube needs to produce the
    // same bytes.
    const std::pair<const char*, OutsideGrid> answers[] = {{"--no-cells", OutsideGrid::NoCells},
                                                           {"--clip-to-grid", OutsideGrid::ClipToGrid}};
    for (const auto& [flag, outsideGrid] : answers) {
        const auto before = test::BuildFile(test::WorkedExample());
        const std::string path = test::WriteTempFile(before);
        const test::ToolResult r = test::RunTool(
            {"add-cube", path, "--center", "19,1,5", "--size", "4,2,4", "--name", "ab", "--material", "3", flag});
        ASSERT_EQ(r.exitCode, 0) << flag << ": " << r.err;
        // Centre 19 with size 4 spans X 17 ... 21, past the far edge at 20: --no-cells enters the
        // cube into no cell, and --clip-to-grid enters it into one.
        EXPECT_NE(r.out.find(outsideGrid == OutsideGrid::NoCells ? "into 0 cells" : "into 1 cell"), std::string::npos)
            << r.out;
        CubeInput input;
        input.x = 19, input.y = 1, input.z = 5, input.l = 4, input.h = 2, input.b = 4;
        input.name = "ab";
        input.material = 3;
        // The empty braces value-initialise the argument that comes before outsideGrid.
        EXPECT_EQ(test::ReadFile(path), BuildFileWithCube(ParseCollisionFile(before), before, input, {}, outsideGrid))
            << flag;
    }
}

// One refused call: the arguments after the file path, the expected exit code and the start of the
// expected message.
struct Refusal {
    const char* name;
    std::vector<std::string> args; // after the file
    int exitCode;
    std::string message;
    // PrintTo lets gtest show a case by its name rather than by its bytes.
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class KlztoolAddCubeRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(KlztoolAddCubeRefuses, AndTheFileStaysByteIdentical) {
    const auto before = test::BuildFile(test::WorkedExample());
    const std::string path = test::WriteTempFile(before);
    std::vector<std::string> args{"add-cube", path};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const test::ToolResult r = test::RunTool(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    // rfind(prefix, 0) == 0 holds only when stderr begins with the prefix, so each case checks
    // just the first part of its message.
    EXPECT_EQ(r.err.rfind("klztool: " + GetParam().message, 0), 0u) << r.err;
    // A refused command must leave the file byte-identical.
    EXPECT_EQ(test::ReadFile(path), before);
}

// Builds the four options a cube needs, each flag followed by its value as a separate argument.
std::vector<std::string> Args(std::string center, std::string size, std::string name, std::string material) {
    return {"--center", center, "--size", size, "--name", name, "--material", material};
}

// In these cases, exit code 2 goes with arguments that are wrong in themselves, such as a bad
// number, an empty name, a missing flag or two flags that exclude each other. Exit code 1 goes
// with arguments refused because of the file, namely its code page or its grid. The last argument
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolAddCubeRefuses,
    testing::Values(
        Refusal{"MaterialAbove45", Args("5,1,5", "4,2,4", "ab", "46"), 2,
                "--material: \"46\" is not a whole number from 0 to 45"},
        Refusal{"NegativeMaterial", Args("5,1,5", "4,2,4", "ab", "-1"), 2, "--material: \"-1\""},
        Refusal{"MaterialWithADecimalPoint", Args("5,1,5", "4,2,4", "ab", "3.0"), 2, "--material: \"3.0\""},
        Refusal{"TwoNumbersForTheCentre", Args("5,1", "4,2,4", "ab", "3"), 2, "--center: \"5,1\" is not three numbers"},
        Refusal{"FourNumbersForTheSize", Args("5,1,5", "4,2,4,4", "ab", "3"), 2,
                "--size: \"4,2,4,4\" is not three numbers"},
        Refusal{"DecimalCommaInAValue", Args("5,1,5", "4,2 5,4", "ab", "3"), 2, "--size: \"2 5\" is not a number"},
        Refusal{"InfinityAsAValue", Args("inf,1,5", "4,2,4", "ab", "3"), 2, "--center: \"inf\" is not a number"},
        Refusal{"EmptyName", Args("5,1,5", "4,2,4", "", "3"), 2, "--name: the name is empty"},
        Refusal{"EmptyNameAfterAnEqualsSign",
                {"--center=5,1,5", "--size=4,2,4", "--name=", "--material=3"},
                2,
                "--name: the name is empty"},
        Refusal{"NameOutsideTheCodePage", Args("5,1,5", "4,2,4", "\xE6\x97\xA5", "3"), 1,
                "--name: the name \"\xE6\x97\xA5\" cannot be written: the character \"\xE6\x97\xA5\" has no place in "
                "the code "
                "page windows-1252 chosen for this file"},
        Refusal{"FootprintOverTheFarEdge", Args("19,1,5", "4,2,4", "ab", "3"), 1,
                "the cube's footprint reaches the grid's far edge or lies outside the grid, so it would be entered "
                "into no cell"},
        Refusal{"ClippedBoxOutsideTheGrid",
                {"--center", "500,1,5", "--size", "4,2,4", "--name", "ab", "--material", "3", "--clip-to-grid"},
                1,
                "the cube's box covers no cell of the grid, not even clipped to it"},
        Refusal{"BothAnswersToAFootprintOutsideTheGrid",
                {"--center", "19,1,5", "--size", "4,2,4", "--name", "ab", "--material", "3", "--no-cells",
                 "--clip-to-grid"},
                2,
                "--no-cells excludes --clip-to-grid"},
        Refusal{"MissingMaterial",
                {"--center", "5,1,5", "--size", "4,2,4", "--name", "ab"},
                2,
                "--material is required"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkar
