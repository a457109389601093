#include "search/CollisionSearch.h"

#include <utility>

#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/FormatError.h"
#include "search/CellLocator.h"
#include "storage/FileStamp.h"
#include "storage/ReadOnlyFile.h"

namespace velkar {

namespace {

// The offsets that bound the stretch of the cell grid holding cell `k`'s
// record: from the index entry before the cell to the next entry, or to the
// grid's end. The parse walked them inside the file, so the stretch holds at
// most one index stride of records and no more bytes than the file.
std::pair<std::int64_t, std::int64_t> StretchOfCell(const CollisionFile& file, std::int32_t k) {
    if (!file.KeepsCellPlaces())
        throw FormatError("the cell grid of the file does not match the file that was opened", file.GridStart);
    const auto sample = static_cast<std::size_t>((k - 1) / CollisionFile::kCellIndexStride);
    const std::int64_t from = file.CellIndex[sample];
    const std::int64_t to = sample + 1 < file.CellIndex.size() ? file.CellIndex[sample + 1] : file.GridEnd;
    if (from < file.GridStart || to < from || to > file.FileSize)
        throw FormatError("the cell grid of the file does not match the file that was opened", file.GridStart);
    return {from, to};
}

} // namespace

std::int32_t SearchResult::LeftOut() const {
    std::int32_t n = 0;
    for (const auto& list : Lists) n += list.LeftOut;
    return n;
}

SearchResult FindCollisionsAtPoint(const CollisionFile& file, float x, float z, FileSystem& fs) {
    SearchResult result;
    result.Cell = LocateCell(file, x, z);
    if (!result.Cell) return result;
    const std::int32_t k = *result.Cell;

    ReadOnlyFile in(file.FilePath, fs);
    RequireUnchanged(StampOf(in.status()), file.Stamp, file.FilePath);
    // One read for the walk to the cell and its references, checked by the
    // same walk as every other reader of the grid.
    const auto [from, to] = StretchOfCell(file, k);
    std::vector<std::uint8_t> stretch(static_cast<std::size_t>(to - from));
    in.read(stretch.data(), stretch.size(), from);
    CellLookup cells(file, stretch, from);
    const std::int32_t n = cells.at(k).count;
    const std::uint8_t* references = cells.record(k).data() + layout::kCellHeaderSize;
    for (std::int32_t a = 0; a < n; ++a) {
        const auto ref = layout::DecodeReference(LoadU32(references + std::size_t{4} * static_cast<std::size_t>(a)));
        const auto kind = layout::KindFromCode(ref.kindCode);
        if (!kind) {
            ++result.Skipped;
            continue;
        }
        const layout::KindInfo& info = layout::Info(*kind);
        ResultList& list = result.Lists[layout::Index(*kind)];
        if (static_cast<int>(list.Entries.size()) >= info.listCapacity) {
            ++list.LeftOut;
            continue;
        }
        const std::int64_t at = static_cast<std::int64_t>(file.SectionStart(*kind)) + ref.recordOffset;
        if (at + info.recordSize > file.FileSize) {
            ++result.PastEnd;
            continue;
        }
        ResultEntry entry{ref.recordOffset, at, std::vector<std::uint8_t>(static_cast<std::size_t>(info.recordSize)),
                          RecordInSection(file, *kind, ref.recordOffset)};
        in.read(entry.Backup.data(), entry.Backup.size(), at);
        list.Entries.push_back(std::move(entry));
    }
    return result;
}

} // namespace velkar
