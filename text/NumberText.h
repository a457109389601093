#pragma once
// How the program reads numbers that people type.
#include <optional>
#include <string>
#include <string_view>

namespace velkar {

// Reads a number the way the size-limit box does: blanks, tabs and line feeds
// (not carriage returns) are skipped wherever they stand; then a sign,
// digits, a decimal point with more digits and an exponent (E or D, a sign,
// digits), or an &H / &O integer, taken exactly whatever its length; reading
// stops at the first character that cannot continue the number, and a text
// without a number reads as 0 (so "12,5" reads 12). Returns the number rounded
// once to the nearest 64-bit float, or nothing when it lies beyond that range.
std::optional<double> ReadBasicNumber(std::string_view text);

// As ReadBasicNumber, rounded on to the nearest 32-bit float; an &H / &O
// integer is rounded once, straight to the float. Beyond the float range the
// number is an infinity of its sign.
// Returns nothing when the number lies beyond the 64-bit float range.
std::optional<float> ReadSizeLimitNumber(std::string_view text);

// The shortest text, always with a full stop as the decimal point, that
// ReadSizeLimitNumber reads back to exactly `value`, bit for bit ("12.5",
// "0.33333334", "1.0e-7", "-0.0"). The infinities give "1.0e39" and "-1.0e39",
// which read back as themselves. Returns nothing for a NaN: no text reads as
// one.
std::optional<std::string> SizeLimitText(float value);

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
