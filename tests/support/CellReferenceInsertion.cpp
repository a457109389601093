/*
 * Grows one cell record inside a byte vector by one reference, using the record size table to
 * learn how many bytes the record gains.
 */
#include "tests/support/CellReferenceInsertion.h"

#include <array>
#include <climits>

#include "insert/CellRecordSizeTable.h"
#include "model/ByteReader.h"
#include "model/CheckedInt.h"

namespace velkar {

void AddCellReference(std::vector<std::uint8_t>& file, std::int32_t o, std::uint32_t reference) {
    const ByteReader reader(file);
    const std::string cell = "the cell record at offset " + std::to_string(o);
    const std::int32_t n = reader.i32(o, cell + "'s reference count");
    if (n < 0) throw FormatError(cell + " has a negative reference count " + std::to_string(n), o);
    if (n >= layout::kMaxCellReferences)
        throw FormatError(cell + " already holds " + std::to_string(n) + " references; a cell takes at most " +
                              std::to_string(layout::kMaxCellReferences),
                          o);
    const auto& sizes = BuildCellRecordSizeTable();
    // S is the record's present size, and grown is what one more reference adds, both taken from
    // the table indexed by reference count.
    const std::int32_t S = sizes[static_cast<std::size_t>(n)];
    const std::int32_t grown = sizes[static_cast<std::size_t>(n) + 1] - S;
    reader.require(o, S, cell);
    // All checks come before the first change, so a refused call leaves `file` untouched;
    // comparing against INT32_MAX - grown keeps the sum itself from overflowing.
    if (static_cast<std::int64_t>(file.size()) > INT32_MAX - grown)
        throw FormatError(ErrorKind::Overflow,
                          cell + " cannot grow: the file would reach 2 GiB, beyond what a 32-bit offset can address",
                          o);

    // The count is rewritten in place before any insertion; inserting the word at o +
    // kCellHeaderSize then shifts the old references and every later byte along by 4.
    PutI32(file.data() + o, n + 1);
    std::array<std::uint8_t, 4> word;
    PutU32(word.data(), reference);
    file.insert(file.begin() + o + layout::kCellHeaderSize, word.begin(), word.end());
    if (grown == 8) {
        // Right after the old record's last byte, which the reference moved to o + S + 3.
        file.insert(file.begin() + o + S + 4, 4, layout::kCellFiller);
    }
}

} // namespace velkar
