#include "model/CellGrid.h"

#include <algorithm>

#include "model/CheckedInt.h"
#include "model/GridWalk.h"

namespace velkar {

void LoadCellGrid(const ByteReader& reader, CollisionFile& file, const std::function<void(std::int64_t)>& passed,
                  CellTables keep) {
    const std::int32_t cells = CheckedMul(file.CellCountX, file.CellCountZ,
                                          "the number of cells (CellCountX x CellCountZ)");
    if (keep == CellTables::None && !passed) {
        file.GridEnd = static_cast<std::int32_t>(
            WalkCellGrid(reader, file.GridStart, cells, [](std::int32_t, std::int64_t, std::int32_t) { return true; }));
        return;
    }
    // Every record takes at least 16 bytes, so the bytes left bound what is sized here.
    const std::int64_t fits = std::min<std::int64_t>(cells, std::max<std::int64_t>(0, reader.size() - file.GridStart) /
                                                                layout::kCellHeaderSize);
    std::vector<std::int32_t> counts, index;
    if (keep == CellTables::Whole) {
        counts.reserve(static_cast<std::size_t>(fits) + 1);
        counts.push_back(0);
    }
    if (keep != CellTables::None) index.reserve(static_cast<std::size_t>(fits / CollisionFile::kCellIndexStride) + 1);
    const std::int64_t end = WalkCellGrid(reader, file.GridStart, cells,
                                          [&](std::int32_t k, std::int64_t at, std::int32_t n) {
                                              if (passed && k % 16384 == 1) passed(at);
                                              if (keep == CellTables::None) return true;
                                              if ((k - 1) % CollisionFile::kCellIndexStride == 0)
                                                  index.push_back(static_cast<std::int32_t>(at));
                                              if (keep == CellTables::Whole) counts.push_back(n);
                                              return true;
                                          });
    file.CellReferenceCounts = std::move(counts);
    file.CellIndex = std::move(index);
    // Cannot overflow: the records lie inside a file of at most 2^31 - 1 bytes.
    file.GridEnd = static_cast<std::int32_t>(end);
}

} // namespace velkar
