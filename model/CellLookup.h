#pragma once
#include <cstdint>
#include <span>

#include "model/ByteReader.h"
#include "model/CollisionFile.h"
#include "model/Layout.h"

namespace velkar {

// A cell record's place: its offset and its reference count.
struct CellPlace {
    std::int32_t offset;
    std::int32_t count;
};

// Where the cell records of a file lie in its bytes, walked from its CellIndex.
class CellLookup {
public:
    // For `file`, parsed from `bytes`, which must outlive this. Throws
    // FormatError when `file` keeps no cell places or `bytes` are not the
    // size it was parsed from.
    CellLookup(const CollisionFile& file, std::span<const std::uint8_t> bytes);
    // For the stretch of `file`'s bytes that starts at offset `origin`, held
    // by `stretch`, which must outlive this: at() and record() find only the
    // cells whose walk and record lie inside it, and give file offsets.
    // Throws FormatError when `file` keeps no cell places or the stretch does
    // not lie inside the size it was parsed from.
    CellLookup(const CollisionFile& file, std::span<const std::uint8_t> stretch, std::int64_t origin);

    // Cell `k` (1 ... W x H): where its record lies and its count. Steps on
    // from the cell asked for last when `k` is the next one, walks forward
    // from it when `k` lies ahead of it in the same stretch of the index, else
    // from the index, so that cells asked for in ascending order cost one
    // walk in all. Throws FormatError when `k` lies outside the grid, a record
    // walked over does not lie in the bytes, or its count is not the one the
    // parse kept.
    CellPlace at(std::int32_t k) {
        // The cell after the last one found, which was checked then: a
        // footprint asks for whole rows of them, so this step is inline.
        if (k_ != 0 && k == k_ + 1 && k <= cells_ && file_.CellReferenceCounts.empty()) {
            const std::int64_t p = p_ + layout::CellRecordSize(n_);
            if (reader_.fits(p, layout::kCellHeaderSize)) {
                const auto n = static_cast<std::int32_t>(reader_.word(p));
                if (n >= 0 && n <= layout::kMaxSizedReferenceCount && reader_.fits(p, layout::CellRecordSize(n))) {
                    k_ = k;
                    p_ = p;
                    n_ = n;
                    return {static_cast<std::int32_t>(origin_ + p), n};
                }
            }
        }
        return walkTo(k);
    }

    // The bytes of cell `k`'s record; throws as at().
    std::span<const std::uint8_t> record(std::int32_t k);

    std::int32_t cells() const { return cells_; }

private:
    // at() for any cell: walks there from the last one or the index.
    CellPlace walkTo(std::int32_t k);

    const CollisionFile& file_;
    std::span<const std::uint8_t> bytes_;
    ByteReader reader_;
    std::int64_t origin_; // the file offset of bytes_[0]
    std::int32_t cells_;
    std::int32_t k_ = 0; // the cell found last, at p_ in bytes_; 0 before the first
    std::int64_t p_ = 0;
    std::int32_t n_ = 0; // its count
};

} // namespace velkar
