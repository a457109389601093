#include "insert/InsertionWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "insert/CellRecordSizeTable.h"
#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/FormatError.h"

namespace velkar {
namespace {

using namespace layout;

// Stretches of this size or more go to the sink as they stand, in pieces of
// at most kPiece (so that a sink can give back the pages it has written);
// smaller ones and new bytes gather in the buffer until it holds as much. A
// sink that buffers writes itself then passes them straight on.
constexpr std::size_t kChunk = std::size_t{1} << 20;
constexpr std::size_t kPiece = std::size_t{4} << 20;

class StreamOut {
public:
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
                sink_.write(stretch.subspan(at, piece));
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
        const std::size_t grown = record.size() + kCellReferenceSize + (filler ? 4 : 0);
        if (grown >= kChunk) { // more references than any cell holds; kept simple
            i32(count + 1);
            copy(from + 4, from + kCellHeaderSize);
            i32(static_cast<std::int32_t>(reference));
            copy(from + kCellHeaderSize, from + size);
            if (filler) byte(kCellFiller, 4);
            return;
        }
        std::uint8_t* to = buffer_.get() + used_; // used_ < kChunk: it fits in 2 kChunk
        PutI32(to, count + 1);
        std::memcpy(to + 4, record.data() + 4, kCellHeaderSize - 4);
        PutI32(to + kCellHeaderSize, static_cast<std::int32_t>(reference));
        std::memcpy(to + kCellHeaderSize + kCellReferenceSize, record.data() + kCellHeaderSize,
                    record.size() - kCellHeaderSize);
        if (filler) std::memset(to + record.size() + kCellReferenceSize, kCellFiller, 4);
        used_ += grown;
        if (used_ >= kChunk) flush();
    }
    void flush() {
        if (used_ == 0) return;
        sink_.write({buffer_.get(), used_});
        written_ += static_cast<std::int64_t>(used_);
        used_ = 0;
    }
    std::int64_t position() const { return written_ + static_cast<std::int64_t>(used_); }

private:
    ByteSink& sink_;
    std::span<const std::uint8_t> old_;
    std::unique_ptr<std::uint8_t[]> buffer_; // reused for every stretch of new bytes
    std::size_t used_ = 0;
    std::int64_t written_ = 0;
};

} // namespace

void WriteFileWithCube(const CollisionFile& loaded, std::span<const std::uint8_t> old, const InsertionPlan& plan,
                       ByteSink& sink, const InsertProgress& progress) {
    const auto M = static_cast<std::int32_t>(plan.cells.size());
    if (progress) progress(0, M);
    StreamOut out(sink, old);

    // Header with the new DataOffset and ObjectCount, then the name table
    // (every entry moved by 4) and the new entry.
    out.copy(0, kDataOffsetField);
    out.i32(plan.newDataOffset);
    out.i32(plan.N + 1);
    out.copy(kObjectCountField + 4, kNameOffsetTable);
    out.i32s(loaded.NameOffsets, kNameOffsetEntrySize);
    out.i32(plan.B + kNameOffsetEntrySize); // the new name record follows the moved ones
    // The moved name records; the last byte before the new record ends the
    // last old name, whatever stood there.
    if (plan.B > plan.E) {
        out.copy(plan.E, plan.B - 1);
        out.byte(0);
    }
    out.i32(kNewNameRecordTag);
    out.append(reinterpret_cast<const std::uint8_t*>(plan.name.data()), plan.name.size());
    out.byte(0);

    // Descriptor, with the new CubeCount, and the sections up to the end of
    // the Cube section; then the new cube record.
    const std::int32_t cubeCountAt = plan.B + Info(CollisionKind::Cube).countField;
    out.copy(plan.B, cubeCountAt);
    out.i32(loaded.CubeCount + 1);
    out.copy(cubeCountAt + 4, plan.P);
    out.byte(kCubeCode);
    out.byte(0, 2);
    out.byte(plan.material);
    out.i32(plan.N);
    for (float v : {plan.box.minX, plan.box.minY, plan.box.minZ, plan.box.maxX, plan.box.maxY, plan.box.maxZ})
        out.f32(v);

    // The rest, with each footprint cell's record grown by the new reference.
    const auto& sizes = BuildCellRecordSizeTable();
    CellLookup cells(loaded, old);
    std::int32_t from = plan.P;
    std::int32_t m = 0;
    for (const std::int32_t k : plan.cells) {
        const CellPlace place = cells.at(k);
        const std::int32_t o = place.offset;
        const std::int32_t n = place.count;
        const std::int32_t S = sizes[static_cast<std::size_t>(n)];
        out.copy(from, o);
        out.grownCell(o, n, S, plan.reference, sizes[static_cast<std::size_t>(n) + 1] - S == 8);
        from = o + S;
        if (progress) progress(++m, M);
    }
    out.copy(from, plan.T);
    out.flush();
    if (out.position() != plan.newSize)
        throw FormatError("the rewritten file has " + std::to_string(out.position()) + " bytes instead of " +
                          std::to_string(plan.newSize));
}

} // namespace velkar
