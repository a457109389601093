#include "insert/CellReferenceSplice.h"

#include <string>

#include "model/ByteReader.h"
#include "model/FormatError.h"

namespace velkar {
namespace {

using namespace layout;

void RequireTables(const CollisionFile& file, std::span<const std::uint8_t> bytes) {
    const std::int64_t cells = std::int64_t{file.CellCountX} * file.CellCountZ;
    if (file.CellOffsets.size() != static_cast<std::size_t>(cells) + 1 ||
        file.CellReferenceCounts.size() != file.CellOffsets.size() ||
        file.FileSize != static_cast<std::int64_t>(bytes.size()))
        throw FormatError("the cell grid of the file does not match the file that was opened", file.GridStart);
}

// Cell `k`'s record in `bytes`, checked against the tables: its count and
// its bytes. Runs once per cell of the grid, so it makes a message only when
// a check fails.
std::span<const std::uint8_t> CellRecord(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t k,
                                         std::int32_t& count) {
    const ByteReader reader(bytes);
    const auto at = static_cast<std::size_t>(k);
    const std::int32_t o = file.CellOffsets[at];
    count = file.CellReferenceCounts[at];
    if (count < 0 || count > kMaxSizedReferenceCount || !reader.fits(o, CellRecordSize(count)) ||
        static_cast<std::int32_t>(reader.word(o)) != count)
        throw FormatError("cell " + std::to_string(k) + " does not lie where the file that was opened had it", o);
    return bytes.subspan(static_cast<std::size_t>(o), static_cast<std::size_t>(CellRecordSize(count)));
}

std::uint32_t ReferenceAt(std::span<const std::uint8_t> record, std::int32_t i) {
    return LoadU32(record.data() + kCellHeaderSize + std::size_t{kCellReferenceSize} * static_cast<std::size_t>(i));
}

ByteSplice WholeRecord(const CollisionFile& file, std::int32_t k, std::span<const std::uint8_t> record) {
    return {file.CellOffsets[static_cast<std::size_t>(k)], {record.begin(), record.end()}, {}};
}

} // namespace

std::vector<std::int32_t> CellsListing(const CollisionFile& file, std::span<const std::uint8_t> bytes,
                                       std::uint32_t reference) {
    RequireTables(file, bytes);
    std::vector<std::int32_t> listing;
    const std::int32_t cells = file.CellCount();
    for (std::int32_t k = 1; k <= cells; ++k) {
        std::int32_t n = 0;
        const auto record = CellRecord(file, bytes, k, n);
        for (std::int32_t i = 0; i < n; ++i)
            if (ReferenceAt(record, i) == reference) {
                listing.push_back(k);
                break;
            }
    }
    return listing;
}

ByteSplice CellWithoutReference(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t k,
                                std::uint32_t reference) {
    RequireTables(file, bytes);
    std::int32_t n = 0;
    const auto record = CellRecord(file, bytes, k, n);
    ByteSplice splice = WholeRecord(file, k, record);
    std::vector<std::uint8_t>& out = splice.inserted;
    out.assign(record.begin(), record.begin() + kCellHeaderSize);
    std::int32_t kept = 0;
    for (std::int32_t i = 0; i < n; ++i) {
        const auto word = record.begin() + kCellHeaderSize + std::ptrdiff_t{kCellReferenceSize} * i;
        if (ReferenceAt(record, i) == reference) continue;
        out.insert(out.end(), word, word + kCellReferenceSize);
        ++kept;
    }
    PutI32(out.data(), kept);
    // What follows the references stays in place but for the bytes at the
    // end that the smaller record no longer holds.
    const std::size_t tail = static_cast<std::size_t>(CellRecordSize(kept)) - out.size();
    const auto from = record.begin() + kCellHeaderSize + std::ptrdiff_t{kCellReferenceSize} * n;
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(tail));
    return splice;
}

ByteSplice CellWithReference(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t k,
                             std::uint32_t reference) {
    RequireTables(file, bytes);
    std::int32_t n = 0;
    const auto record = CellRecord(file, bytes, k, n);
    if (n >= kMaxCellReferences)
        throw FormatError(ErrorKind::InputRefused,
                          "cell " + std::to_string(k) + " at offset " +
                              std::to_string(file.CellOffsets[static_cast<std::size_t>(k)]) + " already holds " +
                              std::to_string(n) + " references; a cell takes at most " +
                              std::to_string(kMaxCellReferences),
                          file.CellOffsets[static_cast<std::size_t>(k)]);
    ByteSplice splice = WholeRecord(file, k, record);
    std::vector<std::uint8_t>& out = splice.inserted;
    out.assign(record.begin(), record.begin() + kCellHeaderSize);
    PutI32(out.data(), n + 1);
    out.resize(out.size() + kCellReferenceSize);
    PutU32(out.data() + kCellHeaderSize, reference);
    out.insert(out.end(), record.begin() + kCellHeaderSize, record.end());
    out.resize(static_cast<std::size_t>(CellRecordSize(n + 1)), kCellFiller);
    return splice;
}

} // namespace velkar
