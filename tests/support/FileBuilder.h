#pragma once
// Builds small collision files byte by byte for tests.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Layout.h"

namespace velkar::test {

struct FileSpec {
    std::vector<std::string> names; // raw bytes of each name
    float clipMinX = 0, clipMinZ = 0, clipMaxX = 20, clipMaxZ = 20;
    float stepX = 10, stepZ = 10, sizeLimit = 0;
    std::int32_t cellsX = 2, cellsZ = 2;
    std::array<std::int32_t, layout::kKindCount> counts{}; // by CollisionKind
    std::vector<std::vector<std::uint32_t>> cells;         // references per cell; empty: no references
    std::vector<std::uint8_t> trailing;                    // bytes after the last cell record
};

// A well-formed file for `fixture`. Header bytes 0 ... 7 and 16 ... 23 and the
// descriptor's uninterpreted bytes carry a recognisable pattern; record r of a
// kind starts with its kind code and has every other byte set to a value
// derived from its kind and r; a cube record holds ObjectIndex r and a box.
std::vector<std::uint8_t> BuildFile(const FileSpec& fixture);

// The worked example: one name "abc" at 28, DataOffset 36, a 2 x 2 grid of
// step 10 at the origin, one cube and four empty cells; 268 bytes.
FileSpec WorkedExample();

// A 2 x 2 grid of step 10 from 0 whose cell 1 names one record of every
// kind; the other cells name none.
FileSpec EveryKindInCellOne();

// Reads the little-endian integer at `offset` of `bytes`.
std::int32_t I32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);
float F32At(const std::vector<std::uint8_t>& bytes, std::size_t offset);

// Writes `bytes` to a fresh file in a private temporary folder; returns its path.
// The folder is removed when the process ends.
std::string WriteTempFile(const std::vector<std::uint8_t>& bytes, const std::string& name = "tree.klz");
// Changes the file at `path` as another program would: its last byte flips,
// its size stays, and its modification time moves on by a second, so that the
// change shows even when it happens within one tick of the clock.
void ChangeBehindOurBack(const std::string& path);

// The whole file at `path`.
std::vector<std::uint8_t> ReadFile(const std::string& path);

// The names of the entries of the folder `dir`, in the order the folder lists them.
std::vector<std::string> FilesIn(const std::string& dir);

} // namespace velkar::test
