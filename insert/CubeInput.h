#pragma once
#include <string>

namespace velkar {

// What the user asks for: a box by its centre and extents, a name and a material.
struct CubeInput {
    double x = 0, y = 0, z = 0; // centre
    double l = 0, h = 0, b = 0; // extents along X, Y, Z
    std::string name;           // bytes in the file's code page, as typed
    int material = -1;          // 0 ... 45
};

// The box as the cube record stores it: each value computed in 64-bit and
// rounded once to a 32-bit float.
struct CubeBox {
    float minX, minY, minZ, maxX, maxY, maxZ;
};

} // namespace velkar
