#pragma once
// The one walk over a file's cell grid: each record's place follows from the
// count of the one before it, so every reader that needs a cell, or checks
// the grid, walks it front to back once, keeping only what it needs.
#include <cstdint>
#include <utility>

#include "model/ByteReader.h"
#include "model/Layout.h"

namespace velkar {

// Throws the FormatError that refuses cell `k`, whose record at `offset`
// failed the walk's quick check: its count lies past the end, is negative,
// overflows the record size, or the record runs past the end.
[[noreturn]] void RefuseCell(const ByteReader& reader, std::int32_t k, std::int64_t offset);

// Every how many cells WalkCellGridInBlocks tells its `block` where it stands.
constexpr std::int32_t kWalkBlock = 256;

namespace grid_walk {

// The walk's steps over cells k ... last, the record of cell k at p, each
// guessed to be empty when `mostlyEmpty`; counts the cells with references
// in `filled`. Returns false, with p past the record of the cell whose visit
// said stop, when one did. The guess is a parameter of the loop's code, not
// a value it tests: a compiler may test the count first, and a test of the
// count in a grid of mixed cells is mispredicted every other cell.
template <bool mostlyEmpty, class Visit>
bool WalkCells(const ByteReader& reader, std::int32_t& k, std::int32_t last, std::int64_t& p, std::int32_t& filled,
               Visit& visit) {
    constexpr std::int64_t kPrefetchDistance = 4096;
    const std::int64_t size = reader.size();
    // Worked on in locals, so that the loop keeps them in registers even
    // where this is not inlined.
    std::int64_t at = p;
    std::int32_t full = 0;
    bool goOn = true;
    std::int32_t cell = k;
    for (; cell <= last && goOn; ++cell) {
        reader.prefetch(at + kPrefetchDistance);
        if (at < 0 || at > size - layout::kCellHeaderSize) RefuseCell(reader, cell, at);
        const std::uint32_t n = reader.word(at);
        if constexpr (mostlyEmpty) {
            if (n == 0) {
                goOn = visit(cell, at, 0);
                at += layout::kCellHeaderSize;
                continue;
            }
        }
        if (n > static_cast<std::uint32_t>(layout::kMaxSizedReferenceCount)) RefuseCell(reader, cell, at);
        const std::int64_t recordSize = layout::CellRecordSize(static_cast<std::int32_t>(n));
        if (recordSize > size - at) RefuseCell(reader, cell, at);
        full += n != 0 ? 1 : 0;
        goOn = visit(cell, at, static_cast<std::int32_t>(n));
        at += recordSize;
    }
    k = cell;
    p = at;
    filled += full;
    return goOn;
}

} // namespace grid_walk

// As WalkCellGrid over cells `first` ... `last` alone, the record of cell
// `first` at `start`, and calls block(k, offset) with the place of cell k's
// record, before that record is checked, for k = first, first + kWalkBlock,
// ...: a walk that keeps the place of every kWalkBlock-th cell pays nothing
// per cell for it.
template <class Block, class Visit>
std::int64_t WalkCellRangeInBlocks(const ByteReader& reader, std::int64_t start, std::int32_t first, std::int32_t last,
                                   Block&& block, Visit&& visit) {
    constexpr std::int32_t kStretch = 4096;
    static_assert(kStretch % kWalkBlock == 0);
    std::int64_t p = start;
    // Each record's place comes from the count before it, so a walk waits
    // for every count it reads. Where most cells are empty, the next record
    // is guessed to lie 16 bytes on, and the processor reads ahead on the
    // guess; where they are not, guesses that fail cost more than waiting.
    // What the last stretch of cells held decides for the next.
    bool mostlyEmpty = true;
    for (std::int32_t k = first; k <= last;) {
        const std::int32_t stretchLast = last - k < kStretch ? last : k + kStretch - 1;
        std::int32_t filled = 0;
        while (k <= stretchLast) {
            block(k, p);
            const std::int32_t blockLast = stretchLast - k < kWalkBlock ? stretchLast : k + kWalkBlock - 1;
            const bool goOn = mostlyEmpty ? grid_walk::WalkCells<true>(reader, k, blockLast, p, filled, visit)
                                          : grid_walk::WalkCells<false>(reader, k, blockLast, p, filled, visit);
            if (!goOn) return p;
        }
        mostlyEmpty = filled < kStretch / 4;
    }
    return p;
}

// WalkCellRangeInBlocks over the whole grid: cells 1 ... `cells`, from `gridStart`.
template <class Block, class Visit>
std::int64_t WalkCellGridInBlocks(const ByteReader& reader, std::int64_t gridStart, std::int32_t cells, Block&& block,
                                  Visit&& visit) {
    return WalkCellRangeInBlocks(reader, gridStart, 1, cells, std::forward<Block>(block), std::forward<Visit>(visit));
}

// Walks `cells` cell records from `gridStart`, checking that each lies
// inside `reader`'s bytes, and calls visit(k, offset, count) for cells
// 1 ... `cells` in file order; a visit returning false ends the walk there.
// Returns where the walk ended: past the last record visited. Throws
// FormatError (see RefuseCell) at the first record refused.
template <class Visit>
std::int64_t WalkCellGrid(const ByteReader& reader, std::int64_t gridStart, std::int32_t cells, Visit&& visit) {
    return WalkCellGridInBlocks(
        reader, gridStart, cells, [](std::int32_t, std::int64_t) {}, std::forward<Visit>(visit));
}

} // namespace velkar
