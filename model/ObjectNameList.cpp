#include "model/ObjectNameList.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <bit>
#include <cstring>
#include <string_view>

namespace velkar {

std::string_view VisibleName(ObjectName name) {
    const auto* data = reinterpret_cast<const char*>(name.data());
#ifdef __SSE2__
    // Called once a name for a million names: two overlapping 16-byte
    // compares cover the 30-byte window without a call.
    static_assert(layout::kNameWindow > 16 && layout::kNameWindow <= 32);
    const __m128i zero = _mm_setzero_si128();
    const auto head = static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data)), zero)));
    const auto tail = static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + layout::kNameWindow - 16)), zero)));
    const std::uint32_t nuls = head | (tail << (layout::kNameWindow - 16));
    return {data, nuls ? static_cast<std::size_t>(std::countr_zero(nuls)) : name.size()};
#else
    const void* nul = std::memchr(data, 0, name.size());
    return {data, nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data) : name.size()};
#endif
}

} // namespace velkar
