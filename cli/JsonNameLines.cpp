/*
 * Writes each name's JSON line for `names --json` by copying prepared text instead of building
 * JSON objects. The constructor asks the JSON library how it escapes each byte's character in the
 * code page and stores the result in text_ and length_. Put then copies that text for every byte
 * of a name, followed by two hex digits a byte.
 */
#include "cli/JsonNameLines.h"

#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string>

#include "cli/JsonOutput.h"

namespace velkar::cli {
namespace {

char* Append(char* to, std::string_view text) {
    std::memcpy(to, text.data(), text.size());
    return to + text.size();
}

// Each byte value's two lower-case hex digits sit at 2 * byte: 0xAB (171) sits at 342 and 343 as
// "ab".
constexpr std::array<char, 512> kHexPairs = [] {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::array<char, 512> pairs{};
    for (std::size_t byte = 0; byte < 256; ++byte) {
        pairs[2 * byte] = kDigits[byte >> 4];
        pairs[2 * byte + 1] = kDigits[byte & 15];
    }
    return pairs;
}();

} // namespace

JsonNameLines::JsonNameLines(const CodePageTable& page) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Escaped by the library itself, so that a line reads as DumpJson
        // would write it; the escape is per character, and so per byte.
        const std::string quoted = DumpJson(Json(std::string(page.Character(static_cast<std::uint8_t>(byte)))));
        // DumpJson writes a quoted string and a line feed, so dropping the first character and the
        // last two leaves the escaped text: "\"a\"\n" (4 bytes) gives substr(1, 1), which is "a".
        const std::string_view text = std::string_view(quoted).substr(1, quoted.size() - 3); // "…"\n
        if (text.size() > kPerByte) throw std::logic_error("a byte's JSON text is longer than expected");
        std::memcpy(text_[byte].data(), text.data(), text.size());
        length_[byte] = static_cast<std::uint8_t>(text.size());
    }
}

char* JsonNameLines::Put(char* to, std::size_t index, std::string_view raw) const {
    to = Append(to, "{\"index\":");
    // 20 characters are enough, since a 64-bit size_t has at most 20 decimal digits.
    to = std::to_chars(to, to + 20, index).ptr;
    to = Append(to, ",\"name\":\"");
    for (const char c : raw) {
        const auto byte = static_cast<std::uint8_t>(c);
        // A fixed kPerByte bytes are copied, but `to` advances only by the true length, so the
        // next byte overwrites the excess; this overrun is why kRoom allows kPerByte for every
        // byte.
        std::memcpy(to, text_[byte].data(), kPerByte);
        to += length_[byte];
    }
    to = Append(to, "\",\"bytes\":\"");
    for (const char c : raw) {
        std::memcpy(to, &kHexPairs[std::size_t{2} * static_cast<std::uint8_t>(c)], 2);
        to += 2;
    }
    return Append(to, "\"}\n");
}

} // namespace velkar::cli
