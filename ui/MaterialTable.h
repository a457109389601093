#pragma once
#include <QStringList>

namespace velkar::ui {

// The 46 surface material names; each name's position is its MaterialCode.
// Names repeat ("Empty", "Sidewalk"), and trailing blanks belong to them.
const QStringList& SurfaceMaterialNames();

} // namespace velkar::ui
