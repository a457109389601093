#pragma once
// The one way the program reads the collision file's bytes: every read is
// checked against the bytes that remain, and numbers are decoded
// little-endian by shifts, whatever the host's byte order.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "model/FormatError.h"

namespace velkar {

// The little-endian 32-bit word at `p`, whose four bytes the caller has
// checked to be there.
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

    // Throws FormatError unless `length` bytes from `offset` lie inside the data.
    void require(std::int64_t offset, std::int64_t length, const std::string& what) const {
        if (offset < 0)
            throw FormatError(ErrorKind::PastEnd,
                              what + " at offset " + std::to_string(offset) + " lies before the start of the file",
                              offset);
        if (length < 0 || offset > size() || size() - offset < length)
            throw FormatError(ErrorKind::PastEnd,
                              what + " at offset " + std::to_string(offset) + " runs past the end of the file (" +
                                  std::to_string(size()) + " bytes)",
                              offset);
    }

    // Whether `length` bytes from `offset` lie inside the data; for hot loops
    // that make a message only when a check fails.
    bool fits(std::int64_t offset, std::int64_t length) const {
        return offset >= 0 && length >= 0 && offset <= size() && size() - offset >= length;
    }
    // The little-endian 32-bit word at `offset`, which the caller has checked
    // with fits(); makes no message.
    std::uint32_t word(std::int64_t offset) const { return LoadU32(bytes_.data() + offset); }

    // Hints that the bytes at `offset` will soon be read, when they lie inside
    // the data; for a walk whose next offset depends on what it reads.
    void prefetch(std::int64_t offset) const {
        const std::uint8_t* data = bytes_.data();
        if (offset >= 0 && offset < size()) __builtin_prefetch(data + offset);
    }

    // The little-endian 32-bit word at `offset`; throws FormatError past the end.
    std::uint32_t u32(std::int64_t offset, const std::string& what) const {
        require(offset, 4, what);
        return word(offset);
    }
    // The little-endian 32-bit signed integer at `offset`; throws past the end.
    std::int32_t i32(std::int64_t offset, const std::string& what) const {
        return static_cast<std::int32_t>(u32(offset, what));
    }
    // The little-endian 32-bit float at `offset`; throws past the end.
    float f32(std::int64_t offset, const std::string& what) const { return std::bit_cast<float>(u32(offset, what)); }
    // `length` bytes from `offset`; throws FormatError past the end.
    std::span<const std::uint8_t> bytes(std::int64_t offset, std::int64_t length, const std::string& what) const {
        require(offset, length, what);
        return bytes_.subspan(static_cast<std::size_t>(offset), static_cast<std::size_t>(length));
    }

private:
    std::span<const std::uint8_t> bytes_;
};

// Little-endian encoders for the writers.
inline void PutU32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
inline void PutI32(std::uint8_t* p, std::int32_t v) { PutU32(p, static_cast<std::uint32_t>(v)); }
inline void PutF32(std::uint8_t* p, float v) { PutU32(p, std::bit_cast<std::uint32_t>(v)); }

} // namespace velkar
