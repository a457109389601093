/*
 * Plans the edit of one existing Cube record as byte splices without writing anything. It
 * validates the record (FindEditedCube) and the material, then computes the new box and the
 * footprint under it. The record's material byte and six floats are rewritten. Two set differences
 * against the cells that list the record now give the cells it leaves and the cells it enters.
 * Those are merged into cell splices in ascending cell order, and the size of the spliced file is
 * checked last.
 */
#include "insert/CubeChange.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <string>

#include "insert/CellReferenceSplice.h"
#include "insert/EditedCube.h"
#include "insert/FootprintCells.h"
#include "model/ByteReader.h"
#include "model/FormatError.h"

namespace velkar {

using namespace layout;

namespace {

// Starts from a copy of the record's current bytes, so every byte outside the material and the six
// floats is kept. The floats go into consecutive 4-byte slots from kCubeMinX in the order MinX,
// MinY, MinZ, MaxX, MaxY, MaxZ.
ByteSplice RewrittenRecord(const EditedCube& cube, std::uint8_t material, const CubeBox& box) {
    ByteSplice splice{cube.fileOffset, {cube.bytes.begin(), cube.bytes.end()}, {}};
    std::vector<std::uint8_t>& out = splice.inserted;
    out = splice.removed;
    out[kCubeMaterial] = material;
    int at = kCubeMinX;
    for (float v : {box.minX, box.minY, box.minZ, box.maxX, box.maxY, box.maxZ}) {
        PutF32(out.data() + at, v);
        at += 4;
    }
    return splice;
}

} // namespace

CubeChange PlanCubeChange(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t record,
                          const CubeInput& shape) {
    const EditedCube cube = FindEditedCube(file, bytes, record, "change");
    if (shape.material < 0 || shape.material >= kMaterialCount)
        throw FormatError(ErrorKind::InputRefused, "the material code " + std::to_string(shape.material) +
                                                       " is outside 0 ... " + std::to_string(kMaterialCount - 1));
    CubeChange change;
    change.box = ComputeCubeBox(shape);
    change.footprint =
        FindFootprintCells(file, change.box.minX, change.box.minZ, change.box.maxX, change.box.maxZ).list();
    if (!change.footprint.empty() && !cube.reachable)
        throw FormatError(ErrorKind::InputRefused,
                          "Cube record " + std::to_string(record) + " lies " +
                              std::to_string(cube.fileOffset - file.SectionStart(CollisionKind::Cube)) +
                              " bytes into the Cube section, beyond the reach of a cell reference (" +
                              std::to_string(kMaxRecordOffset) + "), so no cell can list it",
                          cube.fileOffset);

    ByteSplice rewritten = RewrittenRecord(cube, static_cast<std::uint8_t>(shape.material), change.box);
    // A shape and material equal to the stored ones give identical bytes, and no record splice is
    // added then.
    if (rewritten.inserted != rewritten.removed) change.splices.push_back(std::move(rewritten));
    // An unreachable record got past the check above only with an empty footprint, so `left` and
    // `entered` both stay empty for it.
    const std::vector<std::int32_t> listing = cube.reachable ? CellsListing(file, bytes, cube.reference)
                                                             : std::vector<std::int32_t>{};
    // Both lists are ascending, as set_difference needs. With the listing {3, 5, 9} and the
    // footprint {5, 6}, `left` is {3, 9} and `entered` is {6}.
    std::set_difference(listing.begin(), listing.end(), change.footprint.begin(), change.footprint.end(),
                        std::back_inserter(change.left));
    std::set_difference(change.footprint.begin(), change.footprint.end(), listing.begin(), listing.end(),
                        std::back_inserter(change.entered));
    // Cell records lie in the order of their numbers: merging the two lists keeps the splices in file order.
    CellLookup cells(file, bytes);
    auto left = change.left.begin(), entered = change.entered.begin();
    while (left != change.left.end() || entered != change.entered.end()) {
        // For the example above, the loop emits 3 (left), then 6 (entered), then 9 (left).
        if (entered == change.entered.end() || (left != change.left.end() && *left < *entered))
            change.splices.push_back(CellWithoutReference(cells, *left++, cube.reference));
        else change.splices.push_back(CellWithReference(cells, *entered++, cube.reference));
    }
    const std::int64_t newSize = SplicedSize(change.splices, file.FileSize);
    if (newSize > INT32_MAX)
        throw FormatError(ErrorKind::Overflow, "the changed file would be larger than a 32-bit offset can address");
    // Only a shrinking file can cut off a name record, so the name check is skipped when the file
    // grows or keeps its size.
    if (newSize < file.FileSize) RequireNamesInside(file, bytes, newSize);
    return change;
}

} // namespace velkar
