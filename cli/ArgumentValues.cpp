/*
 * Turns command-line text into numbers, bytes, kinds, code pages and cube shapes, each failing
 * with a UsageError that names the argument and quotes the text. The decimal parsers use
 * ParseDecimal and ParseDecimalFloat with '.' as the point. The cube and code page helpers pass
 * the parsed values on to the insertion and name code.
 */
#include "cli/ArgumentValues.h"

#include <charconv>
#include <cmath>

#include "cli/UsageError.h"
#include "model/NameCodePage.h"
#include "text/CodePage.h"
#include "text/NumberText.h"

namespace velkar::cli {
namespace {

[[noreturn]] void NotANumber(std::string_view what, std::string_view text) {
    throw UsageError(std::string(what) + ": \"" + std::string(text) + "\" is not a number");
}

} // namespace

float FloatArgument(std::string_view what, std::string_view text) {
    std::optional<float> value = ParseDecimalFloat(text, '.');
    // A text that fails as a float but parses as a double is a number beyond the float range, so
    // it gets its own message.
    if (!value && ParseDecimal(text, '.'))
        throw UsageError(std::string(what) + ": \"" + std::string(text) + "\" lies beyond the range of a 32-bit float");
    if (!value || !std::isfinite(*value)) NotANumber(what, text);
    return *value;
}

double DecimalArgument(std::string_view what, std::string_view text) {
    std::optional<double> value = ParseDecimal(text, '.');
    if (!value || !std::isfinite(*value)) NotANumber(what, text);
    return *value;
}

std::array<double, 3> TripleArgument(std::string_view what, std::string_view text) {
    std::array<double, 3> values{};
    std::size_t start = 0;
    for (int part = 0; part < 3; ++part) {
        const std::size_t comma = text.find(',', start);
        const bool last = part == 2;
        // Parts 0 and 1 must end at a comma and part 2 must not: "1,2" fails at part 1 for lacking
        // one, and "1,2,3,4" fails at part 2 for having one.
        if (last != (comma == std::string_view::npos))
            throw UsageError(std::string(what) + ": \"" + std::string(text) +
                             "\" is not three numbers separated by commas");
        const std::string_view piece = text.substr(start, last ? std::string_view::npos : comma - start);
        values[part] = DecimalArgument(what, piece);
        start = comma + 1;
    }
    return values;
}

std::int64_t IntegerArgument(std::string_view what, std::string_view text, std::int64_t min, std::int64_t max) {
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // A leading "-" is refused when min is not negative, and a leading "+" always, so "-0" is
    // refused for a range from 0.
    const bool digitsOnly = !text.empty() && (text[0] != '-' || min < 0) && text[0] != '+';
    auto result = std::from_chars(first, last, value);
    // ptr != last refuses trailing characters such as "12x", and a value beyond int64 sets ec.
    if (!digitsOnly || result.ec != std::errc() || result.ptr != last || value < min || value > max)
        throw UsageError(std::string(what) + ": \"" + std::string(text) + "\" is not a whole number from " +
                         std::to_string(min) + " to " + std::to_string(max));
    return value;
}

std::vector<std::uint8_t> HexArgument(std::string_view what, std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::vector<std::uint8_t> bytes;
    // An odd length fails before any digit is read; "0aFF" gives the bytes 0x0a, 0xff.
    bool ok = text.size() % 2 == 0;
    for (std::size_t i = 0; ok && i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        ok = high >= 0 && low >= 0;
        bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
    }
    if (!ok)
        throw UsageError(std::string(what) + ": \"" + std::string(text) +
                         "\" is not bytes in hexadecimal, two digits a byte");
    return bytes;
}

layout::CollisionKind KindArgument(std::string_view text) {
    if (auto kind = layout::KindFromName(text)) return *kind;
    std::string names;
    // The message lists every kind's name from layout::kKinds, joined by commas.
    for (const auto& k : layout::kKinds) names += (names.empty() ? "" : ", ") + std::string(k.name);
    throw UsageError("KIND: \"" + std::string(text) + "\" is not a kind; the kinds are " + names);
}

std::string CodePageArgument(const std::optional<std::string>& requested) {
    if (!requested || *requested == kAutomaticCodePage) return std::string(kAutomaticCodePage);
    // An empty name is refused explicitly, before IsKnownCodePage is asked.
    if (requested->empty() || !IsKnownCodePage(*requested))
        throw UsageError("--codepage: unknown code page \"" + *requested + "\"");
    return *requested;
}

CodePageChoice CodePageForFile(const CollisionFile& file, const std::string& request) {
    return ChooseCodePage(file.ObjectNames, request, DefaultCodePage());
}

CubeInput CubeShape(const std::array<double, 3>& center, const std::array<double, 3>& size, std::int64_t material) {
    CubeInput shape;
    shape.x = center[0];
    shape.y = center[1];
    shape.z = center[2];
    shape.l = size[0];
    shape.h = size[1];
    shape.b = size[2];
    // The material is narrowed to int as given; RunAddCube bounds it by kMaterialCount before
    // calling.
    shape.material = static_cast<int>(material);
    return shape;
}

} // namespace velkar::cli
