#include "cli/ShownBytes.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include "cli/Output.h"

namespace velkar::cli {

ShownBytes::ShownBytes(const CodePageTable& page, bool escape) {
    for (unsigned byte = 0; byte < 256; ++byte) {
        const std::string_view character = page.Character(static_cast<std::uint8_t>(byte));
        // A character of a single-byte page is at most three bytes of UTF-8,
        // and its escape four; and the escape is per character, so escaping
        // byte by byte gives what escaping the whole name gives.
        const std::string shown = escape ? EscapeControls(character) : std::string(character);
        if (shown.size() > kMaxPerByte) throw std::logic_error("a byte's text is longer than expected");
        std::memcpy(text_[byte].data(), shown.data(), shown.size());
        length_[byte] = static_cast<std::uint8_t>(shown.size());
    }
}

char* ShownBytes::Put(char* to, std::string_view raw) const {
    for (const char c : raw) {
        const auto byte = static_cast<std::uint8_t>(c);
        std::memcpy(to, text_[byte].data(), kMaxPerByte);
        to += length_[byte];
    }
    return to;
}

} // namespace velkar::cli
