#pragma once
#include <cstdint>
#include <functional>

#include "model/ByteReader.h"
#include "model/CollisionFile.h"

namespace velkar {

// What a walk over the grid keeps of it besides GridEnd.
enum class CellTables {
    Index, // CellIndex alone
    Whole, // CellIndex and CellReferenceCounts (entries 1 ... W x H)
};

// Grids of fewer cells than this are walked on the caller's thread alone: for
// them a thread of its own costs more to start and join than walking beside
// the rest of the file saves (measured at 100 k to 500 k cells). 2^19 unless
// set; tests set 0 to walk small grids on threads.
std::int64_t CellsWorthAThread();
void SetCellsWorthAThread(std::int64_t cells);

// Walks the W x H cell records from file.GridStart once and fills what
// `keep` names, GridEnd and MostCellReferences; tells `passed`, if given,
// every few thousand cells the offset it has reached. Throws FormatError,
// naming the cell and its offset, when W x H or an offset overflows, a count
// is negative, or a record runs past the end.
void LoadCellGrid(const ByteReader& reader, CollisionFile& file, const std::function<void(std::int64_t)>& passed = {},
                  CellTables keep = CellTables::Whole);

} // namespace velkar
