#pragma once
// The small pieces that the planners of a change put its splices together from.
#include <cstdint>
#include <span>
#include <vector>

#include "model/ByteReader.h"

namespace velkar {

// A copy of [from, to) of `old`; the caller has checked that it lies inside.
inline std::vector<std::uint8_t> OldBytes(std::span<const std::uint8_t> old, std::int64_t from, std::int64_t to) {
    const auto stretch = old.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    return {stretch.begin(), stretch.end()};
}

// Appends `value` as four little-endian bytes.
inline void AppendI32(std::vector<std::uint8_t>& bytes, std::int32_t value) {
    std::uint8_t b[4];
    PutI32(b, value);
    bytes.insert(bytes.end(), b, b + 4);
}

// Appends `value` as a little-endian float.
inline void AppendF32(std::vector<std::uint8_t>& bytes, float value) {
    std::uint8_t b[4];
    PutF32(b, value);
    bytes.insert(bytes.end(), b, b + 4);
}

} // namespace velkar
