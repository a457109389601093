/*
 * Drives the `set-cube` and `remove-cube` commands on the worked example after a cube has been
 * inserted as Cube record 1. Successful edits must leave the file exactly as the library calls
 * would leave it, meaning `BuildFileWithCube` for a moved cube and the `PlanCubeRemoval` splices
 * for a removal. Refused edits must give the stated exit code and message and leave every byte
 * unchanged.
 */
#include <gtest/gtest.h>

#include "insert/CubeInsertion.h"
#include "insert/CubeRemoval.h"
#include "model/CollisionFileLoader.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A 4 x 2 x 4 cube centred at (x, 1, z) named "ab", so its box spans x ± 2, 0 ... 2 and z ± 2.
CubeInput Shape(double x, double z, int material) {
    CubeInput in;
    in.x = x, in.y = 1, in.z = z, in.l = 4, in.h = 2, in.b = 4;
    in.name = "ab";
    in.material = material;
    return in;
}

// The worked example with cube "ab1" inserted as record 1 into cell 1.
struct WithCube {
    // `original` must be initialised before `bytes` and `path`, which depend on it; the
    // declaration order below guarantees that.
    WithCube()
        : original(test::BuildFile(test::WorkedExample())),
          bytes(BuildFileWithCube(ParseCollisionFile(original), original, Shape(5, 5, 3))),
          path(test::WriteTempFile(bytes)) {}
    // `original` has no added cube; `bytes` is what was written to `path` before any command runs.
    Bytes original, bytes;
    std::string path;
};

TEST(KlztoolSetCube, GivesTheBytesOfTheCubeInsertedWithTheNewBox) {
    WithCube f;
    const test::ToolResult r =
        test::RunTool({"set-cube", f.path, "1", "--center", "15,1,5", "--size", "4,2,4", "--material", "7", "--cells"});
    // Centre 15 with size 4 gives X 13 ... 17, so the cube leaves cell 1 and lies only in cell 2.
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "changed Cube record 1 (material 7): it lies in 1 cell, entered into 1 cell and taken out of "
                     "1 cell\n"
                     "box: X 13 ... 17, Y 0 ... 2, Z 3 ... 7\n"
                     "cells: 2\n");
    // Moving the cube must give the same bytes as inserting it at the new place into the untouched
    // original.
    EXPECT_EQ(test::ReadFile(f.path), BuildFileWithCube(ParseCollisionFile(f.original), f.original, Shape(15, 5, 7)));
}

TEST(KlztoolSetCube, WritesWhatItDidAsJson) {
    WithCube f;
    const test::ToolResult r =
        test::RunTool({"set-cube", f.path, "1", "--center", "10,1,5", "--size", "4,2,4", "--material", "7", "--json"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Centre x = 10 gives X 8 ... 12, which reaches into cell 2 while staying in cell 1, so
    // `entered` is [2] and `left` is empty.
    EXPECT_EQ(test::JsonBody(r).dump(), R"({"cube_record":1,"material":7,"box":{"min_x":8.0,"min_y":0.0,"min_z":3.0,)"
                                        R"("max_x":12.0,"max_y":2.0,"max_z":7.0},"cell_count":2,"cells":[1,2],)"
                                        R"("entered":[2],"left":[]})");
}

TEST(KlztoolRemoveCube, TakesTheCubeOutOfItsCellsAndBlanksIt) {
    WithCube f;
    const test::ToolResult r = test::RunTool({"remove-cube", f.path, "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "removed Cube record 1 from 1 cell and blanked it; its name stays\n");
    // The written file must equal the library's own removal splices applied to the file as it was.
    EXPECT_EQ(test::ReadFile(f.path),
              ApplySplices(f.bytes, PlanCubeRemoval(ParseCollisionFile(f.bytes), f.bytes, 1).splices));
    // Record 0 of the worked example is listed in no cell, so its removal reports empty cell
    // lists.
    const test::ToolResult json = test::RunTool({"remove-cube", "--json", f.path, "0"});
    ASSERT_EQ(json.exitCode, 0) << json.err;
    EXPECT_EQ(test::JsonBody(json).dump(), R"({"cube_record":0,"cell_count":0,"cells":[]})");
}

// One refused command, with the exit code and the start of the message expected on standard error.
struct Refusal {
    const char* name;
    std::vector<std::string> args; // the command, then what follows the file
    int exitCode;
    std::string message;
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class KlztoolCubeEditRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(KlztoolCubeEditRefuses, AndTheFileStaysByteIdentical) {
    WithCube f;
    // The file path goes right after the command name, ahead of the case's other arguments.
    std::vector<std::string> args{GetParam().args[0], f.path};
    args.insert(args.end(), GetParam().args.begin() + 1, GetParam().args.end());
    const test::ToolResult r = test::RunTool(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_EQ(r.err.rfind("klztool: " + GetParam().message, 0), 0u) << r.err;
    // A refusal must leave the file byte-identical.
    EXPECT_EQ(test::ReadFile(f.path), f.bytes);
}

// `set-cube` arguments for a 4 x 2 x 4 box; the caller inserts the file path after the command.
std::vector<std::string> Set(std::string record, std::string center, std::string material) {
    return {"set-cube", record, "--center", center, "--size", "4,2,4", "--material", material};
}

// Exit 2 is for values the command line cannot take, such as "-1" or material 46, or a missing
// `--center`. Exit 1 is for what the file or the geometry refuses: record 2 when only 0 and 1
// exist, or 3.5e38 − 2, which is still above the largest 32-bit float.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolCubeEditRefuses,
    testing::Values(
        Refusal{"SetPastTheLastRecord", Set("2", "5,1,5", "3"), 1,
                "cannot change Cube record 2: the file's Cube records are numbered 0 ... 1"},
        Refusal{"RemovePastTheLastRecord",
                {"remove-cube", "2"},
                1,
                "cannot remove Cube record 2: the file's Cube records are numbered 0 ... 1"},
        Refusal{"NegativeRecord", {"remove-cube", "-1"}, 2, "RECORD: \"-1\" is not a whole number"},
        Refusal{"MaterialAbove45", Set("1", "5,1,5", "46"), 2, "--material: \"46\" is not a whole number from 0 to 45"},
        Refusal{"BoxBeyondAFloat", Set("1", "5,1,3.5e38", "3"), 1, "CubeMinZ lies beyond the range of a 32-bit float"},
        Refusal{"MissingCentre", {"set-cube", "1", "--size", "4,2,4", "--material", "3"}, 2, "--center is required"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KlztoolRemoveCube, RefusesABlankRecordAndStandardInput) {
    WithCube f;
    // After one removal record 1 is blank, and both commands must now refuse it without writing.
    ASSERT_EQ(test::RunTool({"remove-cube", f.path, "1"}).exitCode, 0);
    const Bytes removed = test::ReadFile(f.path);
    for (const auto& args : {std::vector<std::string>{"remove-cube", f.path, "1"}, Set("1", "5,1,5", "3")}) {
        std::vector<std::string> withFile = args;
        // `Set` leaves out the file, so it is inserted after the command name here.
        if (args[0] == "set-cube") withFile.insert(withFile.begin() + 1, f.path);
        const test::ToolResult r = test::RunTool(withFile);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("it is blank, as delete leaves a record"), std::string::npos) << r.err;
        EXPECT_EQ(test::ReadFile(f.path), removed);
    }
    // "-" as the file is a usage error (exit 2) for `remove-cube`.
    EXPECT_EQ(test::RunTool({"remove-cube", "-", "1"}).exitCode, 2);
}

} // namespace
} // namespace velkar
