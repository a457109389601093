#pragma once
// Generated collision files and cube inputs for the insertion tests.
#include <cstdint>
#include <random>

#include "insert/CubeInsertion.h"
#include "tests/support/FileBuilder.h"

namespace velkar::test {

// A small well-formed file: a few names of odd and even length, a few records
// of every kind, a grid of up to 6 x 6 cells whose counts are often multiples
// of 4 and whose references name existing records, and sometimes trailing
// bytes after the grid.
FileSpec RandomFileSpec(std::mt19937& random);

// The bytes of `fixture`; sometimes the last byte of the name region is not
// the NUL of the last name, as in a file whose names were written carelessly.
std::vector<std::uint8_t> RandomFileBytes(std::mt19937& random, const FileSpec& fixture);

// A box for `fixture`'s grid: inside it, over its far edges, left of and below
// it, with negative and zero extents, often exactly on cell bounds.
CubeInput RandomCube(std::mt19937& random, const FileSpec& fixture);

} // namespace velkar::test
