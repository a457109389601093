#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "model/CollisionFile.h"
#include "storage/FileSystem.h"

namespace velkar {

// One listed reference: where its object record lies and its bytes as the
// search read them.
struct ResultEntry {
    std::uint32_t RecordOffset;       // relative to the kind's section
    std::int64_t FileOffset;          // SectionStart(kind) + RecordOffset
    std::vector<std::uint8_t> Backup; // the kind's record size in bytes
    // Whether the record lies wholly inside its kind's section; one that does
    // not is listed, but neither blanked nor written back.
    bool InsideSection = true;
};

// The entries of one kind, numbered 1 ... size() in the cell record's order.
struct ResultList {
    layout::CollisionKind Kind;
    std::vector<ResultEntry> Entries;
    std::int32_t LeftOut = 0; // references beyond the list's capacity
};

struct SearchResult {
    std::optional<std::int32_t> Cell; // nothing when the point lies in no cell
    std::array<ResultList, layout::kKindCount> Lists{{
        {layout::CollisionKind::Mesh4ds, {}, 0},
        {layout::CollisionKind::RotationalCube, {}, 0},
        {layout::CollisionKind::Cube, {}, 0},
        {layout::CollisionKind::Sphere, {}, 0},
        {layout::CollisionKind::Plane, {}, 0},
        {layout::CollisionKind::Cylinder, {}, 0},
    }};                       // indexed by CollisionKind
    std::int32_t Skipped = 0; // references with an unknown kind code
    std::int32_t PastEnd = 0; // references whose record lies past the end
    std::int32_t LeftOut() const;
};

// Locates the cell of (x, z) and lists its references by kind, reading each
// named record. Reads only the cell's references and the named records; a
// point in no cell reads nothing. A reference whose record reaches past the
// end of the file is not listed but counted in PastEnd. Throws FileError when
// the file changed on disk since `file` was loaded or cannot be read.
SearchResult FindCollisionsAtPoint(const CollisionFile& file, float x, float z, FileSystem& fs = SystemFileSystem());

} // namespace velkar
