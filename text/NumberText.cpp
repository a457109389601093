#include "text/NumberText.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace velkar {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
// The size-limit box skips fewer: a carriage return ends its number.
bool IsSizeLimitBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strtod in the C locale, whatever the process's locale says.
double StrtodC(const std::string& s, bool& overflow) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    errno = 0;
    double v = strtod_l(s.c_str(), nullptr, c);
    overflow = errno == ERANGE && std::isinf(v);
    return v;
}

float StrtofC(const std::string& s, bool& overflow) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    errno = 0;
    float v = strtof_l(s.c_str(), nullptr, c);
    overflow = errno == ERANGE && std::isinf(v);
    return v;
}

// The text of a plain decimal number in C form, or nothing when `text` is
// not one.
std::optional<std::string> CanonicalDecimal(std::string_view text, char separator) {
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    std::string out;
    if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
    bool digits = false;
    while (i < n && IsDigit(text[i])) out += text[i++], digits = true;
    if (i < n && text[i] == separator) {
        out += '.';
        ++i;
        while (i < n && IsDigit(text[i])) out += text[i++], digits = true;
    }
    if (!digits) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
        bool exponent = false;
        while (i < n && IsDigit(text[i])) out += text[i++], exponent = true;
        if (!exponent) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    return out;
}

// Octal digits as hexadecimal digits of the same integer.
std::string OctalAsHex(std::string_view octal) {
    std::string bits;
    for (char c : octal)
        for (int b = 2; b >= 0; --b) bits += ((c - '0') >> b) & 1 ? '1' : '0';
    bits.insert(0, (4 - bits.size() % 4) % 4, '0');
    std::string hex;
    for (std::size_t i = 0; i < bits.size(); i += 4)
        hex += "0123456789ABCDEF"[std::stoi(bits.substr(i, 4), nullptr, 2)];
    return hex;
}

// The character at `at` of `s` in upper case, or NUL past its end.
char UpperAt(const std::string& s, std::size_t at) {
    return at < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[at]))) : '\0';
}

// The &H (hexadecimal) or &O (octal) integer that begins `s`, which starts
// with one of them, as a C hexadecimal constant; "0" when no digit follows.
std::string BasicIntegerCText(const std::string& s) {
    const int base = UpperAt(s, 1) == 'H' ? 16 : 8;
    std::string digits;
    for (std::size_t i = 2; i < s.size(); ++i) {
        const char c = UpperAt(s, i);
        const int d = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
        if (d >= base) break;
        digits += c;
    }
    if (digits.empty()) return "0";
    return "0x" + (base == 16 ? digits : OctalAsHex(digits));
}

// The decimal number that begins `s` (a sign, digits, a full stop and an
// exponent after E or D, each where it may be), as a C decimal; "0" when
// it has no digit.
std::string BasicDecimalCText(const std::string& s) {
    std::size_t i = 0;
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool digits = false;
    while (i < s.size() && IsDigit(s[i])) number += s[i++], digits = true;
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && IsDigit(s[i])) number += s[i++], digits = true;
    }
    if (!digits) return "0";
    if (UpperAt(s, i) == 'E' || UpperAt(s, i) == 'D') {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
        bool any = false;
        while (j < s.size() && IsDigit(s[j])) exponent += s[j++], any = true;
        if (any) number += exponent;
    }
    return number;
}

// The number that the size-limit box reads from `text`, as a text that
// strtod and strtof read exactly: a decimal, or an &H / &O integer written
// as a C hexadecimal constant, so that it is rounded once however long.
std::string BasicNumberCText(std::string_view text) {
    std::string s; // the text without blanks
    for (char c : text)
        if (!IsSizeLimitBlank(c)) s += c;
    if (s.size() >= 2 && s[0] == '&' && (UpperAt(s, 1) == 'H' || UpperAt(s, 1) == 'O')) return BasicIntegerCText(s);
    return BasicDecimalCText(s);
}

// `text` from std::to_chars with a full stop in its mantissa and its
// exponent without "+" and leading zeros: "1e-07" becomes "1.0e-7".
std::string WithFullStop(std::string_view text) {
    const std::size_t e = text.find('e');
    std::string mantissa(text.substr(0, e));
    if (mantissa.find('.') == std::string::npos) mantissa += ".0";
    if (e == std::string_view::npos) return mantissa;
    std::string_view exponent = text.substr(e + 1);
    std::string sign;
    if (!exponent.empty() && (exponent[0] == '+' || exponent[0] == '-')) {
        if (exponent[0] == '-') sign = "-";
        exponent.remove_prefix(1);
    }
    while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
    return mantissa + "e" + sign + std::string(exponent);
}

bool SameBits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

} // namespace

std::optional<double> ReadBasicNumber(std::string_view text) {
    bool overflow = false;
    const double value = StrtodC(BasicNumberCText(text), overflow);
    if (overflow) return std::nullopt;
    return value;
}

std::optional<float> ReadSizeLimitNumber(std::string_view text) {
    const std::string number = BasicNumberCText(text);
    bool overflow = false;
    StrtodC(number, overflow);
    if (overflow) return std::nullopt;
    // An &H / &O integer is rounded once, straight to the float: summed in a
    // double first, a long one would be rounded twice. A decimal is read as a
    // 64-bit float and that is rounded to the nearest 32-bit float, as the box
    // has always done.
    if (number.starts_with("0x")) return StrtofC(number, overflow);
    return static_cast<float>(StrtodC(number, overflow));
}

std::optional<std::string> SizeLimitText(float value) {
    if (std::isnan(value)) return std::nullopt;
    if (std::isinf(value)) return value > 0 ? "1.0e39" : "-1.0e39";
    char buffer[64];
    const auto shortest = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text = WithFullStop(std::string_view(buffer, static_cast<std::size_t>(shortest.ptr - buffer)));
    // Both sides round correctly, so the shortest text reads back; should a
    // reader ever disagree, nine digits always single out a float.
    if (!SameBits(ReadSizeLimitNumber(text).value_or(0), value)) {
        const auto nine = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 8);
        text = WithFullStop(std::string_view(buffer, static_cast<std::size_t>(nine.ptr - buffer)));
    }
    return text;
}

std::optional<double> ParseDecimal(std::string_view text, char separator) {
    auto canonical = CanonicalDecimal(text, separator);
    if (!canonical) return std::nullopt;
    bool overflow = false;
    double value = StrtodC(*canonical, overflow);
    if (overflow) return std::nullopt;
    return value;
}

std::optional<float> ParseDecimalFloat(std::string_view text, char separator) {
    auto canonical = CanonicalDecimal(text, separator);
    if (!canonical) return std::nullopt;
    bool overflow = false;
    float value = StrtofC(*canonical, overflow);
    if (overflow) return std::nullopt;
    return value;
}

float RoundToFloat(double value) {
    // Halfway between the largest float and 2^128 rounds to even, which is infinity.
    constexpr double kOverflow = 0x1.ffffffp127;
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

} // namespace velkar
