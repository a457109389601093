#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "model/CollisionFile.h"

namespace velkar::test {

// Where each cell record of `f`, parsed from `bytes` keeping its cell
// places, lies: entries 1 ... W x H, entry 0 for no cell.
std::vector<std::int32_t> CellOffsets(const CollisionFile& f, std::span<const std::uint8_t> bytes);

} // namespace velkar::test
