#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "cli/JsonOutput.h"

namespace velkar {
namespace {

// The significant digits of a float's text, without sign, point, leading
// zeros or exponent: "1.20e+11" has the three "120".
std::string SignificantDigits(const std::string& text) {
    std::string digits;
    for (const char c : text.substr(0, text.find('e')))
        if (c >= '0' && c <= '9' && !(digits.empty() && c == '0')) digits += c;
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    return digits;
}

// The shortest significant digits that read back as `value` (in exponent
// form: plain, a big whole number is written out exactly).
std::string ShortestDigits(float value) {
    char buffer[64];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr;
    return SignificantDigits(std::string(static_cast<const char*>(buffer), end));
}

TEST(JsonNumberText, RoundValuesAreWrittenWithTheirFewDigits) {
    const std::pair<float, const char*> cases[] = {
        {9e9f, "9e+09"},         {3e10f, "3e+10"},
        {1.2e11f, "1.2e+11"},    {2.5f, "2.5"},
        {100.0f, "100.0"},       {0.0f, "0.0"},
        {-0.0f, "-0.0"},         {0.001f, "0.001"},
        {1.5e-5f, "1.5e-05"},    {1e6f, "1e+06"},
        {999999.0f, "999999.0"}, {-0.33333334f, "-0.33333334"},
        {1e-45f, "1e-45"},       {3.4028235e38f, "3.4028235e+38"},
        {1e+08f, "1e+08"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(cli::JsonNumberText(value), text) << text;
}

// Values with one to three significant digits across the whole float range:
// each reads back exactly and carries no more digits than the shortest text.
TEST(JsonNumberText, EveryRoundValueReadsBackWithTheShortestDigits) {
    for (int exponent = -44; exponent <= 38; ++exponent)
        for (const int mantissa : {1, 2, 3, 5, 9, 12, 25, 75, 99, 120, 125, 999}) {
            const std::string typed = std::to_string(mantissa) + "e" + std::to_string(exponent);
            const float value = std::strtof(typed.c_str(), nullptr);
            if (value == 0 || std::isinf(value)) continue;
            for (const float v : {value, -value}) {
                const std::string text = cli::JsonNumberText(v);
                EXPECT_EQ(std::strtof(text.c_str(), nullptr), v) << typed << " as " << text;
                EXPECT_EQ(SignificantDigits(text), ShortestDigits(v)) << typed << " as " << text;
            }
        }
}

// The library's layout is kept: where its digits are already the shortest,
// the two are the same text; elsewhere ours has no more digits (the same
// count where the library did not take the nearest of the shortest).
TEST(JsonNumberText, KeepsTheJsonLibrarysLayoutAndNeverWritesMore) {
    for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 40'009) {
        const auto v = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        if (!std::isfinite(v)) continue;
        const std::string ours = cli::JsonNumberText(v), library = cli::Json(v).dump();
        ASSERT_EQ(std::strtof(ours.c_str(), nullptr), v) << ours;
        if (SignificantDigits(library) == ShortestDigits(v)) ASSERT_EQ(ours, library) << bits;
        else ASSERT_LE(SignificantDigits(ours).size(), SignificantDigits(library).size()) << bits;
    }
}

TEST(DumpJson, WritesEverythingButFloatsAsTheJsonLibraryDoes) {
    cli::Json json = cli::Json::object();
    json["format"] = 1;
    json["text"] = "a\"b\\c\n\x01 \xC3\xA9 \xFF";
    json["empty"] = cli::Json::object();
    json["list"] = cli::Json::array(
        {1, -2, std::uint64_t{18446744073709551615u}, true, nullptr, "x", cli::Json::array(), cli::Json{{"k", 2.5f}}});
    json["float"] = 9e9f;
    json["inf"] = cli::JsonFloat(std::numeric_limits<float>::infinity());
    const std::string library = json.dump(-1, ' ', false, cli::Json::error_handler_t::replace) + '\n';
    EXPECT_EQ(cli::DumpJson(json), std::string(library).replace(library.find("8.999999e+09"), 12, "9e+09"));
}

} // namespace
} // namespace velkar
