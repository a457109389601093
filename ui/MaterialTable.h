#pragma once
#include <QStringList>

namespace velkar::ui {

// The 46 surface material names; each name's position is its MaterialCode.
// Names repeat ("Empty", "Sidewalk"), and trailing blanks belong to them.
const QStringList& SurfaceMaterialNames();

// The entries of the material list, in code order: each name after its code
// ("3 Sidewalk", "7 Sidewalk"), so that no two read alike.
const QStringList& SurfaceMaterialEntries();

} // namespace velkar::ui
