#pragma once
#include <cstdint>
#include <vector>

namespace velkar {

// Inserts `reference` in front of the existing references of the cell record
// at offset `o` of `file`: the count grows by one, the reference goes to
// o + 16, and when the record grows by 8 four filler bytes 0x6C follow the
// old record; every byte behind moves along. Throws FormatError when the
// record does not lie inside `file` or already holds 5000 references.
void AddCellReference(std::vector<std::uint8_t>& file, std::int32_t o, std::uint32_t reference);

} // namespace velkar
