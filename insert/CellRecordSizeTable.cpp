#include "insert/CellRecordSizeTable.h"

namespace velkar {

const CellRecordSizeTable& BuildCellRecordSizeTable() {
    static const CellRecordSizeTable table = [] {
        CellRecordSizeTable t{};
        for (std::int32_t n = 0; n <= layout::kMaxCellReferences; ++n) {
            std::int32_t size = layout::kCellHeaderSize +
                                (layout::kCellReferenceSize + layout::kCellBytePerReference) * n;
            while (size % 4 != 0) ++size;
            t[static_cast<std::size_t>(n)] = size;
        }
        return t;
    }();
    return table;
}

} // namespace velkar
