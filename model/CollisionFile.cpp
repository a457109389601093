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

} // namespace velkar
