/*
 * Drives the `delete` command, which blanks one record named by a point, a kind and an entry
 * number within the cell at that point. A fixture gives cell 1 one reference to the second record
 * of every kind, and gives cell 2 two references to Cube record 0. Each test compares the file
 * written by the command against a byte-by-byte expectation built from the kind's cleared byte
 * ranges. Refusals must leave the file unchanged and use exit 1 or 2 as the comment on `Refusal`
 * sets out.
 */
#include <gtest/gtest.h>

#include "model/CollisionFileLoader.h"
#include "tests/cli/ToolRunner.h"
#include "tests/support/FileBuilder.h"

namespace velkar {
namespace {

using layout::CollisionKind;

// Cell 1 of a 2 x 2 grid lists the second record of every kind, once;
// cell 2 lists the first Cube record twice.
test::FileSpec SecondRecordOfEveryKind() {
    test::FileSpec fixture = test::WorkedExample();
    // Two records of each kind, so a reference at offset `recordSize` names each kind's second
    // record.
    fixture.counts = {2, 2, 2, 2, 2, 2};
    std::vector<std::uint32_t> refs;
    for (const auto& k : layout::kKinds)
        refs.push_back(layout::EncodeReference(static_cast<std::uint32_t>(k.recordSize), k.code));
    // Cell 1 gets one reference per kind; cell 2 lists Cube record 0 twice.
    fixture.cells = {refs, {layout::EncodeReference(0, 0x81), layout::EncodeReference(0, 0x81)}};
    return fixture;
}

} // namespace
} // namespace velkar

namespace velkar::layout {
// Lets googletest print a `KindInfo` parameter by its name; it lives in `layout` so that lookup by
// argument type finds it.
void PrintTo(const KindInfo& k, std::ostream* os) { *os << k.name; }
} // namespace velkar::layout

namespace velkar {
namespace {

class KlztoolDelete : public testing::TestWithParam<layout::KindInfo> {};

TEST_P(KlztoolDelete, BlanksExactlyTheKindsClearedRangeOfTheRecord) {
    const layout::KindInfo& kind = GetParam();
    const auto before = test::BuildFile(SecondRecordOfEveryKind());
    const CollisionFile f = ParseCollisionFile(before);
    const std::string path = test::WriteTempFile(before);
    // The point (5, 5) lies in cell 1, and entry 1 is the only reference of this kind there.
    const test::ToolResult r = test::RunTool({"delete", path, "5", "5", std::string(kind.name), "1"});
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // File offset of this kind's second record: its section start plus one record size.
    const std::int64_t R = f.SectionStart(kind.kind) + kind.recordSize;
    auto expected = before;
    // Only the bytes in each cleared range, taken inclusive of `last` and relative to the record
    // start, become zero; every other byte of the file stays as it was.
    for (int s = 0; s < kind.clearedCount; ++s)
        for (std::int64_t b = kind.cleared[s].first; b <= kind.cleared[s].last; ++b)
            expected[static_cast<std::size_t>(R + b)] = 0;
    EXPECT_EQ(test::ReadFile(path), expected);
    // The output must name the record's file offset and start its byte span at the first cleared
    // byte.
    EXPECT_EQ(r.out.rfind("blanked " + std::string(kind.name) + " entry 1 of cell 1: the record at file offset " +
                              std::to_string(R) + " (bytes " + std::to_string(R + kind.cleared[0].first) + " ... ",
                          0),
              0u)
        << r.out;
}

INSTANTIATE_TEST_SUITE_P(EveryKind, KlztoolDelete, testing::ValuesIn(layout::kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KlztoolDelete, TheSecondEntryOfAListNamesItsOwnReference) {
    const auto before = test::BuildFile(SecondRecordOfEveryKind());
    const CollisionFile f = ParseCollisionFile(before);
    const std::string path = test::WriteTempFile(before);
    // The point (15, 5) lies in cell 2, whose second entry is the second reference to Cube record
    // 0.
    ASSERT_EQ(test::RunTool({"delete", path, "15", "5", "Cube", "2"}).exitCode, 0);
    const auto after = test::ReadFile(path);
    const auto R = static_cast<std::size_t>(f.SectionStart(CollisionKind::Cube));
    // Only bytes 8 ... 31 of Cube record 0 become zero; all other bytes must match the file
    // before.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i], i >= R + 8 && i < R + 32 ? 0 : before[i]) << "byte " << i;
}

struct Refusal {
    const char* name;
    std::vector<std::string> args; // after the file
    int exitCode;                  // 1 for what the file refuses, 2 for a value the command line cannot carry
    std::string message;
    friend void PrintTo(const Refusal& c, std::ostream* os) { *os << c.name; }
};

class KlztoolDeleteRefuses : public testing::TestWithParam<Refusal> {};

TEST_P(KlztoolDeleteRefuses, WithItsExitCodeAndTheFileByteIdentical) {
    const auto before = test::BuildFile(SecondRecordOfEveryKind());
    const std::string path = test::WriteTempFile(before);
    std::vector<std::string> args{"delete", path};
    // The case's arguments follow the file path.
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const test::ToolResult r = test::RunTool(args);
    EXPECT_EQ(r.exitCode, GetParam().exitCode);
    EXPECT_EQ(r.err.rfind("klztool: " + GetParam().message, 0), 0u) << r.err;
    EXPECT_EQ(test::ReadFile(path), before);
}

// Entries are counted from 1, so "0" is a usage error. Kind names are case-sensitive, so "cube" is
// not a kind. A point outside the grid, or an entry past the cell's count, is a refusal by the
// file.
INSTANTIATE_TEST_SUITE_P(
    Cases, KlztoolDeleteRefuses,
    testing::Values(
        Refusal{"NoSuchEntry", {"5", "5", "Cube", "2"}, 1, "no such entry: cell 1 lists 1 Cube entries, not 2"},
        Refusal{"EntryZero", {"5", "5", "Cube", "0"}, 2, "ENTRY: \"0\" is not a whole number"},
        Refusal{"EntryNotANumber", {"5", "5", "Cube", "first"}, 2, "ENTRY: \"first\" is not a whole number"},
        Refusal{"UnknownKind", {"5", "5", "cube", "1"}, 2, "KIND: \"cube\" is not a kind"},
        Refusal{"PointInNoCell", {"25", "5", "Cube", "1"}, 1, "the point (25, 5) lies in no cell"},
        Refusal{"CoordinateNotANumber", {"5", "5,5", "Cube", "1"}, 2, "Z: \"5,5\" is not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace velkar
