#include "ui/MaterialTable.h"

namespace velkar::ui {

const QStringList& SurfaceMaterialNames() {
    static const QStringList names{
        QStringLiteral("Empty"),                       // 0
        QStringLiteral("Asphalt"),
        QStringLiteral("Sidewalk"),
        QStringLiteral("Sidewalk"),
        QStringLiteral("Concrete "),
        QStringLiteral("Grass"),                       // 5
        QStringLiteral("Sand/road"),
        QStringLiteral("Clay/road"),
        QStringLiteral("Gravel?"),
        QStringLiteral("Rock"),
        QStringLiteral("Track"),                       // 10
        QStringLiteral("Leaves"),
        QStringLiteral("Empty"),
        QStringLiteral("Tree 0%"),
        QStringLiteral("Tree 30%"),
        QStringLiteral("Tree 70%"),                    // 15
        QStringLiteral("Parquet "),
        QStringLiteral("Marble\\stone\\tile"),
        QStringLiteral("Carpet "),
        QStringLiteral("Metal"),
        QStringLiteral("The reinforced surface 0%"),   // 20
        QStringLiteral("The reinforced surface 30%"),
        QStringLiteral("The reinforced surface 70%"),
        QStringLiteral("Empty"),
        QStringLiteral("Glass fragile"),
        QStringLiteral("Glass non fragile"),           // 25
        QStringLiteral("Empty"),
        QStringLiteral("Fence - metal\\wood"),
        QStringLiteral("Fence - wood"),
        QStringLiteral("Fence - glass"),
        QStringLiteral("Empty"),                       // 30
        QStringLiteral("Dead water"),
        QStringLiteral("Empty"),
        QStringLiteral("Simply collision"),
        QStringLiteral("Empty"),
        QStringLiteral("Body"),                        // 35
        QStringLiteral("Lattice?"),
        QStringLiteral("Brick wall"),
        QStringLiteral("Empty"),
        QStringLiteral("Dead collision"),
        QStringLiteral("Crash collision"),             // 40
        QStringLiteral("Straw"),
        QStringLiteral("?"),
        QStringLiteral("Water alive"),
        QStringLiteral("Pool"),
        QStringLiteral("Country road?"),               // 45
    };
    return names;
}

} // namespace velkar::ui
