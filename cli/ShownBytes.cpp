#include "cli/ShownBytes.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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
        const std::string shown = escape ? EscapeControls(character) : std::string(character);
        if (shown.size() > kMaxPerByte) throw std::logic_error("a byte's text is longer than expected");
        std::memcpy(text_[byte].data(), shown.data(), shown.size());
        length_[byte] = static_cast<std::uint8_t>(shown.size());
        const char self = static_cast<char>(byte);
        if (byte >= 0x20 && byte < 0x7F && shown != std::string_view(&self, 1)) plainAscii_ = false;
    }
}

namespace {

// Whether the eight bytes of `word` are all printable ASCII (0x20 ... 0x7E),
// which every page shows as themselves.
bool AllPrintableAscii(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101, kHighs = 0x8080808080808080;
    const std::uint64_t below = (word - 0x20 * kOnes) & ~word;         // a byte below 0x20
    const std::uint64_t rubout = word ^ (0x7F * kOnes);
    const std::uint64_t del = (rubout - kOnes) & ~rubout;             // a byte of 0x7F
    return ((word | below | del) & kHighs) == 0;
}

} // namespace

char* ShownBytes::Put(char* to, std::string_view raw) const {
    std::size_t i = 0;
    // Most names are mostly plain ASCII: eight such bytes go as they are.
    if (plainAscii_)
        for (std::uint64_t word; i + 8 <= raw.size(); i += 8) {
            std::memcpy(&word, raw.data() + i, 8);
            if (!AllPrintableAscii(word)) break;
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

char* ShownBytes::PutName(char* to, ObjectName window) const {
#ifdef __SSE2__
    // The window in two overlapping halves, as VisibleName reads it: where
    // its first NUL is, and whether every byte before it is printable ASCII.
    static_assert(layout::kNameWindow > 16 && layout::kNameWindow <= 32);
    constexpr int kTail = layout::kNameWindow - 16;
    const auto* data = reinterpret_cast<const char*>(window.data());
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + kTail));
    const auto mask = [](__m128i lanes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes)); };
    // Signed, bytes above 0x7F are below 0x20 too.
    const auto printable = [](__m128i bytes) {
        return _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)), _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
    };
    const __m128i zero = _mm_setzero_si128();
    const std::uint32_t nuls = mask(_mm_cmpeq_epi8(head, zero)) | mask(_mm_cmpeq_epi8(tail, zero)) << kTail;
    const std::uint32_t plain = mask(printable(head)) | mask(printable(tail)) << kTail;
    const int length = nuls ? std::countr_zero(nuls) : layout::kNameWindow;
    const std::uint32_t name = (std::uint32_t{1} << length) - 1;
    if (plainAscii_ && (plain & name) == name) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + kTail), tail);
        return to + length;
    }
    return Put(to, {data, static_cast<std::size_t>(length)});
#else
    return Put(to, VisibleName(window));
#endif
}

} // namespace velkar::cli
