#pragma once
// How the program reads numbers that people type.
#include <optional>
#include <string_view>

namespace velkar {

// Reads a number the way the size-limit box does: blanks, tabs and line feeds
// are skipped wherever they stand; then a sign, digits, a decimal point with
// more digits and an exponent (E or D, a sign, digits), or an &H / &O integer;
// reading stops at the first character that cannot continue the number, and
// a text without a number reads as 0 (so "12,5" reads 12). Returns nothing
// when the number lies beyond the range of a 64-bit float.
std::optional<double> ReadBasicNumber(std::string_view text);

// Reads a whole text as one decimal number: blanks around it, a sign, digits
// with `separator` as the decimal separator, an exponent. Returns nothing when
// the text is anything else or the number lies beyond the 64-bit float range.
std::optional<double> ParseDecimal(std::string_view text, char separator);

// As ParseDecimal, rounded once to the nearest 32-bit float; nothing beyond
// the 32-bit float range.
std::optional<float> ParseDecimalFloat(std::string_view text, char separator);

// `value` rounded to the nearest 32-bit float; beyond the float range, an
// infinity of its sign.
float RoundToFloat(double value);

} // namespace velkar
