#include "insert/CubeRemoval.h"

#include "insert/CellReferenceSplice.h"
#include "insert/EditedCube.h"

namespace velkar {

using namespace layout;

CubeRemoval PlanCubeRemoval(const CollisionFile& file, std::span<const std::uint8_t> bytes, std::int32_t record) {
    const EditedCube cube = FindEditedCube(file, bytes, record, "remove");
    CubeRemoval removal;
    const ByteStretch cleared = Info(CollisionKind::Cube).cleared[0];
    const auto from = cube.bytes.begin() + cleared.first, to = cube.bytes.begin() + cleared.last + 1;
    removal.splices.push_back({cube.fileOffset + cleared.first, {from, to}, std::vector<std::uint8_t>(to - from, 0)});
    // A reference holds 24 bits of offset: one for a record beyond that reach
    // would name another record, so no cell can list this one.
    if (!cube.reachable) return removal;
    removal.cells = CellsListing(file, bytes, cube.reference);
    CellLookup cells(file, bytes);
    for (std::int32_t k : removal.cells) removal.splices.push_back(CellWithoutReference(cells, k, cube.reference));
    RequireNamesInside(file, bytes, SplicedSize(removal.splices, file.FileSize));
    return removal;
}

} // namespace velkar
