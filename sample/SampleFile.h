#pragma once
// Made-up collision files that look like a level, for demos, tests,
// benchmarks and fuzzing.
#include <cstdint>
#include <vector>

namespace velkar::sample {

struct SampleShape {
    std::int32_t cellsX = 16;   // W
    std::int32_t cellsZ = 16;   // H
    std::int32_t objects = 200; // N
    std::uint64_t seed = 1;
};

// The bytes of a well-formed collision file of `shape`: N named objects of
// all six kinds (all six once N >= 6), cube records holding real boxes inside
// the clip area and referenced from exactly the cells under their footprint,
// the other records referenced from a few cells each. The clip area runs from
// -10 W to 10 W along X and -10 H to 10 H along Z in cells of 20. The same
// shape always gives the same bytes. Throws FormatError when W or H is below
// 1, N is negative, or the file would not fit 2^31 - 1 bytes.
std::vector<std::uint8_t> MakeSampleFile(const SampleShape& shape);

} // namespace velkar::sample
