#pragma once
#include <cstdint>
#include <span>

#include "model/ByteReader.h"
#include "model/CollisionFile.h"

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

    // Cell `k` (1 ... W x H): where its record lies and its count. Walks
    // forward from the cell asked for last when `k` lies ahead of it in the
    // same stretch of the index, else from the index, so that cells asked for
    // in ascending order cost one walk in all. Throws FormatError when `k`
    // lies outside the grid, a record walked over does not lie in the bytes,
    // or its count is not the one the parse kept.
    CellPlace at(std::int32_t k);

    // The bytes of cell `k`'s record; throws as at().
    std::span<const std::uint8_t> record(std::int32_t k);

    std::int32_t cells() const { return cells_; }

private:
    const CollisionFile& file_;
    std::span<const std::uint8_t> bytes_;
    ByteReader reader_;
    std::int64_t origin_; // the file offset of bytes_[0]
    std::int32_t cells_;
    std::int32_t k_ = 0; // the cell found last, at p_ in bytes_; 0 before the first
    std::int64_t p_ = 0;
};

} // namespace velkar
