#pragma once
// JSON output of klztool: one object per line (JSON Lines), each beginning
// with "format": 1. Floats are kept as 32-bit floats, so that they print as
// the shortest text that reads back as the same float.
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "insert/CubeInsertion.h"
#include "text/CodePageChoice.h"

namespace velkar::cli {

using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

// The version of the keys that klztool's JSON carries as "format".
inline constexpr int kJsonFormat = 1;

// The shortest text that reads back as the same 32-bit float (std::to_chars);
// "inf", "-inf" or "nan" for a value that is not finite.
std::string FloatText(float value);

// A JSON value for `value`: the number, or the string "inf", "-inf" or "nan"
// when it is not finite (JSON has no such numbers).
Json JsonFloat(float value);

// `value` as a JSON number: the shortest digits that read back as the same
// 32-bit float, plain from 1e-4 to below 1e6 ("2.5", "100.0", "0.001"), else
// in exponent form ("9e+09", "1.5e-05"); "null" when it is not finite.
std::string JsonNumberText(float value);

// A scalar as a person reads it: a float as FloatText, a string without
// quotes, anything else as JSON.
std::string PlainText(const Json& value);

// {"format": 1, "file": file}, the start of every object about one file.
Json FileJson(const std::string& file);

// {"name": page, "source": where it came from}, the "code_page" of info and
// names.
Json CodePageJson(const CodePageChoice& choice);

// The box as an object of min_x ... max_z.
Json BoxJson(const CubeBox& box);

// `json` on one line, ending in a line feed; bytes that are not UTF-8 are
// replaced.
std::string DumpJson(const Json& json);

} // namespace velkar::cli
