#pragma once
#include <array>
#include <cstdint>

#include "model/Layout.h"

namespace velkar {

// CellRecordSize(n) for n = 0 ... 5000: 16, 24, 28, 32, 36, 44, ... 25016.
using CellRecordSizeTable = std::array<std::int32_t, layout::kMaxCellReferences + 1>;

// The table, built once on first use.
const CellRecordSizeTable& BuildCellRecordSizeTable();

} // namespace velkar
