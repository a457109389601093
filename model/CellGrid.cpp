#include "model/CellGrid.h"

#include <algorithm>
#include <atomic>

#include "model/CheckedInt.h"
#include "model/GridWalk.h"

namespace velkar {
namespace {

std::atomic<std::int64_t> cellsWorthAThread{std::int64_t{1} << 19};

} // namespace

std::int64_t CellsWorthAThread() { return cellsWorthAThread.load(std::memory_order_relaxed); }

void SetCellsWorthAThread(std::int64_t cells) { cellsWorthAThread.store(cells, std::memory_order_relaxed); }

void LoadCellGrid(const ByteReader& reader, CollisionFile& file, const std::function<void(std::int64_t)>& passed,
                  CellTables keep) {
    const std::int32_t cells = CheckedMul(file.CellCountX, file.CellCountZ,
                                          "the number of cells (CellCountX x CellCountZ)");
    // Every record takes at least 16 bytes, so the bytes left bound what is sized here.
    const std::int64_t fits = std::min<std::int64_t>(cells, std::max<std::int64_t>(0, reader.size() - file.GridStart) /
                                                                layout::kCellHeaderSize);
    std::vector<std::int32_t> counts, index;
    if (keep == CellTables::Whole) {
        counts.reserve(static_cast<std::size_t>(fits) + 1);
        counts.push_back(0);
    }
    index.reserve(static_cast<std::size_t>(fits / CollisionFile::kCellIndexStride) + 1);

    // The walk reads ahead of the counts it waits for only as far as the work
    // per cell lets it: the index and `passed` are served once a block of
    // cells, and each kind of walk does per cell only its own. `passed`
    // hears of cells 1, 16385, 32769, ...; the index keeps cells 1, 257, 513, ...
    static_assert(CollisionFile::kCellIndexStride == kWalkBlock);
    constexpr std::int32_t kPassedMask = 16384 - 1;
    const auto indexed = [&](std::int32_t k, std::int64_t at) {
        index.push_back(static_cast<std::int32_t>(at));
        if (passed && (k & kPassedMask) == 1) passed(at);
    };
    std::int64_t end = 0;
    std::int32_t most = 0;
    if (keep == CellTables::Index) {
        end = WalkCellGridInBlocks(reader, file.GridStart, cells, indexed,
                                   [&](std::int32_t, std::int64_t, std::int32_t n) {
                                       most = std::max(most, n);
                                       return true;
                                   });
    } else {
        end = WalkCellGridInBlocks(reader, file.GridStart, cells, indexed,
                                   [&](std::int32_t, std::int64_t, std::int32_t n) {
                                       counts.push_back(n);
                                       most = std::max(most, n);
                                       return true;
                                   });
    }
    file.MostCellReferences = most;
    file.CellReferenceCounts = std::move(counts);
    file.CellIndex = std::move(index);
    // Cannot overflow: the records lie inside a file of at most 2^31 - 1 bytes.
    file.GridEnd = static_cast<std::int32_t>(end);
}

} // namespace velkar
