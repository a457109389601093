/*
 * Builds a cell-offset table by asking CellLookup for cells 1 to cells() in turn, after a leading
 * 0 for no cell.
 */
#include "tests/support/CellPlaces.h"

#include "model/CellLookup.h"

namespace velkar::test {

std::vector<std::int32_t> CellOffsets(const CollisionFile& f, std::span<const std::uint8_t> bytes) {
    CellLookup cells(f, bytes);
    std::vector<std::int32_t> offsets{0};
    for (std::int32_t k = 1; k <= cells.cells(); ++k) offsets.push_back(cells.at(k).offset);
    return offsets;
}

} // namespace velkar::test
