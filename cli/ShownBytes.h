#pragma once
// How `names` prints each byte of a name: its character in the file's code
// page as UTF-8, with control characters and the backslash escaped (see
// EscapeName) unless the names are separated by NUL. One lookup a byte, so that a million names
// print in about the time it takes to read them.
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "model/ObjectNameList.h"
#include "text/CodePageTable.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velkar::cli {

class ShownBytes {
public:
    // Every byte's text is at most this long.
    static constexpr std::size_t kMaxPerByte = 4;

    ShownBytes(const CodePageTable& page, bool escape);

    // Writes `raw` as shown to `to` and returns the end of what it wrote. The
    // text takes at most kMaxPerByte × raw.size() bytes, but up to
    // kMaxPerByte − 1 more bytes after it may be overwritten.
    char* Put(char* to, std::string_view raw) const;

    // Writes the name in `window` (see VisibleName) as shown to `to` and
    // returns the end of what it wrote; it may overwrite up to kNameSlack
    // bytes after that end. A name of plain ASCII, as most are, goes whole;
    // one shorter than 16 bytes, as most are, in one move.
    char* PutName(char* to, ObjectName window) const {
#ifdef __SSE2__
        const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(window.data()));
        const auto mask = [](__m128i lanes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes)); };
        const std::uint32_t nuls = mask(_mm_cmpeq_epi8(head, _mm_setzero_si128()));
        if (plainAscii_ && nuls != 0) {
            // Signed, bytes above 0x7F are below 0x20 too.
            const __m128i shown = _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi8(head, _mm_set1_epi8(0x7F)),
                                                                _mm_cmpeq_epi8(head, escapedAscii_)),
                                                   _mm_cmpgt_epi8(head, _mm_set1_epi8(0x1F)));
            const int length = std::countr_zero(nuls);
            const std::uint32_t name = (std::uint32_t{1} << length) - 1;
            if ((mask(shown) & name) == name) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(to), head);
                return to + length;
            }
        }
#endif
        return PutWindow(to, window);
    }
    static constexpr std::size_t kNameSlack = layout::kNameWindow;

private:
    // PutName for any window.
    char* PutWindow(char* to, ObjectName window) const;

    std::array<std::array<char, kMaxPerByte>, 256> text_{};
    std::array<std::uint8_t, 256> length_{};
    bool plainAscii_ = true;        // printable ASCII but the backslash shows as itself, as in every page so far
    bool backslashAsItself_ = true; // and the backslash too (it is escaped when the controls are)
#ifdef __SSE2__
    // The backslash in every byte when it is escaped; else NUL, which is never inside a name.
    __m128i escapedAscii_ = _mm_setzero_si128();
#endif
};

} // namespace velkar::cli
