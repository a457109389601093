#pragma once
#include <cstdint>
#include <span>

#include "insert/CubeInsertion.h"
#include "insert/InsertionPlan.h"
#include "model/CollisionFile.h"
#include "storage/AtomicReplace.h"

namespace velkar {

// Writes the file that `plan` makes of `old` (the bytes `loaded` was read
// from) into `sink`, in file order and in one walk over the grid: long
// unchanged stretches straight from `old`, changed bytes through one small
// reused buffer. Reports each footprint cell to `progress`, (0, M) first.
// Returns how the footprint's records grew, for SetGrowth. Throws what the
// sink throws, and FormatError as MakeInsertionPlan refuses a footprint cell
// (full, or not where `loaded` has it) when it reaches that cell.
GrownFootprint WriteFileWithCube(const CollisionFile& loaded, std::span<const std::uint8_t> old,
                                 const InsertionPlan& plan, ByteSink& sink, const InsertProgress& progress = {});

} // namespace velkar
