#pragma once
// The slow, literal way to insert a cube, kept as the yardstick for the
// one-pass rewrite: the bytes are shifted step by step in a vector, the file is
// parsed again, and each footprint cell gets its reference in a pass of its
// own followed by a fresh walk of the cell grid.
#include <cstdint>
#include <vector>

#include "insert/CubeInsertion.h"
#include "model/CollisionFile.h"

namespace velkar::test {

// `bytes` (the file that `loaded` describes) after inserting `input` the
// literal way; with ClipToGrid the footprint is found by a scan of the columns and rows.
std::vector<std::uint8_t> InsertCubeLiterally(const CollisionFile& loaded, std::vector<std::uint8_t> bytes,
                                              const CubeInput& input, OutsideGrid outsideGrid = OutsideGrid::NoCells);

} // namespace velkar::test
