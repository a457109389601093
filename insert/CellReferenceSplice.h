#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "model/CellLookup.h"
#include "model/CollisionFile.h"
#include "storage/ByteSplice.h"

namespace velkar {

// The cells whose records list `reference`, ascending, read from `bytes` (the
// file that `file` was loaded from, keeping its cell places). Throws
// FormatError when the places are missing or a cell record does not lie in
// `bytes` where they put it (see CellLookup).
std::vector<std::int32_t> CellsListing(const CollisionFile& file, std::span<const std::uint8_t> bytes,
                                       std::uint32_t reference);

// The splice that takes every copy of `reference` out of cell `k`'s record:
// the count drops by the copies, the other references close up, and the
// record's last bytes go as far as its size shrinks beyond the words taken
// out (the filler that an insertion adds, taken away again). The splice
// replaces the whole record. Throws FormatError as CellsListing.
// Cells are best asked for in ascending order (see CellLookup::at).
ByteSplice CellWithoutReference(CellLookup& cells, std::int32_t k, std::uint32_t reference);

// The splice that enters `reference` in front of cell `k`'s references, as an
// insertion does: the count grows by one, the reference goes to the record's
// byte 16, and four filler bytes follow the old record when its size grows by
// 8. The splice replaces the whole record. Throws FormatError as
// CellsListing, and when the cell already holds 5000 references.
ByteSplice CellWithReference(CellLookup& cells, std::int32_t k, std::uint32_t reference);

} // namespace velkar
