#include "model/GridWalk.h"

#include <string>

#include "model/FormatError.h"

namespace velkar {

void RefuseCell(const ByteReader& reader, std::int32_t k, std::int64_t offset) {
    // Messages are made only here: a file holds millions of cells.
    const std::string cell = "cell " + std::to_string(k) + "'s";
    const std::int32_t n = reader.i32(offset, cell + " reference count");
    if (n < 0)
        throw FormatError(cell + " reference count " + std::to_string(n) + " at offset " + std::to_string(offset) +
                              " is negative",
                          offset);
    if (n > layout::kMaxSizedReferenceCount)
        throw FormatError(ErrorKind::Overflow,
                          cell + " reference count " + std::to_string(n) + " at offset " + std::to_string(offset) +
                              " overflows the record size",
                          offset);
    reader.require(offset, layout::CellRecordSize(n), cell + " record");
    // The quick check refused what the checks above pass: never reached.
    throw FormatError(cell + " record at offset " + std::to_string(offset) + " is refused", offset);
}

} // namespace velkar
