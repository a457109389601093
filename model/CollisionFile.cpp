#include "model/CollisionFile.h"

#include <algorithm>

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

std::string_view VisibleName(const ObjectName& name) {
    auto end = std::find(name.begin(), name.end(), std::uint8_t{0});
    return {reinterpret_cast<const char*>(name.data()),
            static_cast<std::size_t>(end - name.begin())};
}

} // namespace velkar
