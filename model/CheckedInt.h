#pragma once
// 32-bit signed arithmetic for offsets and counts taken from the file: an
// overflow is a refusal of the file, never a wrap-around.
#include <cstdint>
#include <string>

#include "model/FormatError.h"

namespace velkar {

// a + b; throws FormatError naming `what` when the sum leaves the 32-bit range.
inline std::int32_t CheckedAdd(std::int32_t a, std::int32_t b, const std::string& what, std::int64_t offset = -1) {
    std::int32_t r;
    if (__builtin_add_overflow(a, b, &r))
        throw FormatError(ErrorKind::Overflow,
                          what + " overflows 32-bit arithmetic (" + std::to_string(a) + " + " + std::to_string(b) + ")",
                          offset);
    return r;
}

// a * b; throws FormatError naming `what` when the product leaves the 32-bit range.
inline std::int32_t CheckedMul(std::int32_t a, std::int32_t b, const std::string& what, std::int64_t offset = -1) {
    std::int32_t r;
    if (__builtin_mul_overflow(a, b, &r))
        throw FormatError(ErrorKind::Overflow,
                          what + " overflows 32-bit arithmetic (" + std::to_string(a) + " x " + std::to_string(b) + ")",
                          offset);
    return r;
}

} // namespace velkar
