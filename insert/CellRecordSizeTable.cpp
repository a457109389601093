/*
 * Caches CellRecordSize for every count from 0 to kMaxCellReferences in a table that a
 * function-local static builds once, on the first call.
 */
#include "insert/CellRecordSizeTable.h"

namespace velkar {

const CellRecordSizeTable& BuildCellRecordSizeTable() {
    static const CellRecordSizeTable table = [] {
        CellRecordSizeTable t{};
        for (std::int32_t n = 0; n <= layout::kMaxCellReferences; ++n)
            t[static_cast<std::size_t>(n)] = layout::CellRecordSize(n);
        return t;
    }();
    return table;
}

} // namespace velkar
