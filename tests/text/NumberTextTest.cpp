/*
 * Tests the number text functions. ReadBasicNumber reads the leading number of a text the way the
 * size limit box reads it. ReadSizeLimitNumber rounds that number once to a float. SizeLimitText
 * writes a float as the shortest text with a full stop that reads back to the same bits.
 * RoundToFloat, ParseDecimal and ParseDecimalFloat are the stricter helpers beside them. Results
 * are compared by bit pattern where signed zeros, infinities or rounding ties matter, and the text
 * must not depend on the C locale.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "text/NumberText.h"

namespace velkar {
namespace {

// An empty `value` means the text is refused, not read as zero.
struct BasicCase {
    std::string text;
    std::optional<double> value;
};

// The table sets the rules. Spaces, tabs and line feeds inside a number are skipped ("1 000" reads
// 1000). The first other character ends it ("12,5" reads 12). No number at all reads 0. D works as
// E, and an exponent with no digits is ignored. &H is hex and &O octal, and "&O78" stops at the 8.
// Only a value beyond the double range is refused; underflow gives 0.
TEST(ReadBasicNumber, ReadsLikeTheSizeLimitBox) {
    const BasicCase cases[] = {
        {"1.5", 1.5},
        {"1 000", 1000},
        {"12,5", 12},
        {"abc", 0},
        {"", 0},
        {"  -2.5  ", -2.5},
        {"1E39", 1e39},
        {"1E400", std::nullopt},
        {"-1e400", std::nullopt},
        {"1e-400", 0},
        {"2D3", 2000},
        {"1e", 1},
        {"1e+", 1},
        {"3.5x7", 3.5},
        {"&H1F", 31},
        {"&hff", 255},
        {"&O17", 15},
        {"&H", 0},
        {"&O78", 7},
        {"+4", 4},
        {".25", 0.25},
        {"-", 0},
        {"1\t2\n3", 123},
        {"1 E 2", 100},
        {"7.", 7},
        // A carriage return is no blank: it ends the number.
        {"1\r2", 1},
        {"\r5", 0},
        {"1\r\n", 1},
        // &H / &O integers are taken exactly and rounded once, however long.
        {"&H200000200000018", 0x1.000001p57 + 32},
        {"&O10000000100000000030", 0x1.000001p57 + 32},
        {"&H0000000000000000000001", 1},
        {"&HFFFFFFFFFFFFFFFF", 0x1p64},
        {"&H1" + std::string(256, '0'), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadBasicNumber(c.text), c.value) << '"' << c.text << '"';
}

struct SizeLimitCase {
    std::string text;
    std::optional<float> value;
};

// 1E39 is beyond a float but within a double, so it becomes an infinity. 1E400 is beyond a double
// and is refused.
TEST(ReadSizeLimitNumber, RoundsTheNumberOnceToTheNearestFloat) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const SizeLimitCase cases[] = {
        {"1.5", 1.5f},
        {"12,5", 12.f},
        {"1\r2", 1.f},
        {"\r5", 0.f},
        {"-0", -0.f},
        {"1E39", kInf},
        {"-1E39", -kInf},
        {"1E400", std::nullopt},
        {"3.4028235e38", 3.4028235e38f},
        // Through a double, these would land on a midpoint and round to even.
        {"&H200000200000018", 0x1.000002p57f},
        {"&H200000200000008", 0x1.000002p57f},
        {"&O10000000100000000010", 0x1.000002p57f},
        // A decimal is read as a 64-bit float first, which lands on the midpoint here.
        {"1.00000005960464477539062500000001", 1.f},
        {"1e-45", 0x1p-149f},
        {"1e-50", 0.f},
    };
    for (const auto& c : cases) {
        const std::optional<float> read = ReadSizeLimitNumber(c.text);
        ASSERT_EQ(read.has_value(), c.value.has_value()) << '"' << c.text << '"';
        if (read) {
            // Bit patterns tell -0 from 0, which == would treat as equal.
            EXPECT_EQ(std::bit_cast<std::uint32_t>(*read), std::bit_cast<std::uint32_t>(*c.value))
                << '"' << c.text << "\" read " << *read;
        }
    }
}

// 0xFFFFFFFF is a NaN pattern, and nanf gives a NaN too. No value tested here is NaN, so a missing
// text or a refused reading never matches.
std::uint32_t ReadBackBits(float value) {
    const std::optional<std::string> text = SizeLimitText(value);
    if (!text) return 0xFFFFFFFF;
    return std::bit_cast<std::uint32_t>(ReadSizeLimitNumber(*text).value_or(std::nanf("")));
}

// Infinity is written as 1.0e39, which ReadSizeLimitNumber turns back into an infinity. A NaN has
// no text.
TEST(SizeLimitText, IsTheShortestTextWithAFullStopThatReadsBackBitForBit) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    const std::pair<float, const char*> cases[] = {
        {12.5f, "12.5"},
        {0.33333334f, "0.33333334"},
        {1e-7f, "1.0e-7"},
        {3.4028235e38f, "3.4028235e38"},
        {kInf, "1.0e39"},
        {-kInf, "-1.0e39"},
        {16777216.f, "16777216.0"},
        {16777218.f, "16777218.0"},
        {-2.5f, "-2.5"},
        {0.f, "0.0"},
        {-0.f, "-0.0"},
        {0x1p-149f, "1.0e-45"},
        {0x1.fffffcp-127f, "1.1754942e-38"},
        {1e10f, "1.0e10"},
        {100.f, "100.0"},
    };
    for (auto [value, expected] : cases) {
        EXPECT_EQ(SizeLimitText(value), expected) << value;
        EXPECT_EQ(ReadBackBits(value), std::bit_cast<std::uint32_t>(value)) << value;
    }
    EXPECT_EQ(SizeLimitText(std::numeric_limits<float>::quiet_NaN()), std::nullopt);
    EXPECT_EQ(SizeLimitText(-std::numeric_limits<float>::quiet_NaN()), std::nullopt);
}

// A locale with a decimal comma changes neither the text nor its reading.
class SizeLimitTextInLocale : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (!std::setlocale(LC_ALL, GetParam())) GTEST_SKIP() << "locale " << GetParam() << " is not installed";
    }
    void TearDown() override { std::setlocale(LC_ALL, before_.c_str()); }

private:
    // before_ is set when the fixture is built, before SetUp changes the locale. The string is
    // copied because later setlocale calls may overwrite the text it returns.
    const std::string before_ = std::setlocale(LC_ALL, nullptr);
};

TEST_P(SizeLimitTextInLocale, WritesAndReadsAPointAsInTheCLocale) {
    EXPECT_EQ(SizeLimitText(12.5f), "12.5");
    EXPECT_EQ(SizeLimitText(1e-7f), "1.0e-7");
    EXPECT_EQ(ReadSizeLimitNumber("12.5"), 12.5f);
    // A comma still ends the number even in a locale whose decimal separator is a comma.
    EXPECT_EQ(ReadSizeLimitNumber("12,5"), 12.f);
}

INSTANTIATE_TEST_SUITE_P(Locales, SizeLimitTextInLocale, testing::Values("C", "ru_RU.UTF-8", "de_DE.UTF-8"),
                         [](const testing::TestParamInfo<const char*>& p) {
                             // Test names may hold only letters, digits and underscores, so
                             // "ru_RU.UTF-8" becomes "ru_RU_UTF_8".
                             std::string name = p.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

TEST(SizeLimitText, EveryRandomFloatReadsBackBitForBit) {
    // A fixed seed makes any failing value show up again on the next run.
    std::mt19937 random(12);
    for (int i = 0; i < 100000; ++i) {
        const std::uint32_t bits = random();
        const float value = std::bit_cast<float>(bits);
        if (std::isnan(value)) continue;
        const std::string text = *SizeLimitText(value);
        // Every text must carry a full stop, even for a whole number or one in exponent form.
        ASSERT_NE(text.find('.'), std::string::npos) << text;
        ASSERT_EQ(ReadBackBits(value), bits) << std::hex << bits << " as " << text;
    }
}

TEST(RoundToFloat, BeyondTheFloatRangeIsAnInfinityOfItsSign) {
    EXPECT_EQ(RoundToFloat(1e39), std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToFloat(-1e39), -std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToFloat(3.4028235e38), std::numeric_limits<float>::max());
    EXPECT_EQ(RoundToFloat(0x1.fffffefffffffp127), std::numeric_limits<float>::max());
    // 0x1.ffffffp127 lies exactly halfway between the float maximum 0x1.fffffep127, whose last bit
    // is odd, and 2^128. The tie goes to the even neighbour, which is out of range, so it becomes
    // an infinity; the value just below it goes to the maximum.
    EXPECT_EQ(RoundToFloat(0x1.ffffffp127), std::numeric_limits<float>::infinity());
    EXPECT_EQ(RoundToFloat(1.5), 1.5f);
}

struct DecimalCase {
    const char* text;
    char separator;
    std::optional<double> value;
};

// Unlike ReadBasicNumber, the whole text must be one number with the given separator, with blanks
// allowed only at the ends. Inner spaces, a wrong separator, a dangling exponent, inf, nan and
// overflow are all refused.
TEST(ParseDecimal, AcceptsOnlyAWholeNumber) {
    const DecimalCase cases[] = {
        {"2,5", ',', 2.5},
        {" 25 ", ',', 25},
        {"-1,5e2", ',', -150},
        {"2.5", ',', std::nullopt},
        {"2.5", '.', 2.5},
        {"", '.', std::nullopt},
        {"-", '.', std::nullopt},
        {"1e", '.', std::nullopt},
        {"abc", '.', std::nullopt},
        {"1e999", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"nan", '.', std::nullopt},
        {"+.5", '.', 0.5},
        {"5.", '.', 5},
        {"1 000", '.', std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text, c.separator), c.value) << '"' << c.text << '"';
}

TEST(ParseDecimalFloat, RoundsOnceToTheNearestFloat) {
    // Decimal -> double -> float would round this one up twice.
    EXPECT_EQ(ParseDecimalFloat("1.00000005960464477539062500000001", '.'), 1.00000011920928955078125f);
    EXPECT_EQ(ParseDecimalFloat("39.9", '.'), 39.9f);
    // Here an out-of-range value is refused, where ReadSizeLimitNumber gives an infinity;
    // underflow still gives 0.
    EXPECT_EQ(ParseDecimalFloat("1e39", '.'), std::nullopt);
    EXPECT_EQ(ParseDecimalFloat("1e-50", '.'), 0.0f);
}

} // namespace
} // namespace velkar
