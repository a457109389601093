#include "cli/ShownBytes.h"

#include <bit>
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
        const std::string shown = escape ? EscapeName(character) : std::string(character);
        if (shown.size() > kMaxPerByte) throw std::logic_error("a byte's text is longer than expected");
        std::memcpy(text_[byte].data(), shown.data(), shown.size());
        length_[byte] = static_cast<std::uint8_t>(shown.size());
        const char self = static_cast<char>(byte);
        if (byte == '\\') backslashAsItself_ = shown == std::string_view(&self, 1);
        else if (byte >= 0x20 && byte < 0x7F && shown != std::string_view(&self, 1)) plainAscii_ = false;
    }
#ifdef __SSE2__
    if (!backslashAsItself_) escapedAscii_ = _mm_set1_epi8('\\');
#endif
}

namespace {

// Whether the eight bytes of `word` are all printable ASCII (0x20 ... 0x7E),
// which every page shows as themselves.
bool AllPrintableAscii(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const std::uint64_t below = (word - 0x20 * kOnes) & ~word; // a byte below 0x20
    const std::uint64_t rubout = word ^ (0x7F * kOnes);
    const std::uint64_t del = (rubout - kOnes) & ~rubout; // a byte of 0x7F
    return ((word | below | del) & kHighs) == 0;
}

// Whether one of the eight bytes of `word` is a backslash.
bool HasBackslash(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const std::uint64_t other = word ^ ('\\' * kOnes); // 0 where a byte is one
    return ((other - kOnes) & ~other & kHighs) != 0;
}

} // namespace

char* ShownBytes::Put(char* to, std::string_view raw) const {
    std::size_t i = 0;
    // Most names are mostly plain ASCII: eight such bytes go as they are.
    if (plainAscii_)
        for (std::uint64_t word; i + 8 <= raw.size(); i += 8) {
            std::memcpy(&word, raw.data() + i, 8);
            if (!AllPrintableAscii(word) || (!backslashAsItself_ && HasBackslash(word))) break;
            std::memcpy(to, &word, 8);
            to += 8;
        }
    for (; i < raw.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(raw[i]);
        std::memcpy(to, text_[byte].data(), kMaxPerByte);
        to += length_[byte];
    }
    return to;
}

char* ShownBytes::PutWindow(char* to, ObjectName window) const {
    const NameWindowBits bits = ScanNameWindow(window);
    const int length = bits.nuls ? std::countr_zero(bits.nuls) : layout::kNameWindow;
    const std::uint32_t name = (std::uint32_t{1} << length) - 1;
    if (plainAscii_ && (bits.printable & name) == name && (backslashAsItself_ || (bits.backslashes & name) == 0)) {
        std::memcpy(to, window.data(), window.size());
        return to + length;
    }
    return Put(to, {reinterpret_cast<const char*>(window.data()), static_cast<std::size_t>(length)});
}

} // namespace velkar::cli
