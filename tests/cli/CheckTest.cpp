/*
 * Runs the `check` command, and the `CheckCollisionFile` function behind it, on files built from
 * the worked example and then spoiled in known ways. Each test builds bytes with the `FileBuilder`
 * helpers, mutates them in place, writes them to a temporary file and reads the result as plain
 * text or as JSON. The tests pin the offset and wording of each problem, the exit codes (0 clean,
 * 3 problems found, 1 unreadable), the cap of 1000 listed problems, and the per-file prefixes used
 * when several files are checked. They also check that the threaded walk over a mapped file
 * reports exactly what the in-order walk over a byte vector reports.
 */
#include <gtest/gtest.h>

#include <functional>

#include "model/ByteReader.h"
#include "model/CollisionFileLoader.h"
#include "model/FileCheck.h"
#include "model/Layout.h"
#include "sample/SampleFile.h"
#include "storage/MappedFile.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/CellPlaces.h"
#include "tests/support/FileBuilder.h"
#include "tests/support/ThreadedGridWalks.h"

namespace velkar {
namespace {

// The worked example with one reference in cell 1 to its one cube.
test::FileSpec OneReferencedCube() {
    test::FileSpec fixture = test::WorkedExample();
    // Cell 1's only reference points at offset 0 with code 0x81, the Cube code named in the
    // messages below, so it names the one Cube record.
    fixture.cells = {{layout::EncodeReference(0, 0x81)}};
    return fixture;
}
// File offset of the first reference in cell 1's list. The faults below show its first byte is the
// low byte of the record offset and its byte 3 is the kind code.
constexpr std::size_t kCell1Reference = 204 + 16;
// File offset where Cube record 0 begins; the faults below place its ObjectIndex 4 bytes in.
constexpr std::size_t kCubeRecord = 168;

TEST(KlztoolCheck, AGoodFilePassesWithExit0) {
    const std::string path = test::WriteTempFile(test::BuildFile(OneReferencedCube()));
    test::ToolResult r = test::RunTool({"check", path});
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out, path + ": no problems found\n");
    // The same file again with `--json`: a clean file gives an empty problem list and a count of
    // 0.
    r = test::RunTool({"check", path, "--json"});
    EXPECT_EQ(test::JsonBody(r), nlohmann::ordered_json::parse(R"({"ok": true, "problems": [], "problem_count": 0})"));
}

// One way to spoil the good file, with the first problem that `check` must then report.
struct Fault {
    const char* name;
    std::function<void(std::vector<std::uint8_t>&)> apply;
    // Expected file offset of the first listed problem, in both the JSON and the text output.
    std::int64_t offset;
    // A substring that the first problem's message must contain, so messages may carry more detail
    // after it.
    std::string message;
    int count = 1; // problems the fault makes
    friend void PrintTo(const Fault& c, std::ostream* os) { *os << c.name; }
};

// Writes a 32-bit value at byte offset `at` through `PutI32`; the caller keeps `at + 4` within the
// vector.
void SetI32(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t v) { PutI32(bytes.data() + at, v); }

class KlztoolCheckFinds : public testing::TestWithParam<Fault> {};

TEST_P(KlztoolCheckFinds, TheProblemAtItsOffset) {
    auto bytes = test::BuildFile(OneReferencedCube());
    // The fault is applied to the bytes before they are written, so each case starts from the same
    // good file.
    GetParam().apply(bytes);
    const std::string path = test::WriteTempFile(bytes);

    const auto json = nlohmann::ordered_json::parse(test::RunTool({"check", path, "--json"}).out);
    EXPECT_EQ(json["ok"], false);
    // `ASSERT`, so `problems[0]` is never read when the count is already wrong.
    ASSERT_EQ(json["problem_count"], GetParam().count) << json.dump(2);
    EXPECT_EQ(json["problems"][0]["offset"], GetParam().offset);
    EXPECT_NE(json["problems"][0]["message"].get<std::string>().find(GetParam().message), std::string::npos)
        << json.dump(2);

    const test::ToolResult r = test::RunTool({"check", path});
    EXPECT_EQ(r.exitCode, 3);
    // In text form the first line must start with "offset N: ", where N is the first problem's
    // offset.
    EXPECT_EQ(r.out.rfind("offset " + std::to_string(GetParam().offset) + ": ", 0), 0u) << r.out;
    const int count = GetParam().count;
    // The summary uses the singular "problem" only for a count of 1.
    EXPECT_NE(r.out.find("\n" + path + ": " + std::to_string(count) + (count == 1 ? " problem" : " problems") +
                         " found\n"),
              std::string::npos)
        << r.out;
}

// Worked cases: setting the reference's low byte to 4 breaks the 32-byte boundary, and 4 + 32 > 32
// also leaves the one-record section, hence count 2. Setting it to 32 is on a boundary but 32 + 32
// > 32, so that case gives one problem. Byte 3 set to 0x84 points at the empty Cylinder section,
// and 0x85 is no kind at all. Truncation by one byte gives only the loader's refusal, at offset
// 260.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolCheckFinds,
    testing::Values(Fault{"LoaderRefusal", [](auto& b) { b.resize(b.size() - 1); }, 260,
                          "cell 4's record at offset 260 runs past the end"},
                    Fault{"BytesAfterTheGrid", [](auto& b) { b.push_back(0); }, 276,
                          "the cell grid ends at offset 276, but the file has 277 bytes"},
                    Fault{"ReferenceOffTheRecordBoundary", [](auto& b) { b[kCell1Reference] = 4; }, kCell1Reference,
                          "Cube record offset 4 is not on a record boundary", 2},
                    Fault{"ReferencePastItsSection", [](auto& b) { b[kCell1Reference] = 32; }, kCell1Reference,
                          "Cube record offset 32 lies outside the section of 1 records"},
                    Fault{"ReferenceIntoAnEmptySection", [](auto& b) { b[kCell1Reference + 3] = 0x84; },
                          kCell1Reference, "Cylinder record offset 0 lies outside the section of 0 records"},
                    Fault{"UnknownKindCode", [](auto& b) { b[kCell1Reference + 3] = 0x85; }, kCell1Reference,
                          "unknown kind code 0x85"},
                    Fault{"NameOffsetInTheNameTable", [](auto& b) { SetI32(b, 24, 27); }, 24,
                          "object 0's name offset 27 lies outside the name records (28 ... 35)"},
                    Fault{"NameOffsetRunningIntoTheDescriptor", [](auto& b) { SetI32(b, 24, 32); }, 24,
                          "object 0's name offset 32 lies outside"},
                    Fault{"CubeRecordWithoutItsCode", [](auto& b) { b[kCubeRecord] = 0x80; }, kCubeRecord,
                          "Cube record 0 begins with 0x80 instead of 0x81"},
                    Fault{"CubeNamingNoObject", [](auto& b) { SetI32(b, kCubeRecord + 4, 1); }, kCubeRecord + 4,
                          "Cube record 0's ObjectIndex 1 names no object"},
                    Fault{"NegativeObjectIndex", [](auto& b) { SetI32(b, kCubeRecord + 4, -1); }, kCubeRecord + 4,
                          "ObjectIndex -1 names no object"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every problem is counted, but only the first 1000 are listed; the text output names the rest as
// one "more" line.
TEST(KlztoolCheck, ListsAtMostAThousandProblemsAndSaysHowManyMore) {
    test::FileSpec fixture = OneReferencedCube();
    // Each of the 1500 references carries code 0x90, and each counts as one problem, so 1500 are
    // found and 500 go unlisted.
    fixture.cells = {std::vector<std::uint32_t>(1500, layout::EncodeReference(0, 0x90))};
    const std::string path = test::WriteTempFile(test::BuildFile(fixture));
    const test::ToolResult r = test::RunTool({"check", path, "--json"});
    EXPECT_EQ(r.exitCode, 3);
    const auto json = nlohmann::ordered_json::parse(r.out);
    EXPECT_EQ(json["problem_count"], 1500);
    EXPECT_EQ(json["problems"].size(), 1000u);
    EXPECT_NE(test::RunTool({"check", path}).out.find("\n... and 500 more problems not listed\n"), std::string::npos);
    // One more than can be listed is one problem, and said so.
    fixture.cells = {std::vector<std::uint32_t>(1001, layout::EncodeReference(0, 0x90))};
    // 1001 problems leave exactly one unlisted, which must use the singular and come just before
    // the summary line.
    const std::string one = test::WriteTempFile(test::BuildFile(fixture));
    const std::string out = test::RunTool({"check", one}).out;
    EXPECT_NE(out.find("\n... and 1 more problem not listed\n" + one + ": 1001 problems found\n"), std::string::npos)
        << out.substr(out.size() - 200);
}

// With several files, each problem line begins with its file's name, so that
// a line read on its own (grep, sort) still says where it was found; with one
// file the lines stay as they were.
TEST(KlztoolCheck, ProblemLinesNameTheirFileWhenSeveralAreChecked) {
    auto bytes = test::BuildFile(OneReferencedCube());
    // Offset 4 is off the boundary, and 4 + 32 exceeds the section's 32 bytes, so the one fault
    // gives two lines.
    bytes[kCell1Reference] = 4; // two problems: off the record boundary, and so past the section
    const std::string two = test::WriteTempFile(bytes);
    bytes = test::BuildFile(OneReferencedCube());
    bytes.push_back(0);
    // One extra byte after the grid gives a single problem at offset 276.
    const std::string one = test::WriteTempFile(bytes);
    const std::string good = test::WriteTempFile(test::BuildFile(OneReferencedCube()));
    // Shared prefix of both problem lines for `two`; the lines differ only after it.
    const std::string cell = "offset " + std::to_string(kCell1Reference) +
                             ": cell 1, reference 1: Cube record offset 4 ";
    const std::string grid = "offset 276: the cell grid ends at offset 276, but the file has 277 bytes (1 bytes after "
                             "the last cell record)\n";

    // With several files, each file gets a "==> path <==" header and each line is prefixed with
    // the path. A blank line separates one file's summary from the next header, and a clean file
    // still gets its header and its "no problems found" line.
    test::ToolResult r = test::RunTool({"check", two, one, good});
    EXPECT_EQ(r.exitCode, 3);
    EXPECT_EQ(r.out, "==> " + two + " <==\n" +                                                         //
                         two + ": " + cell + "is not on a record boundary (records of 32 bytes)\n" +   //
                         two + ": " + cell + "lies outside the section of 1 records (32 bytes)\n" +    //
                         two + ": 2 problems found\n\n" +                                              //
                         "==> " + one + " <==\n" + one + ": " + grid + one + ": 1 problem found\n\n" + //
                         "==> " + good + " <==\n" + good + ": no problems found\n");

    // With one file there is no header and no path prefix on problem lines; only the summary names
    // the file.
    r = test::RunTool({"check", one});
    EXPECT_EQ(r.out, grid + one + ": 1 problem found\n");
}

TEST(FileCheck, AFileTheLoaderRefusesGivesThatOneProblemAndNothingMore) {
    auto bytes = test::BuildFile(OneReferencedCube());
    // Offset 24 holds object 0's name offset (see `NameOffsetInTheNameTable`); setting it to 0
    // would be a problem of its own.
    SetI32(bytes, 24, 0); // a name problem that must not be reported beside the refusal
    // Cutting the file to 100 bytes makes the loader refuse it, and the refusal must hide every
    // other problem.
    bytes.resize(100);
    const FileCheckReport report = CheckCollisionFile(bytes);
    EXPECT_EQ(report.problemCount, 1);
    ASSERT_EQ(report.problems.size(), 1u);
}

// References of every kind code at every offset up to past the section's end:
// each one off a record boundary or outside its section, or of an unknown
// code, must be counted, as plain division and comparison count them.
TEST(FileCheck, EveryReferenceOffsetIsJudgedAsDivisionJudgesIt) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.counts = {3, 2, 3, 1, 2, 0}; // by CollisionKind
    fixture.names = {"abc", "def", "ghi"};
    std::int64_t expected = 0;
    std::vector<std::uint32_t> references;
    // 0x7F and 0x85 are no kind; 0x00, 0x80 and 0x83 are dereferenced below, so `KindFromCode`
    // must know them.
    for (unsigned code : {0x00u, 0x80u, 0x81u, 0x82u, 0x83u, 0x84u, 0x85u, 0x7Fu}) {
        const auto kind = layout::KindFromCode(static_cast<std::uint8_t>(code));
        // For a code of no kind, the size 24 only sets how far the offset loop runs.
        const std::uint32_t size = kind ? static_cast<std::uint32_t>(layout::Info(*kind).recordSize) : 24;
        // Section length in bytes: this kind's record count times its record size, and 0 for an
        // unknown code.
        const std::int64_t section = kind ? std::int64_t{fixture.counts[layout::Index(*kind)]} * size : 0;
        // Offsets run to four records and three bytes past 0, which is past the end of any section
        // here, since no count exceeds 3.
        for (std::uint32_t offset = 0; offset <= 4 * size + 3; ++offset) {
            references.push_back(layout::EncodeReference(offset, static_cast<std::uint8_t>(code)));
            // Example for a 32-byte kind with 2 records (a 64-byte section): offset 40 gives 1 + 1
            // = 2 problems, offset 64 gives 0 + 1 = 1, and offset 32 gives none.
            if (!kind) ++expected;
            else expected += (offset % size != 0) + (offset + size > section);
        }
    }
    // Offsets near the 24-bit limit, for the multiply that replaces the division.
    for (std::uint32_t offset : {0xFFFFFFu, 0xFFFFF8u, 0xFFFFE0u, 0x800000u})
        for (unsigned code : {0x00u, 0x80u, 0x83u}) {
            // Each of these offsets lies far past every small section, so it always counts as
            // outside.
            references.push_back(layout::EncodeReference(offset, static_cast<std::uint8_t>(code)));
            const auto size = static_cast<std::uint32_t>(
                layout::Info(*layout::KindFromCode(static_cast<std::uint8_t>(code))).recordSize);
            // That always-outside case is the +1; the remainder test adds one more when the offset
            // is not a multiple of the record size.
            expected += (offset % size != 0) + 1;
        }
    fixture.cells = {references, {}, {}, {}};
    // A listing limit of 0, since only the count is compared here.
    const FileCheckReport report = CheckCollisionFile(test::BuildFile(fixture), 0);
    EXPECT_EQ(report.problemCount, expected);
}

// A grid checked by two threads, in stretches, is judged as one walk in file
// order judges it: the same problems in the same order, the same count, the
// same refusal, at every limit.
TEST(FileCheck, AGridCheckedByTwoThreadsIsJudgedAsInOrder) {
    // Kept alive for the whole test.
    const test::ThreadedGridWalks threaded;
    // A sample file large enough that the mapped-file check splits its grid into several
    // stretches.
    const auto good = sample::MakeSampleFile({260, 260, 400, 7});
    const CollisionFile f = ParseCollisionFile(good);
    // File offsets of each cell's record in the good file; index 0 is skipped by the spoilers.
    const std::vector<std::int32_t> cells = test::CellOffsets(f, good);
    // Every seventh cell that holds references gets a first one of no kind.
    const auto spoilReferences = [&](std::vector<std::uint8_t>& b) {
        // Counts cells whose first 32-bit word is nonzero. In each seventh such cell, byte 3 of
        // the first reference after the header becomes 0x85, an unknown kind code.
        int filled = 0;
        for (std::size_t k = 1; k < cells.size(); ++k)
            if (LoadU32(&b[cells[k]]) > 0 && ++filled % 7 == 0) b[cells[k] + layout::kCellHeaderSize + 3] = 0x85;
    };
    const auto spoilNamesAndCubes = [&](std::vector<std::uint8_t>& b) {
        // Sets object 0's name offset to 0 and replaces the code byte of the first Cube record
        // with 0x80.
        SetI32(b, 24, 0);
        b[static_cast<std::size_t>(f.SectionStart(layout::CollisionKind::Cube))] = 0x80;
    };
    // Dropping 1000 bytes from the end makes the grid walk run past the end of the file.
    const auto cutTheGrid = [&](std::vector<std::uint8_t>& b) { b.resize(b.size() - 1000); };
    const struct {
        const char* name;
        std::function<void(std::vector<std::uint8_t>&)> spoil;
    } cases[] = {
        {"intact", [](auto&) {}},
        {"problems everywhere",
         [&](auto& b) {
             spoilNamesAndCubes(b);
             spoilReferences(b);
             b.push_back(0);
         }},
        {"a grid the walk refuses",
         [&](auto& b) {
             spoilNamesAndCubes(b);
             spoilReferences(b);
             cutTheGrid(b);
         }},
        {"names the parse refuses, and a grid it would",
         [&](auto& b) {
             // Offset 28 is given the file's size, which the parse refuses before the cut grid is
             // ever walked.
             SetI32(b, 28, static_cast<std::int32_t>(b.size()));
             cutTheGrid(b);
         }},
    };
    // Stretches of 64 blocks of 256 cells: this grid has five.
    ASSERT_GE(std::int64_t{f.CellCountX} * f.CellCountZ, 4 * 64 * 256);
    // With a 260 x 260 grid, 67600 cells make up 67600 / 16384 ≈ 4.1, so five stretches of 64 x
    // 256 cells.
    for (const auto& c : cases) {
        auto bytes = good;
        c.spoil(bytes);
        const std::string path = test::WriteTempFile(bytes);
        const MappedFile mapped(path);
        // Limits 0, 1 and 2 cut the list in the middle of a stretch; 1000 lets every problem be
        // listed.
        for (const std::size_t limit : {0, 1, 2, 1000}) {
            const FileCheckReport inOrder = CheckCollisionFile(bytes, limit);
            // The `MappedFile` overload is the threaded walk; the byte-vector overload walks in
            // file order.
            const FileCheckReport beside = CheckCollisionFile(mapped, limit);
            EXPECT_EQ(beside.problemCount, inOrder.problemCount) << c.name << ", limit " << limit;
            ASSERT_EQ(beside.problems.size(), inOrder.problems.size()) << c.name << ", limit " << limit;
            for (std::size_t i = 0; i < inOrder.problems.size(); ++i) {
                EXPECT_EQ(beside.problems[i].offset, inOrder.problems[i].offset) << c.name << ", problem " << i;
                EXPECT_EQ(beside.problems[i].message, inOrder.problems[i].message) << c.name << ", problem " << i;
            }
        }
        // Guards against the spoilers silently doing nothing, which would make the comparison
        // trivial.
        if (std::string(c.name) == "problems everywhere") {
            EXPECT_GT(CheckCollisionFile(bytes, 0).problemCount, 10);
        }
    }
}

// CellCountX x CellCountZ beyond 32 bits is refused, as the loader refuses
// it, however the file is checked.
TEST(FileCheck, ACellCountThatOverflowsIsRefusedAsTheLoaderRefusesIt) {
    test::FileSpec fixture = test::WorkedExample();
    fixture.cellsX = 65536;
    fixture.cellsZ = 1;
    // The built grid is 65536 x 1; CellCountZ is then raised in place so the product reaches 2^31,
    // one past the largest 32-bit signed value.
    auto bytes = test::BuildFile(fixture);
    // 65536 x 32768 = 2^31; the boundary values and sections still lie inside the file.
    SetI32(bytes, static_cast<std::size_t>(test::I32At(bytes, 8)) + layout::kCellCountZ, 32768);
    const std::string overflow = "the number of cells (CellCountX x CellCountZ) overflows";
    const MappedFile mapped(test::WriteTempFile(bytes));
    // Both the in-order and the mapped check must give exactly this one refusal.
    for (const FileCheckReport& report : {CheckCollisionFile(bytes), CheckCollisionFile(mapped)}) {
        EXPECT_EQ(report.problemCount, 1);
        ASSERT_EQ(report.problems.size(), 1u);
        EXPECT_NE(report.problems[0].message.find(overflow), std::string::npos) << report.problems[0].message;
    }
}

// A file that cannot be opened is exit 1, with a message on standard error that starts with the
// tool's name.
TEST(KlztoolCheck, AFileThatCannotBeReadIsExit1WithAMessage) {
    const test::ToolResult r = test::RunTool({"check", "/nonexistent/tree.klz"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("klztool: cannot open /nonexistent/tree.klz", 0), 0u) << r.err;
}

} // namespace
} // namespace velkar
