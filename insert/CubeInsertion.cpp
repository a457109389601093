#include "insert/CubeInsertion.h"

#include "model/FormatError.h"

namespace velkar {

CubeBox ComputeCubeBox(const CubeInput&) { throw FormatError("cube insertion is not built yet"); }

std::vector<std::uint8_t> BuildFileWithCube(const CollisionFile&, std::span<const std::uint8_t>,
                                            const CubeInput&, const InsertProgress&) {
    throw FormatError("cube insertion is not built yet");
}

InsertOutcome InsertCube(const CollisionFile&, const CubeInput&, FileSystem&, const InsertProgress&) {
    throw FormatError("cube insertion is not built yet");
}

} // namespace velkar
