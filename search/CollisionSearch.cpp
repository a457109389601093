#include "search/CollisionSearch.h"

#include "model/ByteReader.h"
#include "model/CellLookup.h"
#include "model/FormatError.h"
#include "search/CellLocator.h"
#include "storage/FileStamp.h"
#include "storage/ReadOnlyFile.h"

namespace velkar {

namespace {

// Where cell `k`'s record lies: walked from the cell index, with a read of
// each count on the way.
CellPlace PlaceOfCell(const CollisionFile& file, ReadOnlyFile& in, std::int32_t k) {
    if (!file.KeepsCellPlaces())
        throw FormatError("the cell grid of the file does not match the file that was opened", file.GridStart);
    constexpr std::int32_t stride = CollisionFile::kCellIndexStride;
    const std::int32_t sample = (k - 1) / stride;
    std::int64_t p = file.CellIndex[static_cast<std::size_t>(sample)];
    for (std::int32_t at = sample * stride + 1;; ++at) {
        std::uint8_t word[4];
        in.read(word, sizeof word, p);
        const auto n = static_cast<std::int32_t>(LoadU32(word));
        // The parse checked every record to lie inside the file.
        if (n < 0 || n > layout::kMaxSizedReferenceCount)
            throw FormatError("cell " + std::to_string(at) + " does not lie where the file that was opened had it", p);
        if (at == k) return {static_cast<std::int32_t>(p), n};
        p += layout::CellRecordSize(n);
    }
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
    const CellPlace cell = PlaceOfCell(file, in, k);
    const std::int32_t n = cell.count;
    std::vector<std::uint8_t> words(static_cast<std::size_t>(n) * layout::kCellReferenceSize);
    in.read(words.data(), words.size(), static_cast<std::int64_t>(cell.offset) + layout::kCellHeaderSize);
    const ByteReader references(words);
    for (std::int32_t a = 0; a < n; ++a) {
        const auto ref = layout::DecodeReference(references.u32(4 * static_cast<std::int64_t>(a), "reference"));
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
