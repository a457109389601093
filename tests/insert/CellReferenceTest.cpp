/*
 * Tests the table of cell record sizes and AddCellReference, which inserts one reference into a
 * cell record inside a file's bytes. Each region of the test records gets its own byte values,
 * between a fixed lead-in and trailer, so the expected result can be assembled from slices of the
 * original.
 */
#include <gtest/gtest.h>

#include "insert/CellRecordSizeTable.h"
#include "model/ByteReader.h"
#include "model/FormatError.h"
#include "tests/support/CellReferenceInsertion.h"

namespace velkar {
namespace {

TEST(CellRecordSizeTable, GrowsByFiveBytesPerReferenceRoundedUpToWords) {
    const auto& t = BuildCellRecordSizeTable();
    EXPECT_EQ((std::vector<std::int32_t>(t.begin(), t.begin() + 7)),
              (std::vector<std::int32_t>{16, 24, 28, 32, 36, 44, 48}));
    // Size is 16 plus 5 bytes per reference, rounded up to a multiple of 4: one reference gives
    // 21, rounded to 24; 5000 give 25016 exactly.
    EXPECT_EQ(t[5000], 25016);
    for (std::size_t n = 0; n < t.size(); ++n)
        ASSERT_EQ(t[n], layout::CellRecordSize(static_cast<std::int32_t>(n))) << n;
}

// A record of `n` references between a 4-byte lead-in and a 4-byte trailer:
// the header bytes are 0xD0..., the references 0x10 + a, the per-reference
// bytes 0xE0 + a, the filler 0xF0.
std::vector<std::uint8_t> RecordBetween(std::int32_t n) {
    // The 4-byte lead-in puts the record at offset 4, the offset the tests pass to
    // AddCellReference.
    std::vector<std::uint8_t> file = {1, 2, 3, 4};
    std::uint8_t b[4];
    PutI32(b, n);
    file.insert(file.end(), b, b + 4);
    for (int i = 0; i < 12; ++i) file.push_back(static_cast<std::uint8_t>(0xD0 + i));
    for (std::int32_t a = 0; a < n; ++a) file.insert(file.end(), 4, static_cast<std::uint8_t>(0x10 + a));
    for (std::int32_t a = 0; a < n; ++a) file.push_back(static_cast<std::uint8_t>(0xE0 + a));
    while (file.size() % 4 != 0) file.push_back(0xF0);
    file.insert(file.end(), {9, 8, 7, 6});
    return file;
}

struct Growth {
    std::int32_t count, oldSize, newSize;
};
class CellGrowth : public ::testing::TestWithParam<Growth> {};

TEST_P(CellGrowth, NewReferenceGoesFirstAndFillerOnlyWhenTheRecordGrowsByEight) {
    const Growth g = GetParam();
    const auto before = RecordBetween(g.count);
    // Lead-in and trailer add 8 bytes around the record.
    ASSERT_EQ(before.size(), 8u + static_cast<std::size_t>(g.oldSize));
    auto after = before;
    AddCellReference(after, 4, 0x81000020u);

    std::vector<std::uint8_t> expected(before.begin(), before.begin() + 4);
    std::uint8_t b[4];
    PutI32(b, g.count + 1);
    expected.insert(expected.end(), b, b + 4);
    expected.insert(expected.end(), before.begin() + 8, before.begin() + 20); // the 12 bytes
    // The new reference goes first, its bytes in little-endian order.
    expected.insert(expected.end(), {0x20, 0x00, 0x00, 0x81});                // the new reference
    expected.insert(expected.end(), before.begin() + 20, before.end() - 4);   // old refs, bytes, filler
    // Count 0 grows from 16 to 24 bytes: four for the reference and four 0x6C bytes; count 1 grows
    // from 24 to 28, only by the reference.
    if (g.newSize - g.oldSize == 8) expected.insert(expected.end(), 4, 0x6C);
    expected.insert(expected.end(), {9, 8, 7, 6});
    EXPECT_EQ(after, expected);
    EXPECT_EQ(after.size(), 8u + static_cast<std::size_t>(g.newSize));
}

INSTANTIATE_TEST_SUITE_P(Counts, CellGrowth,
                         ::testing::Values(Growth{0, 16, 24}, Growth{1, 24, 28}, Growth{3, 32, 36}, Growth{4, 36, 44},
                                           Growth{8, 56, 64}));

TEST(AddCellReference, RefusesARecordItCannotGrowWithoutTouchingTheBytes) {
    struct Case {
        const char* why;
        std::vector<std::uint8_t> file;
        std::int32_t offset;
    };
    auto full = RecordBetween(0);
    PutI32(full.data() + 4, 5000); // the size table ends at 5000 references
    auto cutShort = RecordBetween(2);
    // Two references make a 28-byte record at offset 4 that needs 32 bytes of file; cutting 8
    // leaves 28.
    cutShort.resize(cutShort.size() - 8);
    auto negative = RecordBetween(0);
    PutI32(negative.data() + 4, -1);
    // At offset 22 of the 24-byte empty-record file, the 4-byte count would run past the end.
    const Case cases[] = {{"5000 references already", full, 4},
                          {"record past the end", cutShort, 4},
                          {"negative count", negative, 4},
                          {"offset before the start", RecordBetween(0), -4},
                          {"count past the end", RecordBetween(0), 22}};
    for (const Case& c : cases) {
        auto file = c.file;
        EXPECT_THROW(AddCellReference(file, c.offset, 0x81000000u), FormatError) << c.why;
        // A refused insert must leave every byte as it was, with no half-made record.
        EXPECT_EQ(file, c.file) << c.why;
    }
}

} // namespace
} // namespace velkar
