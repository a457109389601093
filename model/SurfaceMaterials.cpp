/*
 * Holds the surface material names, one per code in code order, exactly as written, with their
 * repeats, question marks and trailing blanks.
 */
#include "model/SurfaceMaterials.h"

namespace velkar {

// A shorter list would still compile and leave the remaining codes as empty views, so each new
// code needs its name added here.
const std::array<std::string_view, layout::kMaterialCount> kSurfaceMaterialNames{
    "Empty", // 0
    "Asphalt",
    "Sidewalk",
    "Sidewalk",
    "Concrete ",
    "Grass", // 5
    "Sand/road",
    "Clay/road",
    "Gravel?",
    "Rock",
    "Track", // 10
    "Leaves",
    "Empty",
    "Tree 0%",
    "Tree 30%",
    "Tree 70%", // 15
    "Parquet ",
    "Marble\\stone\\tile",
    "Carpet ",
    "Metal",
    "The reinforced surface 0%", // 20
    "The reinforced surface 30%",
    "The reinforced surface 70%",
    "Empty",
    "Glass fragile",
    "Glass non fragile", // 25
    "Empty",
    "Fence - metal\\wood",
    "Fence - wood",
    "Fence - glass",
    "Empty", // 30
    "Dead water",
    "Empty",
    "Simply collision",
    "Empty",
    "Body", // 35
    "Lattice?",
    "Brick wall",
    "Empty",
    "Dead collision",
    "Crash collision", // 40
    "Straw",
    "?",
    "Water alive",
    "Pool",
    "Country road?", // 45
};

} // namespace velkar
