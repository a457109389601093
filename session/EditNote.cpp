/*
 * Formats the pieces of a history entry: strings and numbers for its JSON inputs, and counts
 * grouped by thousands for its text.
 */
#include "session/EditNote.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velkar {

std::string JsonString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(c));
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string JsonNumber(double value) {
    // JSON has no NaN or infinity, so they are written as null.
    if (!std::isfinite(value)) return "null";
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return {text, end};
}

std::string GroupedCount(long long count) {
    const std::string digits = std::to_string(count);
    // A leading minus sign is skipped, so no comma ever follows it.
    const std::size_t sign = count < 0 ? 1 : 0;
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma before each group of three digits that counts to the end.
        if (i > sign && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

} // namespace velkar
