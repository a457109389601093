/*
 * Finds cell records in the bytes held by walking forward over them, from the cell found last or
 * from the nearest CellIndex sample, and remembers that cell so that cells asked for in ascending
 * order cost one walk. Each count walked over is bounds-checked, and a failure throws FormatError
 * with a file offset.
 */
#include "model/CellLookup.h"

#include <string>

#include "model/FormatError.h"

namespace velkar {
namespace {

[[noreturn]] void Misplaced(std::int32_t k, std::int64_t offset) {
    throw FormatError("cell " + std::to_string(k) + " does not lie where the file that was opened had it", offset);
}

[[noreturn]] void MismatchedGrid(const CollisionFile& file) {
    throw FormatError("the cell grid of the file does not match the file that was opened", file.GridStart);
}

} // namespace

// With origin 0, the bytes must be exactly the file that was parsed.
CellLookup::CellLookup(const CollisionFile& file, std::span<const std::uint8_t> bytes) : CellLookup(file, bytes, 0) {
    if (file.FileSize != reader_.size()) MismatchedGrid(file);
}

CellLookup::CellLookup(const CollisionFile& file, std::span<const std::uint8_t> stretch, std::int64_t origin)
    : file_(file),
      bytes_(stretch),
      reader_(stretch),
      origin_(origin),
      cells_(static_cast<std::int32_t>(std::int64_t{file.CellCountX} * file.CellCountZ)) {
    // The stretch must end within the file: with FileSize 1000 and origin 900, a stretch of 200
    // bytes is refused.
    if (!file.KeepsCellPlaces() || origin < 0 || origin > file.FileSize || file.FileSize - origin < reader_.size())
        MismatchedGrid(file);
}

CellPlace CellLookup::walkTo(std::int32_t k) {
    if (k < 1 || k > cells_) throw FormatError("cell " + std::to_string(k) + " lies outside the grid", -1);
    constexpr std::int32_t stride = CollisionFile::kCellIndexStride;
    std::int32_t from = k_;
    std::int64_t p = p_;
    std::int32_t n = 0;
    if (k_ != 0 && k == k_ + 1) {
        from = k;
        p = p_ + layout::CellRecordSize(n_);
    } else if (k_ == 0 || k < k_ || (k - 1) / stride != (k_ - 1) / stride) {
        const std::int32_t sample = (k - 1) / stride;
        from = sample * stride + 1;
        // A sample that lies before the stretch gives a negative p, which fits() refuses.
        p = file_.CellIndex[static_cast<std::size_t>(sample)] - origin_;
    }
    // p counts from the start of the bytes held; messages give file offsets.
    for (;; ++from) {
        if (!reader_.fits(p, layout::kCellHeaderSize)) Misplaced(from, origin_ + p);
        n = static_cast<std::int32_t>(reader_.word(p));
        if (n < 0 || n > layout::kMaxSizedReferenceCount) Misplaced(from, origin_ + p);
        if (from == k) break;
        p += layout::CellRecordSize(n);
    }
    k_ = k;
    p_ = p;
    n_ = n;
    // A parse that kept the counts tells bytes other than its own apart.
    if (!reader_.fits(p, layout::CellRecordSize(n)) ||
        (!file_.CellReferenceCounts.empty() && file_.CellReferenceCounts[static_cast<std::size_t>(k)] != n))
        Misplaced(k, origin_ + p);
    return {static_cast<std::int32_t>(origin_ + p), n};
}

std::span<const std::uint8_t> CellLookup::record(std::int32_t k) {
    const CellPlace place = at(k);
    return bytes_.subspan(static_cast<std::size_t>(place.offset - origin_),
                          static_cast<std::size_t>(layout::CellRecordSize(place.count)));
}

} // namespace velkar
