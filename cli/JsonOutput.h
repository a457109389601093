#pragma once
// JSON output of klztool. Floats are written as the shortest text that reads
// back as the same 32-bit float, which nlohmann would print as a double.
#include <string>

#include <nlohmann/json.hpp>

namespace velkar::cli {

using Json = nlohmann::ordered_json;

// The shortest text that reads back as the same 32-bit float (std::to_chars);
// "inf", "-inf" or "nan" for a value that is not finite.
std::string FloatText(float value);

// A JSON value for `value`: a number written as FloatText, or the string
// "inf", "-inf" or "nan" when it is not finite.
Json JsonFloat(float value);

// A scalar as a person reads it: a JsonFloat as its number, a string
// without quotes, anything else as JSON.
std::string PlainText(const Json& value);

// `json` as text, indented by two blanks, ending in a line feed, with each
// JsonFloat written as its number.
std::string DumpJson(const Json& json);

} // namespace velkar::cli
