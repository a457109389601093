#pragma once
// The surface materials a cube can carry: the 46 names in code order. A
// code is nothing but a position; names repeat ("Empty", "Sidewalk") and
// keep their trailing blanks.
#include <array>
#include <string_view>

#include "model/Layout.h"

namespace velkar {

// The material names, indexed by MaterialCode 0 ... 45; plain ASCII.
extern const std::array<std::string_view, layout::kMaterialCount> kSurfaceMaterialNames;

} // namespace velkar
