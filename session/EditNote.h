#pragma once
// How an edit is named in the history of its file.
#include <string>
#include <string_view>

namespace velkar {

// What an edit did, in the user's words, and its inputs as a JSON object.
struct EditNote {
    std::string what;   // "Blank Cube record 62"
    std::string inputs; // {"op":"blank","kind":"Cube","record_offset":248}
};

// `text` as a JSON string, quotes included; control characters escaped.
std::string JsonString(std::string_view text);

// The shortest text that reads back as the same double, as a JSON number.
std::string JsonNumber(double value);

// `count` with a comma between each group of three digits: "250,000".
std::string GroupedCount(long long count);

} // namespace velkar
