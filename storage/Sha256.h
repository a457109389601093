#pragma once
// SHA-256 (FIPS 180-4), the proof of what a recovery file holds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace velkar {

class Sha256 {
public:
    using Digest = std::array<std::uint8_t, 32>;

    // Adds `bytes` to what is hashed.
    void update(std::span<const std::uint8_t> bytes);
    // The digest of everything added; the object is used up.
    Digest finish();

    // The digest of `bytes`.
    static Digest Of(std::span<const std::uint8_t> bytes);
    // `digest` as 64 lowercase hexadecimal digits.
    static std::string Hex(const Digest& digest);

private:
    void block(const std::uint8_t* data);
    std::array<std::uint32_t, 8> state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                        0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::array<std::uint8_t, 64> pending_{};
    std::size_t pendingSize_ = 0;
    std::uint64_t length_ = 0; // bytes added
};

} // namespace velkar
