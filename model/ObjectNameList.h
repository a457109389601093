#pragma once
// The object names of a file, kept as positions: each name's 30-byte window
// is read from one kept copy of the bytes the windows cover, so that a file
// whose many entries all lead to one name costs no copy per entry.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "model/ByteReader.h"
#include "model/Layout.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace velkar {

// The fixed window of 30 bytes the loader reads from a name record's offset 4.
using ObjectName = std::span<const std::uint8_t, layout::kNameWindow>;

// The file's bytes from `base` on, covering every name window: a copy, or
// (with `inPlace`) the file's own bytes, which must outlive this.
struct NameBytes {
    std::vector<std::uint8_t> bytes;
    std::int64_t base = 0;
    std::span<const std::uint8_t> inPlace;
    std::span<const std::uint8_t> all() const {
        return inPlace.data() ? inPlace : std::span<const std::uint8_t>(bytes);
    }
};

// The windows of the names, in name-table order; empty when a parse kept no names.
class ObjectNameList {
public:
    class iterator {
    public:
        using value_type = ObjectName;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const ObjectNameList* list, std::size_t i) : list_(list), i_(i) {}
        ObjectName operator*() const { return (*list_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        iterator operator++(int) {
            iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const iterator& other) const { return i_ == other.i_; }

    private:
        const ObjectNameList* list_ = nullptr;
        std::size_t i_ = 0;
    };

    // The windows through plain pointers, for a loop over many names: one
    // that writes through char* would read the list's members again for
    // every name. Valid while the list is.
    class Windows {
    public:
        ObjectName operator[](std::size_t i) const {
            return ObjectName(bytes_ + (std::int64_t{offsets_[i]} + shift_), layout::kNameWindow);
        }

    private:
        friend class ObjectNameList;
        const std::uint8_t* bytes_ = nullptr;
        const std::int32_t* offsets_ = nullptr;
        std::int64_t shift_ = 0;
    };
    // Only when size() is not 0.
    Windows windows() const {
        Windows w;
        w.bytes_ = bytes_->all().data();
        w.offsets_ = offsets_->data();
        w.shift_ = layout::kNameRecordPrefix - bytes_->base;
        return w;
    }

    std::size_t size() const { return bytes_ ? offsets_->size() : 0; }
    bool empty() const { return size() == 0; }
    // Window i; i must be below size().
    ObjectName operator[](std::size_t i) const {
        const std::int64_t at = std::int64_t{(*offsets_)[i]} + layout::kNameRecordPrefix - bytes_->base;
        return ObjectName(bytes_->all().data() + at, layout::kNameWindow);
    }
    ObjectName back() const { return (*this)[size() - 1]; }
    // The bytes from the first window's start to the last one's end; empty
    // when no names were kept.
    std::span<const std::uint8_t> coveredBytes() const {
        return bytes_ ? bytes_->all() : std::span<const std::uint8_t>();
    }
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    friend struct NameTable;
    const std::vector<std::int32_t>* offsets_ = nullptr;
    std::shared_ptr<const NameBytes> bytes_;
};

// The name table of a file and the names it leads to. Copies and moves keep
// ObjectNames reading their own NameOffsets.
struct NameTable {
    std::vector<std::int32_t> NameOffsets; // 0 ... N - 1
    ObjectNameList ObjectNames;            // 0 ... N - 1, when the names were kept

    NameTable() { bind(); }
    NameTable(const NameTable& other) : NameOffsets(other.NameOffsets), ObjectNames(other.ObjectNames) { bind(); }
    NameTable(NameTable&& other) noexcept
        : NameOffsets(std::move(other.NameOffsets)), ObjectNames(std::move(other.ObjectNames)) {
        bind();
        other.bind();
    }
    NameTable& operator=(const NameTable& other) {
        NameOffsets = other.NameOffsets;
        ObjectNames = other.ObjectNames;
        bind();
        return *this;
    }
    NameTable& operator=(NameTable&& other) noexcept {
        NameOffsets = std::move(other.NameOffsets);
        ObjectNames = std::move(other.ObjectNames);
        bind();
        other.bind();
        return *this;
    }

    // Shows the names through `bytes`, which must cover the window of every
    // entry of NameOffsets.
    void KeepNameBytes(std::shared_ptr<const NameBytes> bytes) { ObjectNames.bytes_ = std::move(bytes); }
    // The kept bytes, or null when the names were not kept.
    const std::shared_ptr<const NameBytes>& KeptNameBytes() const { return ObjectNames.bytes_; }

private:
    void bind() { ObjectNames.offsets_ = &NameOffsets; }
};

// The name as the object list shows it: the window cut at its first NUL.
std::string_view VisibleName(ObjectName name);

// What each byte of a window is, bit i for byte i: NUL, printable ASCII
// (0x20 ... 0x7E), which every code page shows as itself, or a backslash.
struct NameWindowBits {
    std::uint32_t nuls = 0, printable = 0, backslashes = 0;
};
// The bits of `name`'s window, from two 16-byte compares where the machine
// has them; inline, since a million names are read per open.
inline NameWindowBits ScanNameWindow(ObjectName name) {
    const auto* data = reinterpret_cast<const char*>(name.data());
    NameWindowBits bits;
#ifdef __SSE2__
    // The window in two overlapping halves; signed, bytes above 0x7F are
    // below 0x20 too.
    static_assert(layout::kNameWindow > 16 && layout::kNameWindow <= 32);
    constexpr int kTail = layout::kNameWindow - 16;
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + kTail));
    const auto mask = [](__m128i lanes) { return static_cast<std::uint32_t>(_mm_movemask_epi8(lanes)); };
    const auto printable = [](__m128i bytes) {
        return _mm_andnot_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(0x7F)), _mm_cmpgt_epi8(bytes, _mm_set1_epi8(0x1F)));
    };
    const __m128i zero = _mm_setzero_si128();
    bits.nuls = mask(_mm_cmpeq_epi8(head, zero)) | mask(_mm_cmpeq_epi8(tail, zero)) << kTail;
    bits.printable = mask(printable(head)) | mask(printable(tail)) << kTail;
    const __m128i backslash = _mm_set1_epi8('\\');
    bits.backslashes = mask(_mm_cmpeq_epi8(head, backslash)) | mask(_mm_cmpeq_epi8(tail, backslash)) << kTail;
#else
    for (int i = 0; i < layout::kNameWindow; ++i) {
        const auto b = static_cast<std::uint8_t>(data[i]);
        bits.nuls |= std::uint32_t{b == 0} << i;
        bits.printable |= std::uint32_t{b >= 0x20 && b < 0x7F} << i;
        bits.backslashes |= std::uint32_t{b == '\\'} << i;
    }
#endif
    return bits;
}

} // namespace velkar
