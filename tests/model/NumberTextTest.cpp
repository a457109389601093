/*
 * Pins the number readers. ReadBasicNumber reads leniently: spaces, tabs and newlines are dropped,
 * reading stops at the first character it cannot use, empty or unreadable text is 0, &H and &O
 * read hex and octal, and only a value beyond a double is nullopt. RoundToFloat saturates to an
 * infinity of the value's sign. ParseDecimal and ParseDecimalFloat accept only a whole number with
 * the given separator and refuse anything else.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/NumberText.h"

namespace velkar {
namespace {

struct BasicCase {
    const char* text;
    std::optional<double> value;
};

TEST(ReadBasicNumber, ReadsLikeTheSizeLimitBox) {
    const BasicCase cases[] = {
        {"1.5", 1.5},          {"1 000", 1000},      {"12,5", 12},        {"abc", 0},
        {"", 0},               {"  -2.5  ", -2.5},   {"1E39", 1e39},      {"1E400", std::nullopt},
        {"-1e400", std::nullopt}, {"1e-400", 0},     {"2D3", 2000},       {"1e", 1},
        {"1e+", 1},            {"3.5x7", 3.5},       {"&H1F", 31},        {"&hff", 255},
        {"&O17", 15},          {"&H", 0},            {"&O78", 7},         {"+4", 4},
        {".25", 0.25},         {"-", 0},             {"1\t2\n3", 123},    {"1 E 2", 100},
        {"7.", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadBasicNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(RoundToFloat, BeyondTheFloatRangeIsAnInfinityOfItsSign) {
    EXPECT_EQ(RoundToFloat(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToFloat(-1e39), -std::numeric_limits<float>::infinity());
    // 0x1.fffffep127 is the largest float; the value just below the halfway point to 2^128 still
    // rounds down to it, while the exact halfway 0x1.ffffffp127 ties to even, which is 2^128, and
    // so becomes infinity.
    EXPECT_EQ(RoundToFloat(3.4028235e38), std::numeric_limits<float>::max());
    EXPECT_EQ(RoundToFloat(0x1.fffffefffffffp127), std::numeric_limits<float>::max());
    EXPECT_EQ(RoundToFloat(0x1.ffffffp127), std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToFloat(1.5), 1.5f);
}

struct DecimalCase {
    const char* text;
    char separator;
    std::optional<double> value;
};

TEST(ParseDecimal, AcceptsOnlyAWholeNumber) {
    const DecimalCase cases[] = {
        {"2,5", ',', 2.5},   {" 25 ", ',', 25},   {"-1,5e2", ',', -150}, {"2.5", ',', std::nullopt},
        {"2.5", '.', 2.5},   {"", '.', std::nullopt}, {"-", '.', std::nullopt}, {"1e", '.', std::nullopt},
        {"abc", '.', std::nullopt}, {"1e999", '.', std::nullopt}, {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt}, {"+.5", '.', 0.5}, {"5.", '.', 5},   {"1 000", '.', std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseDecimal(c.text, c.separator), c.value) << '"' << c.text << '"';
}

TEST(ParseDecimalFloat, RoundsOnceToTheNearestFloat) {
    // Decimal -> double -> float would round this one up twice.
    EXPECT_EQ(ParseDecimalFloat("1.00000005960464477539062500000001", '.'), 1.00000011920928955078125f);
    EXPECT_EQ(ParseDecimalFloat("39.9", '.'), 39.9f);
    // 1e39 is beyond the float range and refused, while 1e-50 is below the smallest float and
    // rounds to zero.
    EXPECT_EQ(ParseDecimalFloat("1e39", '.'), std::nullopt);
    EXPECT_EQ(ParseDecimalFloat("1e-50", '.'), 0.0f);
}

} // namespace
} // namespace velkar
