#pragma once
#include <functional>

#include "model/ByteReader.h"
#include "model/CollisionFile.h"

namespace velkar {

// Walks the W x H cell records from file.GridStart once and fills
// CellReferenceCounts, CellOffsets and CellRecordSizes (entries 1 ... W x H)
// and GridEnd (only GridEnd without `keepTables`); tells `passed`, if given, every few thousand cells the offset
// it has reached. Throws FormatError, naming the cell and its offset, when W x H or
// an offset overflows, a count is negative, or a record runs past the end.
void LoadCellGrid(const ByteReader& reader, CollisionFile& file, const std::function<void(std::int64_t)>& passed = {},
                  bool keepTables = true);

} // namespace velkar
