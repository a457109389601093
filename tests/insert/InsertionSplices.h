#pragma once
// The change of one cube insertion spelt out as splices, from the plan alone:
// what the tests hold the streamed rewrite, its undo and a batch against.
#include <span>

#include "insert/InsertionPlan.h"
#include "model/CollisionFile.h"
#include "storage/ByteSplice.h"

namespace velkar {

// The change that WriteFileWithCube makes to `old` (the bytes `loaded` was
// read from), as splices of `old`: DataOffset and ObjectCount, the name table
// (every entry moved by 4, and the new one), the new name record, CubeCount,
// the new Cube record, and in each footprint cell its count, the new
// reference and the filler the growth adds. Built from the plan; reads of
// `old` only the bytes the change replaces. ApplySplices(old, result) is the
// file that WriteFileWithCube writes.
SpliceList InsertionSplices(const CollisionFile& loaded, std::span<const std::uint8_t> old, const InsertionPlan& plan);

// What InsertionSplices takes for `plan`, counting each splice's offset and
// lengths as 16 bytes besides its bytes.
std::size_t InsertionSplicesSize(const InsertionPlan& plan);

} // namespace velkar
