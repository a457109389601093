/*
 * Checks the splice helpers against worked byte strings. ApplySplices and SplicedSize must agree
 * with each expected result, and InvertSplices and InvertSplicesInPlace must undo a change and be
 * their own inverse. WriteSpliced must check every splice against the source bytes before it
 * writes anything to its sink.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "storage/ByteSplice.h"

namespace velkar {
namespace {

// Copies a string's characters into bytes so that cases can be written as text.
std::vector<std::uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// Builds a splice at an offset into the unchanged bytes, with the bytes it expects to remove there
// and the bytes it puts in their place.
ByteSplice At(std::int64_t offset, const std::string& removed, const std::string& inserted) {
    return {offset, Bytes(removed), Bytes(inserted)};
}

struct SpliceCase {
    const char* what;
    std::string before;
    SpliceList splices;
    std::string after;
};

// Each change applied gives `after`; its inverse applied to that gives `before` back.
TEST(ByteSplice, AppliesAndInvertsExactly) {
    // Offsets count in the bytes before the change. In the last case, 5 still names '5' after the
    // four-byte insertion at 1, so the result is 0, xxxx, 1234, y, 8, and SplicedSize is 10 + 4 -
    // 3 + 1 - 1 = 11. Splices may share an offset, as the insertion and the removal at 2 do.
    const SpliceCase cases[] = {
        {"nothing", "abcdef", {}, "abcdef"},
        {"an overwrite", "abcdef", {At(2, "cd", "XY")}, "abXYef"},
        {"an insertion at the front", "abcdef", {At(0, "", "12")}, "12abcdef"},
        {"an insertion at the end", "abcdef", {At(6, "", "!")}, "abcdef!"},
        {"a removal", "abcdef", {At(1, "bcd", "")}, "aef"},
        {"splices that meet", "abcdef", {At(1, "b", "BB"), At(2, "", "+"), At(2, "cd", "")}, "aBB+ef"},
        {"growth then shrinking", "0123456789", {At(1, "", "xxxx"), At(5, "567", "y"), At(9, "9", "")}, "0xxxx1234y8"},
    };
    for (const SpliceCase& c : cases) {
        const auto after = ApplySplices(Bytes(c.before), c.splices);
        EXPECT_EQ(std::string(after.begin(), after.end()), c.after) << c.what;
        EXPECT_EQ(SplicedSize(c.splices, static_cast<std::int64_t>(c.before.size())),
                  static_cast<std::int64_t>(c.after.size()))
            << c.what;
        const auto back = ApplySplices(after, InvertSplices(c.splices));
        EXPECT_EQ(std::string(back.begin(), back.end()), c.before) << c.what;
        // Inverting twice must give back equal splices, not just splices that produce equal bytes.
        EXPECT_EQ(InvertSplices(InvertSplices(c.splices)), c.splices) << c.what;
        SpliceList inPlace = c.splices;
        InvertSplicesInPlace(inPlace);
        EXPECT_EQ(inPlace, InvertSplices(c.splices)) << c.what;
        InvertSplicesInPlace(inPlace);
        EXPECT_EQ(inPlace, c.splices) << c.what;
    }
}

// A change recorded against other bytes is refused before anything is written.
TEST(ByteSplice, RefusesAChangeThatDoesNotFitItsFile) {
    // An offset equal to the size is allowed (the insertion at the end above), so 4 in a
    // three-byte file is past it. Each splice must also start at or after the end of the one
    // before: the removal of "bc" ends at 3, so a splice at 2 overlaps it.
    const SpliceCase cases[] = {
        {"removed bytes that are not there", "abcdef", {At(2, "zz", "XY")}, ""},
        {"a splice past the end", "abc", {At(4, "", "x")}, ""},
        {"a removal past the end", "abc", {At(2, "cd", "")}, ""},
        {"a negative offset", "abc", {At(-1, "", "x")}, ""},
        {"splices out of order", "abcdef", {At(3, "d", "D"), At(1, "b", "B")}, ""},
        {"overlapping splices", "abcdef", {At(1, "bc", ""), At(2, "c", "C")}, ""},
    };
    struct CountingSink : ByteSink {
        std::size_t calls = 0;
        void write(std::span<const std::uint8_t>) override { ++calls; }
    };
    for (const SpliceCase& c : cases) {
        CountingSink sink;
        // A call count of zero shows that even a bad second splice was found before the first
        // write.
        EXPECT_THROW(WriteSpliced(Bytes(c.before), c.splices, sink), std::invalid_argument) << c.what;
        EXPECT_EQ(sink.calls, 0U) << c.what;
    }
}

TEST(ByteSplice, TellsALengthKeepingChange) {
    EXPECT_TRUE(SplicesKeepLength(SpliceList{At(0, "ab", "cd"), At(5, "", "")}));
    EXPECT_FALSE(SplicesKeepLength(SpliceList{At(0, "ab", "cd"), At(5, "", "x")}));
}

} // namespace
} // namespace velkar
