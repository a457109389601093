/*
 * Parses the bytes as a checked collision file only to find each cell record's offset, then reads
 * every cell's references straight from the bytes.
 */
#include "tests/insert/CellLists.h"

#include "model/CollisionFileLoader.h"
#include "tests/support/CellPlaces.h"
#include "tests/support/FileBuilder.h"

namespace velkar::test {

std::vector<std::vector<std::uint32_t>> CellLists(const std::vector<std::uint8_t>& bytes) {
    const CollisionFile f = ParseCollisionFile(bytes, ParseDepth::Checked);
    const std::vector<std::int32_t> offsets = CellOffsets(f, bytes);
    std::vector<std::vector<std::uint32_t>> lists(offsets.size());
    // A record holds its count at its offset and its 4-byte references from offset + 16.
    for (std::size_t k = 1; k < lists.size(); ++k)
        for (std::int32_t i = 0; i < I32At(bytes, static_cast<std::size_t>(offsets[k])); ++i)
            lists[k].push_back(static_cast<std::uint32_t>(
                I32At(bytes, static_cast<std::size_t>(offsets[k]) + 16 + 4 * static_cast<std::size_t>(i))));
    return lists;
}

} // namespace velkar::test
