#pragma once
// Values typed on klztool's command line. Numbers are plain decimals with "."
// as the decimal point (a sign and an exponent allowed). A value that the
// command line cannot carry is a UsageError (exit 2), whatever the file.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "insert/CubeInsertion.h"
#include "model/CollisionFile.h"
#include "model/Layout.h"
#include "model/NameCodePage.h"

namespace velkar::cli {

// `text` as the nearest 32-bit float. Throws UsageError ("X: "abc" is not a
// number") for anything else, an infinity or a NaN included, and for a
// number beyond the 32-bit float range.
float FloatArgument(std::string_view what, std::string_view text);

// `text` as a 64-bit float; fails as FloatArgument, beyond the 64-bit range.
double DecimalArgument(std::string_view what, std::string_view text);

// Three 64-bit floats separated by commas ("-5,1,5"); fails as
// DecimalArgument for each part, and when there are not exactly three.
std::array<double, 3> TripleArgument(std::string_view what, std::string_view text);

// The cube of centre `center`, extents `size` and `material`, with no name.
CubeInput CubeShape(const std::array<double, 3>& center, const std::array<double, 3>& size, std::int64_t material);

// `text` as an integer in min ... max written with decimal digits only (and
// an optional "-" when min is negative). Throws UsageError otherwise.
std::int64_t IntegerArgument(std::string_view what, std::string_view text, std::int64_t min, std::int64_t max);

// `text` as bytes written in hexadecimal, two digits a byte (either case).
// Throws UsageError for an odd length or a character that is no hex digit.
std::vector<std::uint8_t> HexArgument(std::string_view what, std::string_view text);

// The kind named `text` (Mesh4ds, RotationalCube, Cube, Sphere, Plane,
// Cylinder). Throws UsageError for any other text.
layout::CollisionKind KindArgument(std::string_view text);

// The --codepage asked for: a page name, or kAutomaticCodePage when none was
// given or "auto" was. Throws UsageError when iconv does not know the page.
std::string CodePageArgument(const std::optional<std::string>& requested);

// The page to convert `file`'s names with for `request` (CodePageArgument):
// the page asked for, or the one its names point to (ChooseCodePage).
CodePageChoice CodePageForFile(const CollisionFile& file, const std::string& request);

} // namespace velkar::cli
