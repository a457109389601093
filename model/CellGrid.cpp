#include "model/CellGrid.h"

#include <algorithm>

#include "model/CheckedInt.h"

namespace velkar {
namespace {
constexpr std::int64_t kPrefetchDistance = 4096;
} // namespace

void LoadCellGrid(const ByteReader& reader, CollisionFile& file, const std::function<void(std::int64_t)>& passed,
                  bool keepTables) {
    const std::int32_t cells = CheckedMul(file.CellCountX, file.CellCountZ,
                                          "the number of cells (CellCountX x CellCountZ)");
    // Every record takes at least 16 bytes, so the bytes left bound what is sized here.
    const std::int64_t fits = std::max<std::int64_t>(0, reader.size() - file.GridStart) / layout::kCellHeaderSize;
    const std::size_t reserve = keepTables ? static_cast<std::size_t>(std::min<std::int64_t>(cells, fits)) + 1 : 0;
    std::vector<std::int32_t> counts, offsets, sizes;
    counts.reserve(reserve);
    offsets.reserve(reserve);
    sizes.reserve(reserve);
    auto keep = [&](std::int32_t n, std::int32_t at, std::int32_t size) {
        if (!keepTables) return;
        counts.push_back(n);
        offsets.push_back(at);
        sizes.push_back(size);
    };
    keep(0, 0, 0);

    // A file holds many cells: the messages are made only when a check fails.
    std::int32_t p = file.GridStart;
    for (std::int32_t k = 1; k <= cells; ++k) {
        if (passed && k % 16384 == 1) passed(p);
        // Each record's place comes from the one before it, so the reads
        // cannot overlap unless the bytes ahead are asked for early.
        reader.prefetch(std::int64_t{p} + kPrefetchDistance);
        if (reader.fits(p, layout::kCellHeaderSize)) {
            const auto n = static_cast<std::int32_t>(reader.word(p));
            if (n >= 0 && n <= layout::kMaxSizedReferenceCount && layout::CellRecordSize(n) <= reader.size() - p) {
                keep(n, p, layout::CellRecordSize(n));
                p += layout::CellRecordSize(n);
                continue;
            }
        }
        const std::string cell = "cell " + std::to_string(k) + "'s";
        const std::int32_t n = reader.i32(p, cell + " reference count");
        if (n < 0)
            throw FormatError(
                cell + " reference count " + std::to_string(n) + " at offset " + std::to_string(p) + " is negative", p);
        if (n > layout::kMaxSizedReferenceCount)
            throw FormatError(ErrorKind::Overflow,
                              cell + " reference count " + std::to_string(n) + " at offset " + std::to_string(p) +
                                  " overflows the record size",
                              p);
        const std::int32_t size = layout::CellRecordSize(n);
        reader.require(p, size, cell + " record");
        keep(n, p, size);
        p += size; // cannot overflow: the record lies inside a file of at most 2^31 - 1 bytes
    }
    file.CellReferenceCounts = std::move(counts);
    file.CellOffsets = std::move(offsets);
    file.CellRecordSizes = std::move(sizes);
    file.GridEnd = p;
}

} // namespace velkar
