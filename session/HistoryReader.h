#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace velkar {

// A history file that cannot be trusted: cut short, damaged, of another
// version or of another file.
class HistoryDamaged : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads a history file's little-endian values in order, never past its end:
// every read that would throws HistoryDamaged.
class HistoryReader {
public:
    explicit HistoryReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::size_t left() const { return bytes_.size() - at_; }
    std::uint64_t u64() { return number(8); }
    std::uint32_t u32() { return static_cast<std::uint32_t>(number(4)); }
    std::int64_t i64() { return static_cast<std::int64_t>(u64()); }
    // A count of items each at least `itemSize` bytes long: no more than the
    // bytes left can hold.
    std::size_t count(std::size_t itemSize) {
        const std::size_t n = u32();
        if (n > left() / itemSize) throw HistoryDamaged("a count reaches past the end of the history");
        return n;
    }
    // A length-prefixed run of bytes.
    std::vector<std::uint8_t> bytes() {
        const std::span<const std::uint8_t> b = take(count(1));
        return {b.begin(), b.end()};
    }
    std::string text() {
        const std::span<const std::uint8_t> b = take(count(1));
        return {b.begin(), b.end()};
    }
    std::span<const std::uint8_t> take(std::size_t length) {
        if (length > left()) throw HistoryDamaged("the history ends early");
        const std::span<const std::uint8_t> b = bytes_.subspan(at_, length);
        at_ += length;
        return b;
    }

private:
    std::uint64_t number(std::size_t length) {
        const std::span<const std::uint8_t> b = take(length);
        std::uint64_t v = 0;
        for (std::size_t i = length; i-- > 0;) v = (v << 8) | b[i];
        return v;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t at_ = 0;
};

} // namespace velkar
