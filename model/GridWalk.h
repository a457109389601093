#pragma once
// The one walk over a file's cell grid: each record's place follows from the
// count of the one before it, so every reader that needs a cell, or checks
// the grid, walks it front to back once, keeping only what it needs.
#include <cstdint>

#include "model/ByteReader.h"
#include "model/Layout.h"

namespace velkar {

// Throws the FormatError that refuses cell `k`, whose record at `offset`
// failed the walk's quick check: its count lies past the end, is negative,
// overflows the record size, or the record runs past the end.
[[noreturn]] void RefuseCell(const ByteReader& reader, std::int32_t k, std::int64_t offset);

// Walks `cells` cell records from `gridStart`, checking that each lies
// inside `reader`'s bytes, and calls visit(k, offset, count) for cells
// 1 ... `cells` in file order; a visit returning false ends the walk there.
// Returns where the walk ended: past the last record visited. Throws
// FormatError (see RefuseCell) at the first record refused.
template <class Visit>
std::int64_t WalkCellGrid(const ByteReader& reader, std::int64_t gridStart, std::int32_t cells, Visit&& visit) {
    constexpr std::int64_t kPrefetchDistance = 4096;
    constexpr std::int32_t kStretch = 4096;
    const std::int64_t size = reader.size();
    std::int64_t p = gridStart;
    // Each record's place comes from the count before it, so a walk waits
    // for every count it reads. Where most cells are empty, the next record
    // is guessed to lie 16 bytes on, and the processor reads ahead on the
    // guess; where they are not, guesses that fail cost more than waiting.
    // What the last stretch of cells held decides for the next.
    bool mostlyEmpty = true;
    for (std::int32_t k = 1; k <= cells;) {
        const std::int32_t last = cells - k < kStretch ? cells : k + kStretch - 1;
        std::int32_t filled = 0;
        for (; k <= last; ++k) {
            reader.prefetch(p + kPrefetchDistance);
            if (p < 0 || p > size - layout::kCellHeaderSize) RefuseCell(reader, k, p);
            const std::uint32_t n = reader.word(p);
            if (mostlyEmpty && n == 0) {
                if (!visit(k, p, 0)) return p + layout::kCellHeaderSize;
                p += layout::kCellHeaderSize;
                continue;
            }
            if (n > static_cast<std::uint32_t>(layout::kMaxSizedReferenceCount)) RefuseCell(reader, k, p);
            const std::int64_t recordSize = layout::CellRecordSize(static_cast<std::int32_t>(n));
            if (recordSize > size - p) RefuseCell(reader, k, p);
            filled += n != 0 ? 1 : 0;
            if (!visit(k, p, static_cast<std::int32_t>(n))) return p + recordSize;
            p += recordSize;
        }
        mostlyEmpty = filled < kStretch / 4;
    }
    return p;
}

} // namespace velkar
