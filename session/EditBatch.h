#pragma once
// Many edits of one file planned together, so that they can be written in
// one pass and kept as one edit of its history.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "insert/CubeBatch.h"
#include "model/CollisionFile.h"
#include "model/Layout.h"
#include "storage/ByteSplice.h"

namespace velkar {

// The edits a batch can hold, each as its klztool command makes it.
enum class BatchOp { AddCube, SetCube, RemoveCube, Delete, Restore, SetSizeLimit };
inline constexpr std::size_t kBatchOpCount = 6;

// One edit of a batch, with the inputs of its op.
struct BatchEdit {
    BatchOp op = BatchOp::AddCube;
    std::string where; // names the edit in a refusal: "EDITS line 7"
    // add-cube: centre, extents, material and name (in the file's code page
    // once the session has written it in); set-cube: the new box and material.
    CubeInput shape;
    OutsideGrid outsideGrid = OutsideGrid::NoCells;           // add-cube
    bool noCells = false;                                     // add-cube: a cube in no cell is meant
    std::int32_t record = 0;                                  // set-cube, remove-cube
    float x = 0, z = 0;                                       // delete: the point
    std::string point;                                        // delete: the point as typed, "(-5, 35)"
    layout::CollisionKind kind = layout::CollisionKind::Cube; // delete, restore
    std::int64_t entry = 1;                                   // delete: from 1
    std::int64_t index = 0;                                   // restore
    std::vector<std::uint8_t> saved;                          // restore: the record's bytes
    std::string text;                                         // set-size-limit
};

// What a batch does to a file.
struct BatchPlan {
    SpliceList splices;                              // the whole change, as splices of the file before it
    std::array<std::size_t, kBatchOpCount> counts{}; // edits of each op, indexed by BatchOp
    std::vector<PlannedCube> cubes;                  // the cubes added, in order
    bool streamed = false; // true when every edit was an add-cube, planned in one go from the file's bytes
};

// The change that the edits make to `original` (the bytes `opened` was read
// from, with its name offsets and cell tables), one after another, each
// planned against the file the ones before it leave, byte for byte as their
// commands would make it one by one. A batch of add-cube edits alone is
// planned in one go (PlanCubeBatch) without a copy of the file; any other
// batch is made in memory, edit by edit, each parsing the bytes the one
// before it left. Throws the error of the first edit that its command would
// refuse, its message led by the edit's `where`: FormatError (or the
// refusing command's own error), producing nothing.
BatchPlan PlanEditBatch(const CollisionFile& opened, std::span<const std::uint8_t> original,
                        std::span<const BatchEdit> edits);

} // namespace velkar
