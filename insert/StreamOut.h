#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>

#include "model/ByteReader.h"
#include "model/Layout.h"
#include "storage/AtomicReplace.h"

namespace velkar {

// Writes a new file to a sink as stretches of an old one and new bytes,
// which gather in a buffer and go on a megabyte at a time: a rewrite that
// puts a few bytes into each of a million cells makes few writes.
class StreamOut {
public:
    // Stretches of this size or more go to the sink as they stand, in pieces
    // of at most kPiece (so that a sink can give back the pages it has
    // written); smaller ones and new bytes gather in the buffer until it
    // holds as much. A sink that buffers writes itself then passes them
    // straight on.
    static constexpr std::size_t kChunk = std::size_t{1} << 20;
    static constexpr std::size_t kPiece = std::size_t{4} << 20;

    StreamOut(ByteSink& sink, std::span<const std::uint8_t> old)
        : sink_(sink), old_(old), buffer_(std::make_unique_for_overwrite<std::uint8_t[]>(2 * kChunk)) {}
    // Old bytes [from, to).
    void copy(std::int64_t from, std::int64_t to) {
        if (from == to) return;
        const auto stretch = old_.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
        if (stretch.size() >= kChunk) {
            flush();
            for (std::size_t at = 0; at < stretch.size(); at += kPiece) {
                // A last piece shorter than kChunk joins the one before it.
                const std::size_t left = stretch.size() - at;
                const std::size_t piece = left < kPiece + kChunk ? left : kPiece;
                sink_.writeLasting(stretch.subspan(at, piece));
                written_ += static_cast<std::int64_t>(piece);
                if (piece == left) break;
            }
            return;
        }
        append(stretch.data(), stretch.size());
    }
    void i32(std::int32_t v) {
        std::uint8_t b[4];
        PutI32(b, v);
        append(b, 4);
    }
    // `values`, each plus `add`, as the name table holds them: written in
    // the buffer a block at a time, since a table holds a million entries.
    void i32s(std::span<const std::int32_t> values, std::int32_t add) {
        while (!values.empty()) {
            const std::size_t room = (2 * kChunk - used_) / 4;
            const std::size_t count = std::min(room, values.size());
            std::uint8_t* to = buffer_.get() + used_;
            for (std::size_t i = 0; i < count; ++i) PutI32(to + 4 * i, values[i] + add);
            used_ += 4 * count;
            values = values.subspan(count);
            if (used_ >= kChunk) flush();
        }
    }
    void f32(float v) {
        std::uint8_t b[4];
        PutF32(b, v);
        append(b, 4);
    }
    void byte(std::uint8_t v, std::size_t count = 1) {
        for (std::size_t i = 0; i < count; ++i) append(&v, 1);
    }
    // Gathers `length` bytes; the buffer is passed on once it holds kChunk.
    void append(const std::uint8_t* data, std::size_t length) {
        if (length >= kChunk) {
            flush();
            sink_.write({data, length});
            written_ += static_cast<std::int64_t>(length);
            return;
        }
        std::memcpy(buffer_.get() + used_, data, length); // used_ < kChunk: it fits in 2 kChunk
        used_ += length;
        if (used_ >= kChunk) flush();
    }
    // The old cell record of `size` bytes at `from`, holding `count`
    // references, grown by `reference` in front of them (and 4 filler bytes
    // when `filler`): built in the buffer at once, since a footprint can
    // span a million cells.
    void grownCell(std::int64_t from, std::int32_t count, std::int32_t size, std::uint32_t reference, bool filler) {
        const auto record = old_.subspan(static_cast<std::size_t>(from), static_cast<std::size_t>(size));
        const std::size_t grown = record.size() + layout::kCellReferenceSize + (filler ? 4 : 0);
        if (grown >= kChunk) { // more references than any cell holds; kept simple
            i32(count + 1);
            copy(from + 4, from + layout::kCellHeaderSize);
            i32(static_cast<std::int32_t>(reference));
            copy(from + layout::kCellHeaderSize, from + size);
            if (filler) byte(layout::kCellFiller, 4);
            return;
        }
        std::uint8_t* to = buffer_.get() + used_; // used_ < kChunk: it fits in 2 kChunk
        PutI32(to, count + 1);
        std::memcpy(to + 4, record.data() + 4, layout::kCellHeaderSize - 4);
        PutI32(to + layout::kCellHeaderSize, static_cast<std::int32_t>(reference));
        // Most cells hold a few references: their tail goes as one stretch of
        // kShortTail bytes where the old bytes reach so far, and what it
        // copies past the tail is written over next. A copy of a length known
        // only here would cost a call for every cell.
        std::uint8_t* tailTo = to + layout::kCellHeaderSize + layout::kCellReferenceSize;
        const std::size_t tail = record.size() - layout::kCellHeaderSize;
        if (tail <= kShortTail && old_.size() - static_cast<std::size_t>(from) - layout::kCellHeaderSize >= kShortTail)
            std::memcpy(tailTo, record.data() + layout::kCellHeaderSize, kShortTail);
        else std::memcpy(tailTo, record.data() + layout::kCellHeaderSize, tail);
        if (filler) std::memset(to + record.size() + layout::kCellReferenceSize, layout::kCellFiller, 4);
        used_ += grown;
        if (used_ >= kChunk) flush();
    }
    // The old cell record at `from`, holding `count` (at least 1)
    // references, without its first reference: `size` bytes, the size of a
    // record of count - 1 references, built in the buffer at once.
    void shrunkCell(std::int64_t from, std::int32_t count, std::int32_t size) {
        const auto record = old_.subspan(static_cast<std::size_t>(from),
                                         static_cast<std::size_t>(size) + layout::kCellReferenceSize);
        if (static_cast<std::size_t>(size) >= kChunk) { // more references than any cell holds; kept simple
            i32(count - 1);
            copy(from + 4, from + layout::kCellHeaderSize);
            copy(from + layout::kCellHeaderSize + layout::kCellReferenceSize, from + layout::kCellReferenceSize + size);
            return;
        }
        std::uint8_t* to = buffer_.get() + used_; // used_ < kChunk: it fits in 2 kChunk
        PutI32(to, count - 1);
        std::memcpy(to + 4, record.data() + 4, layout::kCellHeaderSize - 4);
        std::memcpy(to + layout::kCellHeaderSize, record.data() + layout::kCellHeaderSize + layout::kCellReferenceSize,
                    static_cast<std::size_t>(size) - layout::kCellHeaderSize);
        used_ += static_cast<std::size_t>(size);
        if (used_ >= kChunk) flush();
    }
    // The little-endian words of old bytes [from, from + 4 count), each plus
    // `add`, a block at a time, as i32s.
    void movedI32s(std::int64_t from, std::size_t count, std::int32_t add) {
        const std::uint8_t* words = old_.data() + from;
        while (count > 0) {
            const std::size_t n = std::min((2 * kChunk - used_) / 4, count);
            std::uint8_t* to = buffer_.get() + used_;
            for (std::size_t i = 0; i < n; ++i)
                PutI32(to + 4 * i, static_cast<std::int32_t>(LoadU32(words + 4 * i)) + add);
            used_ += 4 * n;
            words += 4 * n;
            count -= n;
            if (used_ >= kChunk) flush();
        }
    }
    void flush() {
        if (used_ == 0) return;
        sink_.write({buffer_.get(), used_});
        written_ += static_cast<std::int64_t>(used_);
        used_ = 0;
    }
    std::int64_t position() const { return written_ + static_cast<std::int64_t>(used_); }

private:
    static constexpr std::size_t kShortTail = 32;
    ByteSink& sink_;
    std::span<const std::uint8_t> old_;
    std::unique_ptr<std::uint8_t[]> buffer_; // reused for every stretch of new bytes
    std::size_t used_ = 0;
    std::int64_t written_ = 0;
};

} // namespace velkar
