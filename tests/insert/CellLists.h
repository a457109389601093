#pragma once
// The references of every cell, read straight from a file's bytes, for tests
// that say what the cells should list after an edit.
#include <cstdint>
#include <vector>

namespace velkar::test {

// Entry k holds cell k's references in record order; entry 0 is empty.
// Throws FormatError when the bytes do not parse.
std::vector<std::vector<std::uint32_t>> CellLists(const std::vector<std::uint8_t>& bytes);

} // namespace velkar::test
