#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "insert/CubeInsertion.h"
#include "insert/FootprintCells.h"
#include "model/CollisionFile.h"
#include "storage/ByteSplice.h"

namespace velkar {

// One cube of a batch: what the user asks for, and where its footprint goes
// when it reaches the grid's far edge.
struct BatchCube {
    CubeInput input; // the name in the file's code page, as typed
    OutsideGrid outsideGrid = OutsideGrid::NoCells;
    // Refuse a footprint of no cell, which never collides: seldom what was meant.
    bool needCells = false;
};

// What the batch does with one cube, as the insertion of that cube alone
// into the file the cubes before it left would.
struct PlannedCube {
    std::int32_t object = 0;         // its object number
    std::int32_t cubeRecord = 0;     // its Cube record
    std::string storedName;          // with "1" appended when it had an even length
    CubeBox box{};                   // as the record stores it
    std::vector<std::int32_t> cells; // the footprint, ascending
    std::uint32_t reference = 0;     // the cell reference that names its record
};

struct CubeBatch {
    SpliceList splices; // the whole change, as splices of the file before the batch
    std::vector<PlannedCube> cubes;
};

// The change that inserting `cubes`, one after another, makes to `old` (the
// bytes `loaded` was read from, with its name offsets and cell tables): the
// same bytes as inserting each cube (WriteFileWithCube) into the file the
// ones before it left, worked out in one go from `old`: every footprint cell gets
// the references of the cubes that cover it in front of its own, the last
// cube's first, and the filler each growth adds; the names and Cube records
// go in in order, and the header's fields change once. Throws FormatError as
// MakeInsertionPlan does for the cube it refuses (a cell already holding
// 5000 references counts the references the cubes before it entered), with
// `at` set to that cube's index, and for a cube that needs cells and would
// be entered into none; produces nothing then.
CubeBatch PlanCubeBatch(const CollisionFile& loaded, std::span<const std::uint8_t> old,
                        std::span<const BatchCube> cubes, std::size_t& at);

} // namespace velkar
