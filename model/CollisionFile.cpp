/*
 * Maps a collision kind to its count, and checks a record against its kind's section, whose size
 * is the count times the record size.
 */
#include "model/CollisionFile.h"

namespace velkar {

std::int32_t CollisionFile::Count(layout::CollisionKind kind) const {
    using layout::CollisionKind;
    switch (kind) {
    case CollisionKind::Mesh4ds: return Mesh4dsCount;
    case CollisionKind::RotationalCube: return RotationalCubeCount;
    case CollisionKind::Cube: return CubeCount;
    case CollisionKind::Sphere: return SphereCount;
    case CollisionKind::Plane: return PlaneCount;
    case CollisionKind::Cylinder: return CylinderCount;
    }
    return 0;
}

bool RecordInSection(const CollisionFile& file, layout::CollisionKind kind, std::int64_t recordOffset) {
    const std::int64_t size = layout::Info(kind).recordSize;
    // The size is worked in 64 bits. With 3 records of 20 bytes, offset 40 fits and 41 does not,
    // and a count of 0 admits no offset.
    return recordOffset >= 0 && recordOffset + size <= static_cast<std::int64_t>(file.Count(kind)) * size;
}

} // namespace velkar
