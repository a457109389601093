/*
 * Lists each surface material code with its name, either as plain text lines or as one JSON line
 * that carries the "format" key.
 */
#include "cli/Commands.h"
#include "cli/JsonOutput.h"
#include "model/SurfaceMaterials.h"

namespace velkar::cli {

int RunMaterials(const MaterialsOptions& options, std::ostream& out) {
    if (options.json) {
        Json materials = Json::array();
        for (std::size_t code = 0; code < kSurfaceMaterialNames.size(); ++code)
            materials.push_back(Json::object({{"code", code}, {"name", kSurfaceMaterialNames[code]}}));
        Json json = Json::object();
        json["format"] = kJsonFormat;
        json["materials"] = std::move(materials);
        out << DumpJson(json);
        return kExitOk;
    }
    // Quoted, because some names end in a blank.
    for (std::size_t code = 0; code < kSurfaceMaterialNames.size(); ++code)
        out << (code < 10 ? " " : "") << code << "  \"" << kSurfaceMaterialNames[code] << "\"\n";
    return kExitOk;
}

} // namespace velkar::cli
