/*
 * Reads numbers from text whatever the process's locale says. CanonicalDecimal rewrites a strict
 * decimal with a chosen separator into C form, which ParseDecimal and ParseDecimalFloat hand to
 * strtod_l or strtof_l in a C locale made once per function. ReadBasicNumber reads a looser form
 * and falls back to 0 where no digits are found. Overflow to infinity yields nothing.
 */
#include "model/NumberText.h"

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <string>

namespace velkar {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// strtod in the C locale, whatever the process's locale says.
double StrtodC(const std::string& s, bool& overflow) {
    static locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    errno = 0;
    double v = strtod_l(s.c_str(), nullptr, c);
    // Underflow also sets ERANGE but leaves a finite value, which is kept.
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
    // Blanks are trimmed only at the ends; one inside is left over and refused below.
    std::size_t i = 0, n = text.size();
    while (i < n && IsBlank(text[i])) ++i;
    while (n > i && IsBlank(text[n - 1])) --n;
    std::string out;
    if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
    bool digits = false;
    while (i < n && IsDigit(text[i])) out += text[i++], digits = true;
    // With separator ',', " -1,5e3 " becomes "-1.5e3".
    if (i < n && text[i] == separator) {
        out += '.';
        ++i;
        while (i < n && IsDigit(text[i])) out += text[i++], digits = true;
    }
    // Digits on either side suffice: ",5" and "5," pass, "," alone does not.
    if (!digits) return std::nullopt;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        out += 'e';
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-')) out += text[i++];
        bool exponent = false;
        while (i < n && IsDigit(text[i])) out += text[i++], exponent = true;
        // A bare "e", as in "1e", refuses the text.
        if (!exponent) return std::nullopt;
    }
    if (i != n) return std::nullopt;
    return out;
}

} // namespace

std::optional<double> ReadBasicNumber(std::string_view text) {
    // Every blank is dropped, so "1 2" reads as 12.
    std::string s;  // the text without blanks
    for (char c : text)
        if (!IsBlank(c)) s += c;
    std::size_t i = 0;
    auto upper = [&](std::size_t at) {
        return at < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[at]))) : '\0';
    };
    // "&h1F" reads 31 and "&O17" reads 15.
    if (s.size() >= 2 && s[0] == '&' && (upper(1) == 'H' || upper(1) == 'O')) {
        const int base = upper(1) == 'H' ? 16 : 8;
        double value = 0;
        for (i = 2; i < s.size(); ++i) {
            char c = upper(i);
            // Any character that is not a digit of the base gets 99 and ends the number: "&H1G"
            // reads 1.
            int d = IsDigit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
            if (d >= base) break;
            value = value * base + d;
        }
        // A long enough run of digits carries the double to infinity, which is refused.
        if (std::isinf(value)) return std::nullopt;
        return value;
    }
    std::string number;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
    bool digits = false;
    while (i < s.size() && IsDigit(s[i])) number += s[i++], digits = true;
    if (i < s.size() && s[i] == '.') {
        number += s[i++];
        while (i < s.size() && IsDigit(s[i])) number += s[i++], digits = true;
    }
    // Text with no digits, such as "" or "abc", reads as 0, not as nothing.
    if (!digits) return 0.0;
    // D marks an exponent as E does: "1.5D2" reads 150. An exponent without digits, as in "2E", is
    // ignored, as is any text after the number.
    if (upper(i) == 'E' || upper(i) == 'D') {
        std::size_t j = i + 1;
        std::string exponent = "e";
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
        bool any = false;
        while (j < s.size() && IsDigit(s[j])) exponent += s[j++], any = true;
        if (any) number += exponent;
    }
    bool overflow = false;
    double value = StrtodC(number, overflow);
    if (overflow) return std::nullopt;
    return value;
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
    // Any NaN comes back as the one quiet NaN.
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (value >= kOverflow) return std::numeric_limits<float>::infinity();
    if (value <= -kOverflow) return -std::numeric_limits<float>::infinity();
    // Between the largest float and the halfway mark this rounds down to the largest float; the
    // checks above keep the cast within the float range.
    return static_cast<float>(value);
}

} // namespace velkar
