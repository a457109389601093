#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "insert/CubeInsertion.h"
#include "insert/Footprint.h"
#include "model/CollisionFile.h"

namespace velkar {

// Everything the rewrite of a file with a new cube needs, worked out and
// checked before a byte is built.
struct InsertionPlan {
    std::string name;   // as stored: an odd number of bytes
    std::int32_t L = 0; // its length
    CubeBox box{};
    std::uint8_t material = 0;
    Footprint cells;             // ascending
    std::uint32_t reference = 0; // the reference that names the new record; written into the footprint
    std::int32_t B = 0;          // DataOffset
    std::int32_t N = 0;          // ObjectCount
    std::int32_t E = 0;          // the end of the name table, 24 + 4 N
    std::int32_t P = 0;          // the end of the Cube section
    std::int32_t T = 0;          // the file's size
    std::int32_t newDataOffset = 0;
    std::int32_t sizeBeforeGrowth = 0; // the new file's size but for the footprint's growth
    // Whether the footprint's cells were read for the plan; else the rewrite
    // reads them, and the three fields below stay unset until SetGrowth.
    bool growthKnown = true;
    std::int32_t newSize = 0;
    std::int32_t gridGrowth = 0; // what the footprint's cell records grow by, in bytes
    // For each footprint cell, whether its record grows by 8 bytes (a filler
    // word follows the new reference) rather than by 4.
    std::vector<bool> growsBy8;

    // The new file's size at most: newSize once the growth is known.
    std::int64_t newSizeAtMost() const;
    // Where the names' 30-byte windows lie in the new file: from the first
    // window's start to the last one's end.
    std::int64_t newNamesFrom = 0, newNamesTo = 0;
};

// How the footprint's cell records grew in a rewrite, cell by cell.
struct GrownFootprint {
    std::int32_t bytes = 0;
    std::vector<bool> by8; // as InsertionPlan::growsBy8; empty when the plan knew it
};

// Where the footprint's cell records are read to find how the grid grows.
enum class FootprintReading {
    InPlan, // by MakeInsertionPlan, always
    // By the rewrite, which walks them anyway, when `loaded` shows that no
    // cell can be full and the largest growth keeps the new file's offsets in
    // 32 bits: what the plan would refuse is then known without them.
    InRewriteWhenNothingToRefuse,
};

// The plan for inserting `input` into `old`, the bytes that `loaded` was read
// from. Throws FormatError when the input is refused (material outside
// 0 ... 45, an empty name, a box beyond the float range), when a footprint
// cell already holds 5000 references or the new record lies beyond the reach
// of a reference, when `loaded` does not describe `old`, or when an offset of
// the new file would overflow 32 bits. The footprint is as `outsideGrid` says.
InsertionPlan MakeInsertionPlan(const CollisionFile& loaded, std::span<const std::uint8_t> old, const CubeInput& input,
                                OutsideGrid outsideGrid = OutsideGrid::NoCells,
                                FootprintReading reading = FootprintReading::InPlan);

// Completes a plan whose growth the rewrite found (WriteFileWithCube, which
// checks it against a plan that knew it); a plan that knew it stays as it is.
void SetGrowth(InsertionPlan& plan, GrownFootprint growth);

// The refusals of footprint cell `k`, whose record lies at `offset`: it
// holds `count` references and cannot take one more; or it does not lie
// where the file that was opened had it.
[[noreturn]] void RefuseFullCell(std::int32_t k, std::int32_t offset, std::int32_t count);
[[noreturn]] void RefuseMisplacedCell(std::int32_t k, std::int32_t offset);

} // namespace velkar
