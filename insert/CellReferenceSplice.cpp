/*
 * Builds the splices that take a reference out of a cell record or put one in, and lists the cells
 * whose records hold a given reference. All three read cell places and record bytes through
 * CellLookup. Each splice replaces the whole old record with a rebuilt one, so its removed bytes
 * are the old record and its inserted bytes are the new one.
 */
#include "insert/CellReferenceSplice.h"

#include <string>

#include "model/ByteReader.h"
#include "model/FormatError.h"

namespace velkar {
namespace {

using namespace layout;

std::uint32_t ReferenceAt(std::span<const std::uint8_t> record, std::int32_t i) {
    return LoadU32(record.data() + kCellHeaderSize + std::size_t{kCellReferenceSize} * static_cast<std::size_t>(i));
}

} // namespace

std::vector<std::int32_t> CellsListing(const CollisionFile& file, std::span<const std::uint8_t> bytes,
                                       std::uint32_t reference) {
    CellLookup cells(file, bytes);
    std::vector<std::int32_t> listing;
    for (std::int32_t k = 1; k <= cells.cells(); ++k) {
        const auto record = cells.record(k);
        // The count is read from the record's own first four bytes, not from the cell place.
        const auto n = static_cast<std::int32_t>(LoadU32(record.data()));
        for (std::int32_t i = 0; i < n; ++i)
            if (ReferenceAt(record, i) == reference) {
                listing.push_back(k);
                break;
            }
    }
    return listing;
}

ByteSplice CellWithoutReference(CellLookup& cells, std::int32_t k, std::uint32_t reference) {
    const CellPlace place = cells.at(k);
    const auto record = cells.record(k);
    const std::int32_t n = place.count;
    ByteSplice splice{place.offset, {record.begin(), record.end()}, {}};
    std::vector<std::uint8_t>& out = splice.inserted;
    // The header is copied whole; its first four bytes, the count, are overwritten once the number
    // of kept words is known.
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
    // The old tail starts after all n old words. For example, dropping from two words to one
    // shrinks the record from 28 to 24 bytes, exactly the word taken out, so the whole tail stays;
    // dropping from five to four (44 to 36 bytes) also drops 4 tail bytes. With no copy present,
    // kept is n and the record comes back unchanged.
    const auto from = record.begin() + kCellHeaderSize + std::ptrdiff_t{kCellReferenceSize} * n;
    out.insert(out.end(), from, from + static_cast<std::ptrdiff_t>(tail));
    return splice;
}

ByteSplice CellWithReference(CellLookup& cells, std::int32_t k, std::uint32_t reference) {
    const CellPlace place = cells.at(k);
    const std::int32_t n = place.count;
    // Refused before anything is built, so a full cell yields no splice.
    if (n >= kMaxCellReferences)
        throw FormatError(ErrorKind::InputRefused,
                          "cell " + std::to_string(k) + " at offset " + std::to_string(place.offset) +
                              " already holds " + std::to_string(n) + " references; a cell takes at most " +
                              std::to_string(kMaxCellReferences),
                          place.offset);
    const auto record = cells.record(k);
    ByteSplice splice{place.offset, {record.begin(), record.end()}, {}};
    std::vector<std::uint8_t>& out = splice.inserted;
    out.assign(record.begin(), record.begin() + kCellHeaderSize);
    PutI32(out.data(), n + 1);
    out.resize(out.size() + kCellReferenceSize);
    // The new reference goes right after the header, ahead of the old ones.
    PutU32(out.data() + kCellHeaderSize, reference);
    out.insert(out.end(), record.begin() + kCellHeaderSize, record.end());
    // The old record plus one word is CellRecordSize(n) + 4 bytes; where the size grows by 8, the
    // resize pads the last 4 bytes with filler. For example, n = 4 gives 36 + 4 = 40, padded to
    // 44, while n = 1 gives 24 + 4 = 28 and needs no filler.
    out.resize(static_cast<std::size_t>(CellRecordSize(n + 1)), kCellFiller);
    return splice;
}

} // namespace velkar
