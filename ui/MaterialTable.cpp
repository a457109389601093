#include "ui/MaterialTable.h"

#include "model/SurfaceMaterials.h"

namespace velkar::ui {

const QStringList& SurfaceMaterialNames() {
    static const QStringList names = [] {
        QStringList list;
        for (std::string_view name : kSurfaceMaterialNames)
            list << QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
        return list;
    }();
    return names;
}

} // namespace velkar::ui
