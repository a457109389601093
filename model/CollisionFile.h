#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/Layout.h"
#include "model/ObjectNameList.h"
#include "storage/FileStamp.h"

namespace velkar {

// The state of one opened collision file, as read by LoadCollisionFile;
// NameOffsets and ObjectNames come from NameTable.
struct CollisionFile : NameTable {
    std::string FilePath;
    FileStamp Stamp; // the file on disk this state was read from
    std::int64_t FileSize = 0;

    std::int32_t DataOffset = 0;
    std::int32_t ObjectCount = 0;

    std::int32_t Mesh4dsCount = 0;
    std::int32_t RotationalCubeCount = 0;
    std::int32_t CubeCount = 0;
    std::int32_t SphereCount = 0;
    std::int32_t PlaneCount = 0;
    std::int32_t CylinderCount = 0;

    float ClipAreaMinX = 0, ClipAreaMinZ = 0, ClipAreaMaxX = 0, ClipAreaMaxZ = 0;
    float CellStepX = 0, CellStepZ = 0, SizeLimit = 0;
    std::int32_t CellCountX = 0;
    std::int32_t CellCountZ = 0;

    std::array<std::int32_t, layout::kKindCount> SectionStarts{}; // by CollisionKind
    std::int32_t GridStart = 0;

    // Indexed 0 ... W x H; entry 0 belongs to no cell.
    std::vector<std::int32_t> CellReferenceCounts;
    std::int32_t GridEnd = 0; // where the walk over the cell records ended
    // No cell holds more references than this: the most the walk over the
    // grid found, raised by every insertion since. -1 when not known.
    std::int32_t MostCellReferences = -1;

    // Where every kCellIndexStride-th cell record lies (cells 1, 1 + stride,
    // ...); a cell between them is found by walking forward from the one
    // before it (see CellLookup). A table of every cell's place would take
    // gigabytes for the largest grids.
    static constexpr std::int32_t kCellIndexStride = 256;
    std::vector<std::int32_t> CellIndex;

    std::int32_t Count(layout::CollisionKind kind) const;
    std::int32_t SectionStart(layout::CollisionKind kind) const { return SectionStarts[layout::Index(kind)]; }
    // W x H as CellReferenceCounts holds it; 0 when the parse kept no counts.
    std::int32_t CellCount() const {
        return CellReferenceCounts.empty() ? 0 : static_cast<std::int32_t>(CellReferenceCounts.size()) - 1;
    }
    // Whether the parse kept where the cell records lie: the whole CellIndex.
    bool KeepsCellPlaces() const { return CellIndex.size() == IndexedCells(); }
    // The number of entries a whole CellIndex has.
    std::size_t IndexedCells() const {
        const std::int64_t cells = std::int64_t{CellCountX} * CellCountZ;
        return static_cast<std::size_t>((cells + kCellIndexStride - 1) / kCellIndexStride);
    }
};

// True when a record of `kind` at `recordOffset` (relative to the kind's
// section) lies wholly inside that section, whose size the kind's count sets.
bool RecordInSection(const CollisionFile& file, layout::CollisionKind kind, std::int64_t recordOffset);

} // namespace velkar
