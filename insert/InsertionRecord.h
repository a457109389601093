#pragma once
#include <cstdint>

#include "insert/CubeInput.h"
#include "insert/Footprint.h"
#include "insert/FootprintCells.h"

namespace velkar {

// What undoing and redoing one cube insertion need, in a few dozen bytes
// besides the name: its inputs, to make it again from the file before it,
// and the little of that file which the file after it no longer shows.
// Everything else the insertion changed follows from the file after it:
// every name offset moved by 4, and each footprint cell grew by the
// reference at its front and, when its size class changed, by filler.
struct InsertionRecord {
    CubeInput input; // as given, but the name as stored (an odd number of bytes)
    OutsideGrid outsideGrid = OutsideGrid::NoCells;
    CubeBox box{};               // as the new record holds it
    std::uint32_t reference = 0; // the cell reference that names the new record
    Footprint cells;             // the cells it was entered into
    // The file before it.
    std::int32_t dataOffset = 0;  // DataOffset
    std::int32_t objectCount = 0; // ObjectCount: the new object's number
    std::int32_t cubeCount = 0;   // CubeCount: the new record's number
    std::int32_t cubeEnd = 0;     // the end of the Cube section, where the new record went
    // The byte before DataOffset, which the new name record's lead-in
    // overwrote with the NUL that ends the last old name; 0 when the name
    // table reaches DataOffset and there is no such byte.
    std::uint8_t byteBeforeData = 0;
    // How many stretches of the file before it the insertion replaced, for
    // a listing of the history.
    std::uint64_t changeCount = 0;
};

} // namespace velkar
