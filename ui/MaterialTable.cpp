/*
 * Builds, on first use and only once, the Qt list of surface material names and the list of
 * numbered entries made from it. Both are function-local statics returned by reference, so every
 * caller shares the same lists.
 */
#include "ui/MaterialTable.h"

#include "model/SurfaceMaterials.h"

namespace velkar::ui {

const QStringList& SurfaceMaterialNames() {
    static const QStringList names = [] {
        QStringList list;
        // The length is passed explicitly, so trailing blanks in a name are kept.
        for (std::string_view name : kSurfaceMaterialNames)
            list << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        return list;
    }();
    return names;
}

const QStringList& SurfaceMaterialEntries() {
    static const QStringList entries = [] {
        QStringList list;
        const QStringList& names = SurfaceMaterialNames();
        // The position is the code, so the name at index 3 becomes "3 Sidewalk".
        for (qsizetype code = 0; code < names.size(); ++code) list << QString::number(code) + u' ' + names[code];
        return list;
    }();
    return entries;
}

} // namespace velkar::ui
